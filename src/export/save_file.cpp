#include "export/save_file.h"

#include "store/file_descriptor.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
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

// Replaces the file at path atomically: the bytes go to a temporary file in the same folder,
// reach the disk, and the temporary file is then renamed over the target, so the target holds
// at every moment either its whole old or its whole new content. The folder is synced last so
// that the rename itself survives a power loss.
void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat existing = {};
    const bool replacing = ::stat(nativePath.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray nativeTemp;
    if (fails(SaveStep::createTemp))
        fail(path, EACCES);
    const int fd = createTemp(path, nativeTemp);
    if (fd < 0)
        fail(path, errno);
    FileDescriptor file(fd);
    // From here on a failure removes the temporary file before it reports.
    const auto failRemovingTemp = [&](int error) {
        ::unlink(nativeTemp.constData());
        fail(path, error);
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

    const int dirFd
        = ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        fail(path, errno);
    FileDescriptor dir(dirFd);
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP)
        fail(path, errno);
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
