#include "store/io_storage.h"

#include "store/file_descriptor.h"
#include "store/pool_task.h"
#include "store/store_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <system_error>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString photoPrefix = QStringLiteral("photo/");
const QString cachePrefix = QStringLiteral("cache/");

// Where the derived caches of the store in the folder live: the system's cache location, one
// folder per data folder, so that a sync tool never carries them to another computer.
QString defaultCacheFolder(const QString &root)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty())
        return {};
    const QString canonical = QFileInfo(root).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash((canonical.isEmpty() ? root : canonical).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(32);
    return QDir(base).filePath(QStringLiteral("stores/") + QString::fromLatin1(hash));
}
// The longest file name of common file systems, less the ".tmp" of an atomic write.
constexpr qsizetype maxFileNameBytes = 255 - 4;

template<typename T = void> QFuture<T> failedFuture(const QString &message)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(StoreError(message)));
}

template<typename T = void> QFuture<T> notInitialised()
{
    return failedFuture<T>(QStringLiteral("The store is not initialised."));
}

QString systemMessage(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw StoreError(
        QStringLiteral("%1 %2: %3").arg(what, QDir::toNativeSeparators(path), systemMessage(error)));
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Size and modification time only, which a copy of the folder keeps (a device or an inode
// number does not); the time to the millisecond, as copying tools keep it. An atomic write gives
// the file a new time, and any other write changes its size or time.
QByteArray stampOf(const struct stat &info)
{
    return QByteArray::number(qint64(info.st_size)) + '-'
        + QByteArray::number(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
}

// The stamp of the file at the path; empty when there is none.
QByteArray stampOfFile(const QString &path)
{
    struct stat info = {};
    return ::stat(nativePath(path).constData(), &info) == 0 ? stampOf(info) : QByteArray();
}

// The stamp, when asked for, is that of the file as it was opened.
std::optional<QByteArray> readFile(const QString &path, QByteArray *stamp = nullptr)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail(QStringLiteral("Could not open"), path, errno);
    }
    FileDescriptor file(fd);
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        fail(QStringLiteral("Could not read"), path, errno);
    if (!S_ISREG(info.st_mode))
        fail(QStringLiteral("Could not read"), path, EISDIR);
    if (stamp)
        *stamp = stampOf(info);
    // One byte more than the file holds, so that reaching its end needs no reallocation.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size())
            data.resize(data.size() + 64 * 1024); // the file grew since fstat
        const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("Could not read"), path, errno);
        }
        if (n == 0)
            break;
        filled += n;
    }
    data.truncate(filled);
    return data;
}

} // namespace

IoStorage::IoStorage()
{
    m_io.setMaxThreadCount(1);
}

IoStorage::IoStorage(const QString &root, const QString &cacheFolder)
    : m_root(root)
    , m_cache(cacheFolder)
{
    m_io.setMaxThreadCount(1);
}

IoStorage::~IoStorage()
{
    m_io.waitForDone();
}

