#pragma once

#include "store/storage.h"

#include <QMutex>
#include <QThreadPool>

#include <functional>

// The store over one folder of the file system: one file per key, photos in the "photos"
// sub-folder. Operations run one after another on a single I/O thread, in the order they
// were requested.
class IoStorage : public Storage
{
public:
    // The steps of an atomic write, named for the fault hook of tests.
    enum class WriteStep { openTemp, writeTemp, syncTemp, rename, syncFolder };
    // Called before each step of a write; returning true makes that step fail as if the file
    // system had refused it (a failed writeTemp has already written half the content).
    using FaultHook = std::function<bool(WriteStep step)>;

    // The store in "hullmark" under the user's documents folder, found by init().
    IoStorage();
    // The store in the given folder.
    explicit IoStorage(const QString &root);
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
    QString describeLocation() const override;
    void waitForIdle() override;

    void setFaultHook(FaultHook hook);

private:
    // The key's file, or an empty text when the key names no file of the store.
    QString fileOf(const QString &key) const;
    void writeFile(const QString &key, const QByteArray &bytes) const;
    bool fails(WriteStep step) const;

    QString m_root;
    QString m_photos;
    bool m_initialised = false;
    mutable QMutex m_hookMutex;
    FaultHook m_faultHook;
    QThreadPool m_io; // one thread: the queue of the store's operations
};
