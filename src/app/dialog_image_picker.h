#pragma once

#include "state/image_picker.h"

class QSettings;

// The desktop image picker: a native open-file dialog for images, window-modal over the
// active window, taking one file or several. It opens in the folder the last picture came
// from (kept in the settings between runs), else in the pictures folder.
class DialogImagePicker : public ImagePicker
{
public:
    explicit DialogImagePicker(QSettings *settings)
        : m_settings(settings)
    { }

    // The folder the dialog opens in, and the one to remember after a pick.
    static QString startFolder(const QSettings &settings);
    static void rememberFolderOf(QSettings &settings, const QString &pickedFile);

    QFuture<QStringList> pickImages(Pick pick) override;

private:
    QSettings *m_settings;
};