QFuture<void> IoStorage::init()
{
    // Again after a restore has put another folder in the place of the first: the same path, its
    // folders made anew, and no file of the folder seen yet.
    const bool again = m_initialised;
    if (!again) {
        if (m_root.isEmpty())
            m_root = defaultDataFolder();
        if (m_root.isEmpty())
            return failedFuture(QStringLiteral("There is no documents folder."));
        m_root = QDir::cleanPath(QDir(m_root).absolutePath());
        m_photos = QDir(m_root).filePath(QStringLiteral("photos"));
        m_initialised = true;
    }
    return runInPool(m_io, [this, again, root = m_root, photos = m_photos] {
        if (again)
            m_seen.clear();
        for (const QString &folder : {root, photos}) {
            if (!QDir().mkpath(folder))
                throw StoreError(
                    QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
        }
        // Caches are derived: without their folder the store only starts slower. Older
        // versions kept them at the folder's top, where sync tools carried them about.
        const QString cache = m_cache.isEmpty() ? defaultCacheFolder(root) : m_cache;
        if (!cache.isEmpty() && QDir().mkpath(cache))
            setCacheFolder(cache);
        for (const QString &old : QDir(root).entryList({QStringLiteral("cache__*.json")}, QDir::Files))
            QFile::remove(QDir(root).filePath(old));
    });
}

QString IoStorage::cacheFolder() const
{
    QMutexLocker lock(&m_cacheMutex);
    return m_cacheFolder;
}

void IoStorage::setCacheFolder(const QString &folder)
{
    QMutexLocker lock(&m_cacheMutex);
    m_cacheFolder = folder;
}

QString IoStorage::fileNameOf(const QString &key) const
{
    const QString path = fileOf(key);
    return path.isEmpty() ? key : QDir(m_root).relativeFilePath(path);
}

QString IoStorage::fileOf(const QString &key) const
{
    if (!m_initialised)
        return {};
    const QString name = keyFileName(key);
    // Identifiers reach keys from imported files: a name that could leave the folder, names
    // the folder itself or is longer than file systems take is no file of the store.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0'))
        || nativePath(name).size() > maxFileNameBytes)
        return {};
    if (key.startsWith(cachePrefix)) {
        const QString cache = cacheFolder();
        return cache.isEmpty() ? QString()
                               : cache + QLatin1Char('/') + keyFileName(key.mid(cachePrefix.size()));
    }
    const bool photo = key.startsWith(photoPrefix);
    if (!photo && name == QLatin1String("photos"))
        return {};
    return (photo ? m_photos : m_root) + QLatin1Char('/') + name;
}

QFuture<std::optional<QString>> IoStorage::readString(const QString &key)
{
    return readBytes(key).then(QtFuture::Launch::Sync, [](const std::optional<QByteArray> &bytes) {
        return bytes ? std::optional<QString>(QString::fromUtf8(*bytes)) : std::nullopt;
    });
}

QFuture<std::optional<QByteArray>> IoStorage::readBytes(const QString &key)
{
    if (!m_initialised)
        return notInitialised<std::optional<QByteArray>>();
    const QString path = fileOf(key);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    if (!isGuardedKey(key))
        return runInPool(m_io, [path] { return readFile(path); });
    return runInPool(m_io, [this, path] {
        QByteArray stamp;
        std::optional<QByteArray> bytes = readFile(path, &stamp);
        if (bytes)
            m_seen.insert(path, stamp);
        else
            m_seen.remove(path);
        return bytes;
    });
}

QFuture<void> IoStorage::writeString(const QString &key, const QString &text)
{
    return writeBytes(key, text.toUtf8());
}

QFuture<void> IoStorage::writeBytes(const QString &key, const QByteArray &bytes)
{
    if (!m_initialised)
        return notInitialised();
    const QString path = fileOf(key);
    if (path.isEmpty())
        return failedFuture(QStringLiteral("\"%1\" is not a valid name for a stored file.").arg(key));
    if (!isGuardedKey(key))
        return runInPool(m_io, [this, path, bytes] { writeFile(path, bytes); });
    return runInPool(m_io, [this, key, path, bytes] {
        keepOtherVersion(key, path);
        writeFile(path, bytes);
        m_seen.insert(path, stampOfFile(path));
    });
}

QFuture<std::optional<Storage::Found>> IoStorage::peek(const QString &key)
{
    if (!m_initialised)
        return notInitialised<std::optional<Found>>();
    const QString path = fileOf(key);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<Found>());
    return runInPool(m_io, [this, path]() -> std::optional<Found> {
        // Our own last write, as after each save: known without reading it.
        const auto seen = m_seen.constFind(path);
        if (seen != m_seen.cend() && stampOfFile(path) == *seen)
            return Found {{}, *seen, true};
        QByteArray stamp;
        std::optional<QByteArray> bytes = readFile(path, &stamp);
        if (!bytes)
            return std::nullopt;
        return Found {std::move(*bytes), stamp, seen != m_seen.cend() && *seen == stamp};
    });
}

