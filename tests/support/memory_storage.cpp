/*
 * Keeps each key's bytes in hash maps behind one mutex and passes its future-returning operations
 * through run, which executes their lambda at once on the calling thread or hands it to a single
 * worker. Writes draw stamps from one shared counter. For guarded keys the stamp last read or
 * written is remembered, and writeBytes compares it with the current one to notice bytes that came
 * from elsewhere. The failure switches are checked inside the lambdas, so a queued operation obeys
 * a switch as it stands when the operation runs, not when it was asked for.
 */
#include "support/memory_storage.h"

#include "store/pool_task.h"
#include "store/store_error.h"

#include <QMutexLocker>

#include <algorithm>
#include <exception>
#include <type_traits>

namespace testsupport {

namespace {

const QString writeFailure = QStringLiteral("Disk full");

// Judged by the file name the key has in a folder, as the file system store does.
bool isTransient(const QString &key)
{
    // "inspection/a.json" is judged as "inspection__a.json".
    QString name = key;
    name.replace(QLatin1Char('/'), QStringLiteral("__"));
    return isTransientFileName(name);
}

} // namespace

MemoryStorage::MemoryStorage(Completion completion)
{
    // In immediate mode m_worker stays null, and run and waitForIdle test that pointer to tell the
    // modes apart.
    if (completion == Completion::onWorker) {
        m_worker = std::make_unique<QThreadPool>();
        // One thread keeps operations from overlapping; with more, a read asked for after a write
        // could overtake it.
        m_worker->setMaxThreadCount(1);
    }
}

MemoryStorage::~MemoryStorage()
{
    waitForIdle(); // queued operations use the files
}

template<typename F> auto MemoryStorage::run(F f)
{
    // The return type is deduced, so the pool's future and the ready futures below must have the
    // same type.
    if (m_worker)
        return runInPool(*m_worker, std::move(f));
    using T = std::invoke_result_t<F &>;
    try {
        if constexpr (std::is_void_v<T>) {
            f();
            return QtFuture::makeReadyFuture();
        } else {
            return QtFuture::makeReadyFuture(f());
        }
    } catch (...) {
        // An immediate operation does not throw at the call either: the caller meets the exception
        // when it takes the future's result.
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

QFuture<void> MemoryStorage::init()
{
    return run([this] {
        QMutexLocker lock(&m_mutex);
        // An empty reason means that init succeeds, so failInit with an empty string turns the
        // failure off again.
        if (!m_initFailure.isEmpty())
            throw StoreError(m_initFailure);
    });
}

QFuture<std::optional<QString>> MemoryStorage::readString(const QString &key)
{
    // Unlike readBytes, this neither counts the read, nor heeds m_failReads, nor remembers the
    // stamp as seen.
    return run([this, key]() -> std::optional<QString> {
        QMutexLocker lock(&m_mutex);
        if (m_unreadable.contains(key))
            throw StoreError(QStringLiteral("Permission denied"));
        const auto found = m_files.constFind(key);
        if (found == m_files.constEnd())
            return std::nullopt;
        return QString::fromUtf8(*found);
    });
}

QFuture<void> MemoryStorage::writeString(const QString &key, const QString &text)
{
    return writeBytes(key, text.toUtf8());
}

QFuture<std::optional<QByteArray>> MemoryStorage::readBytes(const QString &key)
{
    return run([this, key]() -> std::optional<QByteArray> {
        QMutexLocker lock(&m_mutex);
        // Counted before the failure checks, so failed reads count too.
        ++m_reads[key];
        if (m_failReads)
            throw StoreError(QStringLiteral("Cannot read ") + key);
        if (m_unreadable.contains(key))
            throw StoreError(QStringLiteral("Permission denied"));
        const auto found = m_files.constFind(key);
        if (found == m_files.constEnd()) {
            // Without a remembered stamp the next write has nothing to compare and sets nothing
            // aside.
            m_seen.remove(key);
            return std::nullopt;
        }
        if (isGuardedKey(key))
            m_seen.insert(key, m_stamps.value(key));
        return *found;
    });
}

QFuture<void> MemoryStorage::writeBytes(const QString &key, const QByteArray &bytes)
{
    return run([this, key, bytes] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        std::optional<QString> keptAs;
        const auto seen = m_seen.constFind(key);
        const auto current = m_files.constFind(key);
        // Example: a guarded key is read at stamp 3, put stores other bytes at stamp 4, then this
        // write finds 4 instead of 3 and keeps those bytes under a conflict name. A key not seen
        // before, or gone by now, is written without this step.
        if (seen != m_seen.cend() && current != m_files.cend() && m_stamps.value(key) != *seen) {
            keptAs = freeSetAsideName(key);
            // The old bytes must be copied before the insert below replaces them.
            m_setAside.insert(*keptAs, *current);
        }
        m_files.insert(key, bytes);
        m_stamps.insert(key, ++m_writes);
        // The store's own write counts as seen, so two writes in a row raise no conflict.
        if (isGuardedKey(key))
            m_seen.insert(key, m_writes);
        if (keptAs) {
            // The mutex is not recursive: if the report led back into this storage while the lock
            // was held, it would block for good.
            lock.unlock();
            reportConflict(key, *keptAs);
        }
    });
}

QFuture<void> MemoryStorage::remove(const QString &key)
{
    return run([this, key] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        // Removing an absent key is no error. Its old stamp may stay behind, since the counter
        // gives a later write a new one.
        m_files.remove(key);
        m_seen.remove(key);
    });
}

QFuture<QStringList> MemoryStorage::listKeys(const QString &prefix)
{
    return run([this, prefix] {
        QMutexLocker lock(&m_mutex);
        QStringList keys;
        for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
            if (it.key().startsWith(prefix) && !isTransient(it.key()))
                keys.append(it.key());
        }
        // A QHash has no fixed order, so sorting is what makes the result repeatable.
        keys.sort();
        return keys;
    });
}

