#include "app/dialog_image_picker.h"

#include <QApplication>
#include <QFileDialog>
#include <QDir>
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
    // A pictures folder that does not exist would open its parent with its name typed in.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

void DialogImagePicker::rememberFolderOf(QSettings &settings, const QString &pickedFile)
{
    settings.setValue(folderKey, QFileInfo(pickedFile).absolutePath());
}

QFuture<QStringList> DialogImagePicker::pickImages(Pick pick)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> future = promise->future();

    const bool several = pick == Pick::several;
    auto *dialog
        = new QFileDialog(QApplication::activeWindow(),
                          several ? QStringLiteral("Choose pictures") : QStringLiteral("Choose a picture"),
                          startFolder(*m_settings), imageFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // filesSelected comes before finished when files were chosen; finished alone is a cancel.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog,
                     [promise, settings = m_settings](const QStringList &files) {
                         if (!promise->future().isFinished() && !files.isEmpty()) {
                             rememberFolderOf(*settings, files.first());
                             promise->addResult(files);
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
                             promise->addResult(QStringList());
                             promise->finish();
                         }
                     });
    dialog->open();
    return future;
}
