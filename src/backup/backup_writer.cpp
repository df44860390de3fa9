#include "backup/backup_writer.h"

#include "app_version.h"
#include "backup/backup_layout.h"
#include "backup/crc32.h"
#include "backup/parallel_indexes.h"
#include "backup/sha256_hasher.h"
#include "backup/zip_archive_writer.h"
#include "store/file_descriptor.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#include <atomic>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

constexpr qsizetype chunkSize = 256 * 1024;

QString systemMessage(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

QString nativeName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Opens a regular file for reading without following a symbolic link; -1 with errno set.
int openRegular(const QString &path, struct stat &info)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISREG(info.st_mode) ? errno : EISDIR;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

ssize_t readSome(int fd, char *data, size_t length)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, length);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// The first read of a file: its size and checksum, and for a record its bytes, checked with
// the store's readers. Returns the reason when the file is to be left out.
// What the first read of a file found.
struct Measured
{
    BackupFile file;
    quint32 crc = 0; // CRC-32, as the archive keeps it, to compare with the archive's
    time_t mtime = 0;
    std::optional<QString> problem; // why the file is left out
    bool gone = false; // deleted since the folder was listed: no file of the backup
};

std::optional<QString> measure(const QString &absolute, BackupFileKind kind, Measured &measured,
                               QByteArray &chunk)
{
    struct stat info = {};
    const int fd = openRegular(absolute, info);
    if (fd < 0) {
        measured.gone = errno == ENOENT;
        return QStringLiteral("It could not be read: %1").arg(systemMessage(errno));
    }
    FileDescriptor closer(fd);
    measured.mtime = info.st_mtime;
    const bool record = isBackupRecord(kind);
    if (record && info.st_size > backupRecordSizeLimit)
        return QStringLiteral("It is too large to be a record.");
    QByteArray recordBytes;
    Sha256Hasher hasher;
    quint32 crc = 0;
    qint64 size = 0;
    for (;;) {
        const ssize_t n = readSome(fd, chunk.data(), size_t(chunk.size()));
        if (n < 0)
            return QStringLiteral("It could not be read: %1").arg(systemMessage(errno));
        if (n == 0)
            break;
        hasher.add(chunk.constData(), n);
        crc = crc32Update(crc, chunk.constData(), n);
        size += n;
        if (record) {
            if (size > backupRecordSizeLimit)
                return QStringLiteral("It is too large to be a record.");
            recordBytes.append(chunk.constData(), n);
        }
    }
    if (record) {
        if (const std::optional<QString> problem = backupRecordProblem(kind, recordBytes))
            return QStringLiteral("It holds no readable record: %1").arg(*problem);
    }
    measured.file.size = size;
    measured.file.sha256 = hasher.hexDigest();
    measured.crc = crc;
    return std::nullopt;
}

// What the sources of one archive share while libzip reads them at its close.
struct WriteState
{
    const BackupOptions *options = nullptr;
    QMutex mutex; // the first read reports from several threads
    qsizetype done = 0;
    qsizetype total = 0;
    QString failure; // the first problem a source met; empty while none
    bool cancelled = false;
    // The piece of the open source's file not yet handed to libzip: buffer[bufferAt, bufferEnd).
    QByteArray buffer = QByteArray(chunkSize, Qt::Uninitialized);
    qsizetype bufferAt = 0;
    qsizetype bufferEnd = 0;

    void report()
    {
        QMutexLocker lock(&mutex);
        ++done;
        if (options->progress)
            options->progress(done, total);
    }
};

// The second read of a file, as libzip asks for it while it writes the archive: the bytes go
// through unchanged while their size is compared with that of the first read, which also gave
// the manifest its checksum. The CRC-32 that libzip takes of them for the archive is compared
// with the first read's once the archive is written (changedEntry). (A second SHA-256 would
// double the backup's work, and CRC-32 catches any change a sync tool or an editor makes in
// between.)
struct FileSource
{
    WriteState *state = nullptr;
    QString absolute;
    BackupFile expected;
    time_t mtime = 0;
    int fd = -1;
    qint64 bytesRead = 0;
    zip_error_t error;

    FileSource() { zip_error_init(&error); }
    ~FileSource()
    {
        close();
        zip_error_fini(&error);
    }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    zip_int64_t fail(const QString &message, int zipError, int systemError = 0)
    {
        if (state->failure.isEmpty() && !state->cancelled)
            state->failure = message;
        zip_error_set(&error, zipError, systemError);
        return -1;
    }

    zip_int64_t changed()
    {
        return fail(
            QStringLiteral("%1 changed while the backup was written; try again.").arg(nativeName(absolute)),
            ZIP_ER_INCONS);
    }