QFuture<void> IoStorage::markSeen(const QString &key, const QByteArray &stamp)
{
    if (!m_initialised)
        return notInitialised();
    const QString path = fileOf(key);
    if (path.isEmpty() || !isGuardedKey(key))
        return QtFuture::makeReadyFuture();
    return runInPool(m_io, [this, path, stamp] { m_seen.insert(path, stamp); });
}

void IoStorage::keepOtherVersion(const QString &key, const QString &path)
{
    const auto seen = m_seen.constFind(path);
    if (seen == m_seen.cend())
        return; // never read nor written here: nothing to compare with
    const QByteArray now = stampOfFile(path);
    if (now.isEmpty() || now == *seen)
        return; // gone (the write brings it back) or as last seen
    QByteArray theirStamp;
    const std::optional<QByteArray> theirs = readFile(path, &theirStamp);
    if (!theirs)
        return;
    // A copy, not a move: should the write that follows fail, the file stays as it is too.
    const QString folder = QDir(m_root).filePath(conflictsFolder);
    if (!QDir().mkpath(folder))
        throw StoreError(
            QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
    const QString name = QFileInfo(path).fileName();
    QString keptAs;
    for (int attempt = 1; keptAs.isEmpty(); ++attempt) {
        const QString candidate = conflictFileName(name, attempt);
        struct stat info = {};
        if (::lstat(nativePath(folder + QLatin1Char('/') + candidate).constData(), &info) != 0)
            keptAs = candidate;
    }
    writeFile(folder + QLatin1Char('/') + keptAs, *theirs);
    // Their version is kept: a retry of a write that fails now copies it no second time.
    m_seen.insert(path, theirStamp);
    reportConflict(key, keptAs);
}

void IoStorage::setFaultHook(AtomicWriteFaultHook hook)
{
    QMutexLocker lock(&m_hookMutex);
    m_faultHook = std::move(hook);
}

// The key's file is at every moment either whole old or whole new content; a failure names
// the file or folder of the step that failed.
void IoStorage::writeFile(const QString &path, const QByteArray &bytes) const
{
    AtomicWriteFaultHook hook;
    {
        QMutexLocker lock(&m_hookMutex);
        hook = m_faultHook;
    }
    const std::optional<AtomicWriteFailure> failure
        = writeFileAtomically(path, bytes, FolderOwner::store, hook);
    if (!failure)
        return;
    switch (failure->step) {
    case AtomicWriteStep::createTemp:
    case AtomicWriteStep::writeTemp:
    case AtomicWriteStep::syncTemp:
        fail(QStringLiteral("Could not write"), failure->file, failure->error);
    case AtomicWriteStep::rename:
        fail(QStringLiteral("Could not replace"), failure->file, failure->error);
    case AtomicWriteStep::syncFolder:
        fail(QStringLiteral("Could not sync the folder"), failure->file, failure->error);
    }
}

QFuture<void> IoStorage::remove(const QString &key)
{
    if (!m_initialised)
        return notInitialised();
    const QString path = fileOf(key);
    if (path.isEmpty())
        return QtFuture::makeReadyFuture();
    return runInPool(m_io, [this, path] {
        if (::unlink(nativePath(path).constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("Could not delete"), path, errno);
        m_seen.remove(path);
    });
}

namespace {

// The keys of the folder that begin with the prefix, sorted, each with the stamp of its file
// when stamps are asked for.
QList<Storage::KeyStamp> scanFolder(const QString &folder, const QString &prefix, bool withStamps)
{
    QList<Storage::KeyStamp> keys;
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir) {
        if (errno == ENOENT)
            return keys;
        fail(QStringLiteral("Could not list"), folder, errno);
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        struct stat info = {};
        bool regular = entry->d_type == DT_REG;
        bool stated = false;
        if (entry->d_type == DT_UNKNOWN || (regular && withStamps)) {
            stated = ::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            regular = stated && S_ISREG(info.st_mode);
        }
        if (!regular)
            continue;
        QString key = QFile::decodeName(entry->d_name);
        if (isTransientFileName(key))
            continue;
        key = fileNameKey(key);
        if (!key.startsWith(prefix))
            continue;
        keys.append({std::move(key), withStamps && stated ? stampOf(info) : QByteArray()});
    }
    ::closedir(dir);
    std::sort(keys.begin(), keys.end(),
              [](const Storage::KeyStamp &a, const Storage::KeyStamp &b) { return a.key < b.key; });
    return keys;
}

} // namespace

QFuture<QStringList> IoStorage::listKeys(const QString &prefix)
{
    if (!m_initialised)
        return notInitialised<QStringList>();
    const QString folder = prefix.startsWith(QLatin1String("photo")) ? m_photos : m_root;
    return runInPool(m_io, [folder, prefix] {
        QStringList keys;
        for (Storage::KeyStamp &entry : scanFolder(folder, prefix, false))
            keys.append(std::move(entry.key));
        return keys;
    });
}

QFuture<QList<Storage::KeyStamp>> IoStorage::listKeyStamps(const QString &prefix)
{
    if (!m_initialised)
        return notInitialised<QList<KeyStamp>>();
    const QString folder = prefix.startsWith(QLatin1String("photo")) ? m_photos : m_root;
    return runInPool(m_io, [folder, prefix] { return scanFolder(folder, prefix, true); });
}

bool moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = nativePath(from);
    const QByteArray target = nativePath(to);
    int moved = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace move: look first (the caller is the only writer
        // of the folder).
        struct stat info = {};
        if (::lstat(target.constData(), &info) == 0) {
            errno = EEXIST;
        } else {
            moved = ::rename(source.constData(), target.constData());
        }
    }
    if (moved == 0)
        return true;
    if (errno != EEXIST)
        fail(QStringLiteral("Could not move"), from, errno);
    return false;
}