QFuture<QList<Storage::KeyStamp>> MemoryStorage::listKeyStamps(const QString &prefix)
{
    return run([this, prefix] {
        QMutexLocker lock(&m_mutex);
        QList<KeyStamp> keys;
        for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
            // The stamp travels as decimal text, 12 as "12", and markSeen turns it back into a
            // number.
            if (it.key().startsWith(prefix) && !isTransient(it.key()))
                keys.append({it.key(), QByteArray::number(m_stamps.value(it.key()))});
        }
        std::sort(keys.begin(), keys.end(),
                  [](const KeyStamp &a, const KeyStamp &b) { return a.key < b.key; });
        return keys;
    });
}

QFuture<QString> MemoryStorage::setAside(const QString &key)
{
    return run([this, key] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        const auto file = m_files.constFind(key);
        if (file == m_files.cend())
            throw StoreError(QStringLiteral("There is no file for \"%1\".").arg(key));
        const QString name = freeSetAsideName(key);
        // Copied before the erase, which invalidates the iterator.
        m_setAside.insert(name, *file);
        m_files.erase(file);
        m_seen.remove(key);
        return name;
    });
}

QFuture<std::optional<Storage::Found>> MemoryStorage::peek(const QString &key)
{
    return run([this, key]() -> std::optional<Found> {
        QMutexLocker lock(&m_mutex);
        const auto found = m_files.constFind(key);
        if (found == m_files.constEnd())
            return std::nullopt;
        const quint64 stamp = m_stamps.value(key);
        const auto seen = m_seen.constFind(key);
        // The last value is true when the remembered stamp is the current one. Peeking itself
        // marks nothing as seen; a caller passes the stamp to markSeen for that.
        return Found {*found, QByteArray::number(stamp), seen != m_seen.cend() && *seen == stamp};
    });
}

QFuture<void> MemoryStorage::markSeen(const QString &key, const QByteArray &stamp)
{
    return run([this, key, stamp] {
        QMutexLocker lock(&m_mutex);
        // Text that is no number becomes 0, which matches no stored key because stamps start at 1.
        if (isGuardedKey(key))
            m_seen.insert(key, stamp.toULongLong());
    });
}

QString MemoryStorage::freeSetAsideName(const QString &key) const
{
    // Reads m_setAside without locking, so the caller must hold the mutex. With attempts 1 and 2
    // taken, the result is the name for 3.
    const QString name = keyFileName(key);
    int attempt = 1;
    while (m_setAside.contains(conflictFileName(name, attempt)))
        ++attempt;
    return conflictFileName(name, attempt);
}

