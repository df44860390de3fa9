#pragma once

#include "store/atomic_write.h"
#include "store/storage.h"

#include <QHash>
#include <QMutex>
#include <QThreadPool>

// The store over one folder of the file system: one file per key, photos in the "photos"
// sub-folder, deleted items each a folder in "deleted", files set aside in "conflicts". The
// keys under "cache/" (derived data) live apart, in a folder of the system's cache location
// kept for this data folder. Operations run one after another on a single I/O thread, in the
// order they were requested.
class IoStorage : public Storage
{
public:
    // The store in "hullmark" under the user's documents folder, found by init().
    IoStorage();
    // The store in the given folder; its caches in the given folder, by default the one the
    // system's cache location keeps for it.
    explicit IoStorage(const QString &root, const QString &cacheFolder = {});
    ~IoStorage() override;

    QFuture<void> init() override;
    QFuture<std::optional<QString>> readString(const QString &key) override;
    QFuture<void> writeString(const QString &key, const QString &text) override;
    QFuture<std::optional<QByteArray>> readBytes(const QString &key) override;
    QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) override;
    QFuture<void> remove(const QString &key) override;
    QFuture<QStringList> listKeys(const QString &prefix) override;
    QFuture<QList<KeyStamp>> listKeyStamps(const QString &prefix) override;
    QFuture<QString> setAside(const QString &key) override;
    QFuture<std::optional<Found>> peek(const QString &key) override;
    QFuture<void> markSeen(const QString &key, const QByteArray &stamp) override;
    QFuture<QString> moveToDeleted(const QStringList &keys, const QDateTime &at) override;
    QFuture<QList<DeletedItem>> listDeleted() override;
    QFuture<std::optional<QByteArray>> readDeleted(const QString &item, const QString &key) override;
    QFuture<void> restoreDeleted(const QString &item) override;
    QFuture<void> purgeDeleted(const QString &item) override;
    QString describeLocation() const override;
    QString fileNameOf(const QString &key) const override;
    bool isUsableKey(const QString &key) const override { return !fileOf(key).isEmpty(); }
    void waitForIdle() override;

    // Called before each step of every write (see atomic_write.h), from the I/O thread.
    void setFaultHook(AtomicWriteFaultHook hook);

private:
    // The key's file, or an empty text when the key names no file of the store.
    QString fileOf(const QString &key) const;
    // The folder of a deleted item, or an empty text when the name is none.
    QString deletedItemFolder(const QString &item) const;
    // Set on the I/O thread once the folder is made; empty until then or when it cannot be.
    QString cacheFolder() const;
    void setCacheFolder(const QString &folder);
    void writeFile(const QString &path, const QByteArray &bytes) const;
    // Before a write of the key's file: keeps the file in "conflicts" when another program
    // changed it since it was last seen here.
    void keepOtherVersion(const QString &key, const QString &path);

    QString m_root;
    QString m_photos;
    QString m_cache; // as asked for
    mutable QMutex m_cacheMutex;
    QString m_cacheFolder;
    bool m_initialised = false;
    mutable QMutex m_hookMutex;
    AtomicWriteFaultHook m_faultHook;
    // The stamp of each guarded file as last read or written here, by path; used on the I/O
    // thread only.
    QHash<QString, QByteArray> m_seen;
    QThreadPool m_io; // one thread: the queue of the store's operations
};

// Moves the file or folder to a path that nothing holds, within one file system; false when the
// path is taken, which stays whole. Throws StoreError on any other failure.
bool moveNoReplace(const QString &from, const QString &to);
