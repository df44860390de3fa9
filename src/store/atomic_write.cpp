#include "store/atomic_write.h"

#include "store/file_descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tempPathFor(const QString &path, FolderOwner owner)
{
    if (owner == FolderOwner::store)
        return path + QStringLiteral(".tmp");
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 36);
    return QStringLiteral("%1/.hullmark-%2.tmp").arg(QFileInfo(path).path(), suffix);
}

// The temporary file, open for writing; a negative descriptor with errno set when it cannot be
// made. A user's folder gets a file made new, under another name while one is taken.
int createTemp(const QString &path, FolderOwner owner, QString &temp)
{
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (owner == FolderOwner::store ? O_TRUNC : O_EXCL);
    for (int attempt = 0;; ++attempt) {
        const int fd = ::open(QFile::encodeName(temp).constData(), flags, 0666);
        if (fd >= 0 || errno != EEXIST || owner == FolderOwner::store || attempt == 100)
            return fd;
        temp = tempPathFor(path, owner);
    }
}

bool writeAll(int fd, const char *data, qsizetype length)
{
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::write(fd, data + done, size_t(length - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

std::optional<AtomicWriteFailure> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                                      FolderOwner owner, const AtomicWriteFaultHook &fails)
{
    const auto injected = [&fails](AtomicWriteStep step) { return fails && fails(step); };
    const QByteArray nativePath = QFile::encodeName(path);
    QString temp = tempPathFor(path, owner);

    if (injected(AtomicWriteStep::createTemp))
        return AtomicWriteFailure {AtomicWriteStep::createTemp, temp, EACCES};
    const int fd = createTemp(path, owner, temp);
    if (fd < 0)
        return AtomicWriteFailure {AtomicWriteStep::createTemp, temp, errno};
    FileDescriptor file(fd);
    const QByteArray nativeTemp = QFile::encodeName(temp);
    // From here on a failure removes the temporary file before it reports.
    const auto failRemovingTemp = [&](AtomicWriteStep step, const QString &about, int error) {
        ::unlink(nativeTemp.constData());
        return AtomicWriteFailure {step, about, error};
    };

    // A replaced file of the user's keeps its permissions, as it would had it been written in place.
    struct stat existing = {};
    if (owner == FolderOwner::user && ::stat(nativePath.constData(), &existing) == 0
        && S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return failRemovingTemp(AtomicWriteStep::createTemp, temp, errno);

    // A failing writeTemp stops half-way, as a full disk would.
    const bool writeFails = injected(AtomicWriteStep::writeTemp);
    if (!writeAll(fd, bytes.constData(), writeFails ? bytes.size() / 2 : bytes.size()))
        return failRemovingTemp(AtomicWriteStep::writeTemp, temp, errno);
    if (writeFails)
        return failRemovingTemp(AtomicWriteStep::writeTemp, temp, ENOSPC);
    if (injected(AtomicWriteStep::syncTemp))
        return failRemovingTemp(AtomicWriteStep::syncTemp, temp, EIO);
    if (::fsync(fd) != 0 || file.close() != 0)
        return failRemovingTemp(AtomicWriteStep::syncTemp, temp, errno);

    if (injected(AtomicWriteStep::rename))
        return failRemovingTemp(AtomicWriteStep::rename, path, EACCES);
    if (::rename(nativeTemp.constData(), nativePath.constData()) != 0)
        return failRemovingTemp(AtomicWriteStep::rename, path, errno);

    const QString folder = QFileInfo(path).path();
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return AtomicWriteFailure {AtomicWriteStep::syncFolder, folder, errno};
    const FileDescriptor dir(dirFd);
    if (injected(AtomicWriteStep::syncFolder))
        return AtomicWriteFailure {AtomicWriteStep::syncFolder, folder, EIO};
    // Some file systems cannot sync a folder; the rename is then as durable as they make it.
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP)
        return AtomicWriteFailure {AtomicWriteStep::syncFolder, folder, errno};
    return std::nullopt;
}