    zip_int64_t open()
    {
        const BackupOptions &options = *state->options;
        if (options.cancelled && options.cancelled()) {
            state->cancelled = true;
            return fail({}, ZIP_ER_CANCELLED);
        }
        struct stat info = {};
        close();
        fd = openRegular(absolute, info);
        if (fd < 0)
            return fail(
                QStringLiteral("Could not read %1: %2").arg(nativeName(absolute), systemMessage(errno)),
                ZIP_ER_OPEN, errno);
        if (info.st_size != expected.size)
            return changed();
        bytesRead = 0;
        state->bufferAt = state->bufferEnd = 0;
        return 0;
    }

    // libzip asks for a few KiB at a time: the file is read in larger pieces into the buffer
    // that the sources share, one after the other.
    zip_int64_t read(void *data, zip_uint64_t length)
    {
        if (state->bufferAt == state->bufferEnd) {
            const ssize_t n = readSome(fd, state->buffer.data(), size_t(state->buffer.size()));
            if (n < 0)
                return fail(
                    QStringLiteral("Could not read %1: %2").arg(nativeName(absolute), systemMessage(errno)),
                    ZIP_ER_READ, errno);
            if (n == 0) {
                // The end: the bytes in the archive are those the manifest describes, or none are.
                if (bytesRead != expected.size)
                    return changed();
                state->report();
                return 0;
            }
            state->bufferAt = 0;
            state->bufferEnd = n;
            bytesRead += n;
            if (bytesRead > expected.size)
                return changed();
        }
        const qsizetype n
            = qsizetype(qMin<zip_uint64_t>(length, zip_uint64_t(state->bufferEnd - state->bufferAt)));
        std::memcpy(data, state->buffer.constData() + state->bufferAt, size_t(n));
        state->bufferAt += n;
        return n;
    }

    void stat(zip_stat_t &stat) const
    {
        stat.size = zip_uint64_t(expected.size);
        stat.mtime = mtime;
        stat.valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    }
};

// The first entry of the written archive whose size or CRC-32 (as libzip took it of the bytes it
// wrote) differs from the first read's: a file that changed in between. -1 when none does; a
// problem reading the archive back is thrown.
qsizetype changedEntry(const QString &archive, const QList<BackupFile> &files, const QList<quint32> &crcs)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        throw StoreError(QStringLiteral("Could not read back %1.").arg(nativeName(archive)));
    qsizetype changed = -1;
    for (qsizetype i = 0; i < files.size() && changed < 0; ++i) {
        zip_stat_t stat;
        // The manifest is entry 0.
        if (zip_stat_index(zip, zip_uint64_t(i + 1), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_CRC) || stat.size != zip_uint64_t(files[i].size)
            || stat.crc != crcs[i])
            changed = i;
    }
    zip_discard(zip);
    return changed;
}

bool isInside(const QString &path, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalParent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalParent.isEmpty())
        return false;
    return canonicalParent == canonicalFolder
        || canonicalParent.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

QString archiveTemporaryPath(const QString &destination)
{
    const QString folder = QFileInfo(destination).absolutePath();
    for (;;) {
        const QString name = QStringLiteral(".hullmark-backup-%1.tmp")
                                 .arg(QString::number(QRandomGenerator::global()->generate(), 36));
        const QString path = folder + QLatin1Char('/') + name;
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return path;
    }
}