namespace {

bool exists(const QString &path)
{
    struct stat info = {};
    return ::lstat(nativePath(path).constData(), &info) == 0;
}

void makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw StoreError(
            QStringLiteral("Could not create the folder %1.").arg(QDir::toNativeSeparators(folder)));
}

// The names of the files of a folder that are no transient files, sorted.
QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeIf(isTransientFileName);
    return names;
}

} // namespace

QFuture<QString> IoStorage::setAside(const QString &key)
{
    if (!m_initialised)
        return notInitialised<QString>();
    const QString path = fileOf(key);
    if (path.isEmpty())
        return failedFuture<QString>(
            QStringLiteral("\"%1\" is not a valid name for a stored file.").arg(key));
    const QString folder = QDir(m_root).filePath(conflictsFolder);
    return runInPool(m_io, [this, path, folder] {
        m_seen.remove(path);
        makeFolder(folder);
        const QString name = QFileInfo(path).fileName();
        // A name taken in the folder gets the next suffix: the file there stays whole.
        for (int attempt = 1;; ++attempt) {
            if (moveNoReplace(path, folder + QLatin1Char('/') + conflictFileName(name, attempt)))
                return conflictFileName(name, attempt);
        }
    });
}

QString IoStorage::deletedItemFolder(const QString &item) const
{
    if (!m_initialised || item.contains(QLatin1Char('/')) || item.contains(QLatin1Char('\\'))
        || !deletedItemTime(item))
        return {};
    return m_root + QLatin1Char('/') + deletedFolder + QLatin1Char('/') + item;
}

QFuture<QString> IoStorage::moveToDeleted(const QStringList &keys, const QDateTime &at)
{
    if (!m_initialised)
        return notInitialised<QString>();
    QStringList paths;
    for (const QString &key : keys) {
        paths.append(fileOf(key));
        if (paths.last().isEmpty())
            return failedFuture<QString>(
                QStringLiteral("\"%1\" is not a valid name for a stored file.").arg(key));
    }
    if (keys.isEmpty())
        return QtFuture::makeReadyFuture(QString());
    const QString folder = QDir(m_root).filePath(deletedFolder);
    return runInPool(m_io, [paths, folder, first = keys.first(), at] {
        QStringList present = paths;
        present.removeIf([](const QString &path) { return !exists(path); });
        if (present.isEmpty())
            return QString();
        makeFolder(folder);
        QString name;
        QString item;
        for (int attempt = 1;; ++attempt) {
            name = deletedItemName(first, at, attempt);
            item = folder + QLatin1Char('/') + name;
            if (::mkdir(nativePath(item).constData(), 0777) == 0)
                break;
            if (errno != EEXIST)
                fail(QStringLiteral("Could not create"), item, errno);
        }
        for (const QString &path : std::as_const(present)) {
            if (!moveNoReplace(path, item + QLatin1Char('/') + QFileInfo(path).fileName()))
                fail(QStringLiteral("Could not move"), path, EEXIST);
        }
        return name;
    });
}

