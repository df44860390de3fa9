#include "app/dialog_image_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QPromise>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

// "Images (*.bmp *.gif *.jpeg *.jpg *.png ...)": every format the image codec reads.
QString imageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format).toLower());
    patterns.removeDuplicates();
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

const QString folderKey = QStringLiteral("photos/lastFolder");

} // namespace

QString DialogImagePicker::startFolder(const QSettings &settings)
{
    const QString last = settings.value(folderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void DialogImagePicker::rememberFolderOf(QSettings &settings, const QString &pickedFile)
{
    settings.setValue(folderKey, QFileInfo(pickedFile).absolutePath());
}

QFuture<std::optional<QString>> DialogImagePicker::pickImage(PictureSource, int, int, int)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> future = promise->future();

    auto *dialog = new QFileDialog(QApplication::activeWindow(), QStringLiteral("Choose a photo"),
                                   startFolder(*m_settings), imageFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // fileSelected comes before finished when a file was chosen; finished alone is a cancel.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [promise, settings = m_settings](const QString &file) {
                         if (!promise->future().isFinished() && !file.isEmpty()) {
                             rememberFolderOf(*settings, file);
                             promise->addResult(std::optional<QString>(file));
                             promise->finish();
                         }
                     });
    // The keyboard goes back where it was (Ctrl+S and the page's keys work at once), not to
    // a window without a focused widget.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [promise, returnFocus = QPointer<QWidget>(QApplication::focusWidget())] {
                         if (returnFocus && returnFocus->isVisible()) {
                             returnFocus->activateWindow();
                             returnFocus->setFocus(Qt::PopupFocusReason);
                         }
                         if (!promise->future().isFinished()) {
                             promise->addResult(std::optional<QString>());
                             promise->finish();
                         }
                     });
    dialog->open();
    return future;
}