void commitArchive(const QString &temporary, const QString &destination)
{
    const QByteArray nativeTemp = QFile::encodeName(temporary);
    const int fd = ::open(nativeTemp.constData(), O_RDONLY | O_CLOEXEC);
    // A file it replaces keeps its permissions.
    struct stat existing = {};
    if (fd >= 0 && ::stat(QFile::encodeName(destination).constData(), &existing) == 0
        && S_ISREG(existing.st_mode))
        (void)::fchmod(fd, existing.st_mode & 07777);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw StoreError(
            QStringLiteral("Could not write %1: %2").arg(nativeName(destination), systemMessage(error)));
    }
    ::close(fd);
    if (::rename(nativeTemp.constData(), QFile::encodeName(destination).constData()) != 0)
        throw StoreError(
            QStringLiteral("Could not write %1: %2").arg(nativeName(destination), systemMessage(errno)));
    // The rename survives a power loss once the folder is synced; a file system that cannot sync
    // a folder keeps it as well as it can.
    const int dirFd = ::open(QFile::encodeName(QFileInfo(destination).absolutePath()).constData(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

QString backupFileName(const QDateTime &at)
{
    return QStringLiteral("Hullmark backup %1.zip")
        .arg(at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmm")));
}

BackupResult writeBackup(const QString &dataFolder, const QString &destination, const BackupOptions &options)
{
    if (isInside(destination, dataFolder))
        throw StoreError(
            QStringLiteral("A backup cannot be written inside the data folder (%1); choose another folder.")
                .arg(nativeName(dataFolder)));
    if (!QFileInfo(dataFolder).isDir())
        throw StoreError(QStringLiteral("The data folder %1 is not there.").arg(nativeName(dataFolder)));

    BackupResult result;
    BackupManifest &manifest = result.manifest;
    manifest.programVersion = options.programVersion.isEmpty() ? appversion::version : options.programVersion;
    // To the second, as the manifest gives it.
    const QDateTime now = options.createdAt.isValid() ? options.createdAt : QDateTime::currentDateTimeUtc();
    manifest.createdAt = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);

    const QStringList paths = backupFilesOf(dataFolder);
    WriteState state;
    state.options = &options;
    state.total = 2 * paths.size();

    // The first read, on several threads: sizes and checksums for the manifest.
    std::atomic<bool> cancelled = false;
    QList<Measured> measured(paths.size());
    const int threads = backupReadThreads();
    std::vector<QByteArray> chunks(static_cast<size_t>(threads));
    forEachIndexInParallel(paths.size(), threads, [&](int worker, qsizetype i) {
        if (cancelled.load() || (options.cancelled && options.cancelled())) {
            cancelled.store(true);
            return;
        }
        QByteArray &chunk = chunks[size_t(worker)];
        if (chunk.isEmpty())
            chunk = QByteArray(chunkSize, Qt::Uninitialized);
        Measured &entry = measured[i];
        entry.file.path = paths[i];
        if (const std::optional<QString> problem = backupPathProblem(paths[i]))
            entry.problem = QStringLiteral("Its name %1.").arg(*problem);
        else
            entry.problem
                = measure(dataFolder + QLatin1Char('/') + paths[i], backupFileKind(paths[i]), entry, chunk);
        state.report();
    });
    chunks.clear();
    if (cancelled.load()) {
        result.cancelled = true;
        return result;
    }
    QList<quint32> crcs;
    QList<time_t> mtimes;
    for (Measured &entry : measured) {
        if (entry.problem) {
            if (!entry.gone)
                result.leftOut.append({entry.file.path, *entry.problem});
            state.report();
        } else {
            manifest.files.append(std::move(entry.file));
            crcs.append(entry.crc);
            mtimes.append(entry.mtime);
        }
    }
    measured.clear();

    // The second read, into the archive as libzip writes it at its close.
    const QString temporary = archiveTemporaryPath(destination);
    const QByteArray manifestBytes = manifest.toJson();
    std::vector<std::unique_ptr<FileSource>> sources;
    sources.reserve(size_t(manifest.files.size()));
    bool written = false;
    {
        ZipArchiveWriter archive(temporary);
        if (!archive.isOpen())
            throw StoreError(
                QStringLiteral("Could not write %1: %2").arg(nativeName(temporary), archive.errorText()));
        const auto add = [&archive](const QString &name, zip_source_t *source, bool stored) {
            // The fastest deflate: records are repetitive text that it still shrinks several times over.
            if (!archive.add(name, source, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 1))
                throw StoreError(
                    QStringLiteral("Could not add %1 to the backup: %2").arg(name, archive.errorText()));
        };
        add(BackupManifest::entryName, archive.bytesSource(manifestBytes), false);
        zip_file_set_mtime(archive.get(), 0, manifest.createdAt.toSecsSinceEpoch(), 0);
        for (qsizetype i = 0; i < manifest.files.size(); ++i) {
            const BackupFile &file = manifest.files[i];
            auto source = std::make_unique<FileSource>();
            source->state = &state;
            source->absolute = dataFolder + QLatin1Char('/') + file.path;
            source->expected = file;
            source->mtime = mtimes[i];
            zip_source_t *zipSource = archive.readerSource(*source);
            sources.push_back(std::move(source));
            add(file.path, zipSource, backupFileKind(file.path) == BackupFileKind::photo);
        }
        written = archive.close();
        if (!written && state.failure.isEmpty() && !state.cancelled)
            state.failure
                = QStringLiteral("Could not write %1: %2").arg(nativeName(destination), archive.errorText());
    }
    // libzip removes its own temporary file when the close fails; a close that succeeded although
    // a source objected must not leave the archive behind either.
    if (written && !state.cancelled && state.failure.isEmpty()) {
        try {
            const qsizetype changed = changedEntry(temporary, manifest.files, crcs);
            if (changed >= 0)
                state.failure
                    = QStringLiteral("%1 changed while the backup was written; try again.")
                          .arg(nativeName(dataFolder + QLatin1Char('/') + manifest.files[changed].path));
        } catch (const StoreError &error) {
            state.failure = error.message();
        }
    }
    if (!written || state.cancelled || !state.failure.isEmpty()) {
        ::unlink(QFile::encodeName(temporary).constData());
        if (state.cancelled) {
            result.cancelled = true;
            return result;
        }
        throw StoreError(state.failure);
    }
    try {
        commitArchive(temporary, destination);
    } catch (...) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw;
    }
    return result;
}