QFuture<QList<Storage::DeletedItem>> IoStorage::listDeleted()
{
    if (!m_initialised)
        return notInitialised<QList<DeletedItem>>();
    const QString folder = QDir(m_root).filePath(deletedFolder);
    return runInPool(m_io, [folder] {
        QList<DeletedItem> items;
        const QDir deleted(folder);
        for (const QString &name : deleted.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::optional<QDateTime> at = deletedItemTime(name);
            if (!at)
                continue; // a folder Hullmark did not make
            QStringList keys;
            for (const QString &file : filesIn(deleted.filePath(name)))
                keys.append(fileNameKey(file));
            items.append({name, *at, keys});
        }
        return items;
    });
}

QFuture<std::optional<QByteArray>> IoStorage::readDeleted(const QString &item, const QString &key)
{
    if (!m_initialised)
        return notInitialised<std::optional<QByteArray>>();
    const QString folder = deletedItemFolder(item);
    const QString path = fileOf(key);
    if (folder.isEmpty() || path.isEmpty())
        return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    return runInPool(
        m_io, [file = folder + QLatin1Char('/') + QFileInfo(path).fileName()] { return readFile(file); });
}

QFuture<void> IoStorage::restoreDeleted(const QString &item)
{
    if (!m_initialised)
        return notInitialised();
    const QString folder = deletedItemFolder(item);
    if (folder.isEmpty())
        return failedFuture(QStringLiteral("\"%1\" is no deleted item.").arg(item));
    return runInPool(m_io, [this, folder] {
        if (!QFileInfo(folder).isDir())
            throw StoreError(
                QStringLiteral("The deleted item %1 is gone.").arg(QDir::toNativeSeparators(folder)));
        struct Move
        {
            QString from;
            QString to;
            bool photo;
        };
        QList<Move> moves;
        for (const QString &name : filesIn(folder)) {
            const QString key = fileNameKey(name);
            // Caches are no files of the data folder: nothing goes back there.
            const QString target = key.startsWith(cachePrefix) ? QString() : fileOf(key);
            if (target.isEmpty())
                throw StoreError(QStringLiteral("\"%1\" is not a valid name for a stored file.").arg(key));
            if (exists(target))
                throw StoreError(QStringLiteral("%1 is already in the data folder: nothing was restored.")
                                     .arg(QDir::toNativeSeparators(target)));
            moves.append({folder + QLatin1Char('/') + name, target, key.startsWith(photoPrefix)});
        }
        // The photos first, so that the record never names a photo that is not back yet.
        std::stable_partition(moves.begin(), moves.end(), [](const Move &move) { return move.photo; });
        for (const Move &move : std::as_const(moves)) {
            if (!moveNoReplace(move.from, move.to))
                fail(QStringLiteral("Could not restore"), move.to, EEXIST);
        }
        ::rmdir(nativePath(folder).constData()); // a file left by someone else keeps it
    });
}

QFuture<void> IoStorage::purgeDeleted(const QString &item)
{
    if (!m_initialised)
        return notInitialised();
    const QString folder = deletedItemFolder(item);
    if (folder.isEmpty())
        return failedFuture(QStringLiteral("\"%1\" is no deleted item.").arg(item));
    return runInPool(m_io, [folder] {
        if (!QDir(folder).removeRecursively())
            throw StoreError(QStringLiteral("Could not delete %1.").arg(QDir::toNativeSeparators(folder)));
    });
}

void IoStorage::waitForIdle()
{
    m_io.waitForDone();
}

QString IoStorage::describeLocation() const
{
    return QDir::toNativeSeparators(m_root);
}
