#pragma once

#include "store/storage.h"

#include <QHash>
#include <QMap>
#include <QMutex>
#include <QSet>
#include <QThreadPool>

#include <memory>

namespace testsupport {

// The file store in memory, for tests and benchmarks. Its operations either complete at once
// on the calling thread, or run one after another on a worker thread of their own, as the
// store's I/O thread does, so that their futures complete off the calling thread.
class MemoryStorage : public Storage
{
public:
    enum class Completion { immediate, onWorker };

    explicit MemoryStorage(Completion completion = Completion::immediate);
    ~MemoryStorage() override;

    QFuture<void> init() override;
    QFuture<std::optional<QString>> readString(const QString &key) override;
    QFuture<void> writeString(const QString &key, const QString &text) override;
    QFuture<std::optional<QByteArray>> readBytes(const QString &key) override;
    QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<QStringList> listKeys(const QString &prefix) override;
    // Stamps count the writes: every write of a key gives it a new one.
    QFuture<QList<KeyStamp>> listKeyStamps(const QString &prefix) override;
    // Moves the key's bytes among the set-aside files, named as the file system store names them.
    QFuture<QString> setAside(const QString &key) override;
    QFuture<std::optional<Found>> peek(const QString &key) override;
    QFuture<void> markSeen(const QString &key, const QByteArray &stamp) override;
    // Deleted items as the file system store names them, each its keys' bytes.
    QFuture<QString> moveToDeleted(const QStringList &keys, const QDateTime &at) override;
    QFuture<QList<DeletedItem>> listDeleted() override;
    QFuture<std::optional<QByteArray>> readDeleted(const QString &item, const QString &key) override;
    QFuture<void> restoreDeleted(const QString &item) override;
    QFuture<void> purgeDeleted(const QString &item) override;
    QString describeLocation() const override { return QStringLiteral("memory"); }
    void waitForIdle() override;

    // Stores bytes at once (no future), as another program would: a later write of the key
    // after it was read keeps these bytes among the set-aside files.
    void put(const QString &key, const QByteArray &bytes);
    bool contains(const QString &key) const;
    QByteArray file(const QString &key) const;
    QStringList keys() const;
    // The files set aside and the versions kept before a write, by their names in the
    // conflicts folder.
    QHash<QString, QByteArray> setAsideFiles() const;
    // How often readBytes was asked for the key.
    int readCount(const QString &key) const;

    // While set, readBytes fails with a StoreError.
    void failReads(bool fail);
    // Reads of the key fail with "Permission denied", as for a file of mode 000.
    void makeUnreadable(const QString &key);
    // While set, writes and deletes fail with a StoreError.
    void failWrites(bool fail);
    // Makes init fail with a StoreError of the reason.
    void failInit(const QString &reason);

protected:
    bool failingWrites() const;
    // Stores bytes at once as a write of this store would (no check, no future).
    void putAsWritten(const QString &key, const QByteArray &bytes);

private:
    // Runs f as one operation, at once or on the worker.
    template<typename F> auto run(F f);
    // The first name in the conflicts folder not yet taken for the key's file.
    QString freeSetAsideName(const QString &key) const;

    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_files;
    QHash<QString, int> m_reads;
    QHash<QString, QByteArray> m_setAside;
    QMap<QString, QMap<QString, QByteArray>> m_deleted; // by item name, then key
    QHash<QString, quint64> m_stamps;
    QHash<QString, quint64> m_seen; // the stamp of each guarded key as last read or written
    quint64 m_writes = 0;
    bool m_failReads = false;
    QSet<QString> m_unreadable;
    bool m_failWrites = false;
    QString m_initFailure;
    std::unique_ptr<QThreadPool> m_worker; // only when operations complete on the worker
};

} // namespace testsupport
