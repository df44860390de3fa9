#include "export/save_file.h"

#include "store/file_descriptor.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QThreadPool>

#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex faultHookMutex;
SaveFaultHook faultHook;

bool fails(SaveStep step)
{
    QMutexLocker lock(&faultHookMutex);
    return faultHook && faultHook(step);
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw StoreError(QStringLiteral("Could not save %1: %2")
                         .arg(QDir::toNativeSeparators(path),
                              QString::fromStdString(std::system_category().message(error))));
}

// A temporary file beside the target, created new (never an existing file of the user's), with
// a short hidden name: a file manager open on the folder does not show it, and a target name
// as long as the file system allows still leaves room for it.
int createTemp(const QString &path, QByteArray &nativeTemp)
{
    const QString folder = QFileInfo(path).path();
    for (int attempt = 0;; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
        const QString temp = QStringLiteral("%1/.hullmark-%2.tmp").arg(folder, suffix);
        nativeTemp = QFile::encodeName(temp);
        const int fd = ::open(nativeTemp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100)
            return fd;
    }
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

// Replaces the file at path atomically: the bytes go to a temporary file in the same folder,
// reach the disk, and the temporary file is then renamed over the target, so the target holds
// at every moment either its whole old or its whole new content. The folder is synced last so
// that the rename itself survives a power loss. A symbolic link is written through: its target
// is replaced, in the target's folder. Reasons are reported under the path as chosen.
void writeFileAtomically(const QString &chosenPath, const QByteArray &bytes)
{
    const QString path = followLinks(chosenPath);
    const QByteArray nativePath = QFile::encodeName(path);
    checkWritable(chosenPath, nativePath);
    struct stat existing = {};
    const bool replacing = ::stat(nativePath.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray nativeTemp;
    if (fails(SaveStep::createTemp))
        fail(chosenPath, EACCES);
    const int fd = createTemp(path, nativeTemp);
    if (fd < 0)
        fail(chosenPath, errno);
    FileDescriptor file(fd);
    // From here on a failure removes the temporary file before it reports.
    const auto failRemovingTemp = [&](int error) {
        ::unlink(nativeTemp.constData());
        fail(chosenPath, error);
    };

    // A replaced file keeps its permissions, as it would had it been written in place.
    if (replacing && ::fchmod(fd, existing.st_mode & 07777) != 0)
        failRemovingTemp(errno);
    // A failing writeTemp stops half-way, as a full disk would.
    const bool writeFails = fails(SaveStep::writeTemp);
    const qsizetype length = writeFails ? bytes.size() / 2 : bytes.size();
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failRemovingTemp(errno);
        }
        done += n;
    }
    if (writeFails)
        failRemovingTemp(ENOSPC);
    if (fails(SaveStep::syncTemp))
        failRemovingTemp(EIO);
    if (::fsync(fd) != 0)
        failRemovingTemp(errno);
    if (file.close() != 0)
        failRemovingTemp(errno);
    if (fails(SaveStep::rename))
        failRemovingTemp(EACCES);
    if (::rename(nativeTemp.constData(), nativePath.constData()) != 0)
        failRemovingTemp(errno);

    // The new file is in place and its bytes are on the disk: the save has succeeded whatever
    // the folder sync says. Some file systems cannot sync a folder at all.
    if (fails(SaveStep::syncFolder))
        return;
    const int dirFd
        = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const FileDescriptor dir(dirFd);
        const int synced = ::fsync(dirFd);
        Q_UNUSED(synced)
    }
}

} // namespace

void setSaveFaultHook(SaveFaultHook hook)
{
    QMutexLocker lock(&faultHookMutex);
    faultHook = std::move(hook);
}

QString SaveResult::message() const
{
    switch (outcome) {
    case SaveOutcome::saved:
        return QStringLiteral("Saved to %1").arg(path ? *path : QStringLiteral("your device"));
    case SaveOutcome::shared:
        return QStringLiteral("File ready to share");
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
            writeFileAtomically(*path, bytes);
            return SaveResult {SaveOutcome::saved, path};
        });
}