QFuture<QString> MemoryStorage::moveToDeleted(const QStringList &keys, const QDateTime &at)
{
    return run([this, keys, at] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        QMap<QString, QByteArray> files;
        // Keys without a file are skipped and a repeated key counts once.
        for (const QString &key : keys) {
            if (m_files.contains(key))
                files.insert(key, m_files.value(key));
        }
        // This also covers an empty key list, for which keys.first() below would be invalid.
        if (files.isEmpty())
            return QString();
        int attempt = 1;
        while (m_deleted.contains(deletedItemName(keys.first(), at, attempt)))
            ++attempt;
        // The item is named after the first key asked for, even when that key had no file.
        const QString name = deletedItemName(keys.first(), at, attempt);
        for (const QString &key : files.keys())
            m_files.remove(key);
        m_deleted.insert(name, files);
        return name;
    });
}

QFuture<QList<Storage::DeletedItem>> MemoryStorage::listDeleted()
{
    return run([this] {
        QMutexLocker lock(&m_mutex);
        QList<DeletedItem> items;
        // The map yields items by name; a name from which no time can be read gets an invalid
        // QDateTime.
        for (auto it = m_deleted.cbegin(); it != m_deleted.cend(); ++it)
            items.append({it.key(), deletedItemTime(it.key()).value_or(QDateTime()), it->keys()});
        return items;
    });
}

QFuture<std::optional<QByteArray>> MemoryStorage::readDeleted(const QString &item, const QString &key)
{
    return run([this, item, key]() -> std::optional<QByteArray> {
        QMutexLocker lock(&m_mutex);
        // An unknown item gives an empty map, so it ends as nullopt just like an unknown key.
        const QMap<QString, QByteArray> files = m_deleted.value(item);
        if (!files.contains(key))
            return std::nullopt;
        return files.value(key);
    });
}

QFuture<void> MemoryStorage::restoreDeleted(const QString &item)
{
    return run([this, item] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        if (!m_deleted.contains(item))
            throw StoreError(QStringLiteral("The deleted item %1 is gone.").arg(item));
        const QMap<QString, QByteArray> files = m_deleted.value(item);
        // All keys are checked before the first is put back, so one clash leaves both the files
        // and the deleted item untouched.
        for (const QString &key : files.keys()) {
            if (m_files.contains(key))
                throw StoreError(
                    QStringLiteral("%1 is already in the data folder: nothing was restored.").arg(key));
        }
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            m_files.insert(it.key(), it.value());
            m_stamps.insert(it.key(), ++m_writes);
        }
        m_deleted.remove(item);
    });
}

QFuture<void> MemoryStorage::purgeDeleted(const QString &item)
{
    return run([this, item] {
        QMutexLocker lock(&m_mutex);
        if (m_failWrites)
            throw StoreError(writeFailure);
        m_deleted.remove(item);
    });
}

QHash<QString, QByteArray> MemoryStorage::setAsideFiles() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is taken under the lock, so the caller can read it while the worker goes on.
    return m_setAside;
}

void MemoryStorage::waitForIdle()
{
    if (m_worker)
        m_worker->waitForDone();
}

void MemoryStorage::put(const QString &key, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(key, bytes);
    // m_seen is left alone on purpose: the difference is what lets a later writeBytes recognise
    // these bytes as foreign.
    m_stamps.insert(key, ++m_writes);
}

void MemoryStorage::putAsWritten(const QString &key, const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_files.insert(key, bytes);
    m_stamps.insert(key, ++m_writes);
    if (isGuardedKey(key))
        m_seen.insert(key, m_writes);
}

bool MemoryStorage::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_files.contains(key);
}

QByteArray MemoryStorage::file(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    // An absent key gives empty bytes, as an empty file does; contains tells the two apart.
    return m_files.value(key);
}

QStringList MemoryStorage::keys() const
{
    QMutexLocker lock(&m_mutex);
    // Unlike listKeys, this includes transient names and is in no particular order.
    return m_files.keys();
}

int MemoryStorage::readCount(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_reads.value(key);
}

void MemoryStorage::failReads(bool fail)
{
    QMutexLocker lock(&m_mutex);
    m_failReads = fail;
}

void MemoryStorage::makeUnreadable(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    m_unreadable.insert(key);
}

void MemoryStorage::failWrites(bool fail)
{
    QMutexLocker lock(&m_mutex);
    // put and putAsWritten ignore this switch, so a test can still place files while writes fail.
    m_failWrites = fail;
}

void MemoryStorage::failInit(const QString &reason)
{
    QMutexLocker lock(&m_mutex);
    m_initFailure = reason;
}

bool MemoryStorage::failingWrites() const
{
    QMutexLocker lock(&m_mutex);
    return m_failWrites;
}

} // namespace testsupport
