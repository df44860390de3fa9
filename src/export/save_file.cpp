#include "export/save_file.h"

#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <system_error>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex faultHookMutex;
AtomicWriteFaultHook faultHook;

AtomicWriteFaultHook currentFaultHook()
{
    QMutexLocker lock(&faultHookMutex);
    return faultHook;
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw StoreError(QStringLiteral("Could not save %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              QString::fromStdString(std::system_category().message(error))));
}

// The file a path names once symbolic links are followed, as far as they lead: the path itself
// when it is no link, and the final target when a link points at a file yet to be made.
QString followLinks(const QString &path)
{
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info = {};
        if (::lstat(QFile::encodeName(current).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        const QString target = QFileInfo(current).symLinkTarget();
        if (target.isEmpty())
            return current;
        current = target;
    }
    fail(path, ELOOP);
}

// Refuses a file that exists and may not be written: replacing it by a rename would go through
// unasked, as the rename needs only the folder's permission. The system's check lets the
// administrator write anything, so for root a file without its owner's write bit is refused.
void checkWritable(const QString &path, const QByteArray &nativePath)
{
    struct stat info = {};
    if (::stat(nativePath.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return; // a new file, or one the rename will refuse with its own reason
    if (::access(nativePath.constData(), W_OK) != 0)
        fail(path, errno);
    if (::geteuid() == 0 && (info.st_mode & S_IWUSR) == 0)
        fail(path, EACCES);
}

} // namespace

// Replaces the file atomically (see atomic_write.h). A symbolic link is written through: its
// target is replaced, in the target's folder. Reasons are reported under the path as chosen.
void saveAtomically(const QString &chosenPath, const QByteArray &bytes)
{
    const QString path = followLinks(chosenPath);
    checkWritable(chosenPath, QFile::encodeName(path));
    const std::optional<AtomicWriteFailure> failure
        = writeFileAtomically(path, bytes, FolderOwner::user, currentFaultHook());
    // By the folder sync the new file is in place and its bytes are on the disk: the save has
    // succeeded whatever the sync says.
    if (failure && failure->step != AtomicWriteStep::syncFolder)
        fail(chosenPath, failure->error);
}

void setSaveFaultHook(AtomicWriteFaultHook hook)
{
    QMutexLocker lock(&faultHookMutex);
    faultHook = std::move(hook);
}

QString SaveResult::message() const
{
    switch (outcome) {
    case SaveOutcome::saved:
        return QStringLiteral("Saved to %1").arg(path ? *path : QStringLiteral("your device"));
    case SaveOutcome::cancelled:
        break;
    }
    return QStringLiteral("Export cancelled");
}

QString fileExtension(const QString &suggestedName)
{
    return suggestedName.mid(suggestedName.lastIndexOf(QLatin1Char('.')) + 1);
}

QFuture<SaveResult> saveFileImpl(QByteArray bytes, QString suggestedName, const SaveLocationPicker &pick)
{
    const QString extension = fileExtension(suggestedName);
    // The continuation runs on the thread pool; a StoreError thrown there reaches the future
    // as itself.
    return pick(suggestedName, extension.toUpper(), extension)
        .then(QThreadPool::globalInstance(), [bytes = std::move(bytes)](const std::optional<QString> &path) {
            if (!path)
                return SaveResult::cancelled();
            saveAtomically(*path, bytes);
            return SaveResult {SaveOutcome::saved, path};
        });
}
