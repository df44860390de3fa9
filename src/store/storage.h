#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The key/value file store. Every operation but describeLocation is asynchronous; all of
// them run in request order on one serial I/O thread, so a read after a write sees it and
// the latest write of a key wins. Failures arrive as StoreError in the future.
class Storage
{
public:
    // A key and a text that changes whenever the key's file is written again, replaced or
    // deleted and made anew; empty when the store cannot tell.
    struct KeyStamp
    {
        QString key;
        QByteArray stamp;
    };

    virtual ~Storage() = default;

    // Sets up the folders; called once, before any other operation.
    virtual QFuture<void> init() = 0;
    // nullopt when the key has no file.
    virtual QFuture<std::optional<QString>> readString(const QString &key) = 0;
    virtual QFuture<void> writeString(const QString &key, const QString &text) = 0;
    virtual QFuture<std::optional<QByteArray>> readBytes(const QString &key) = 0;
    virtual QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) = 0;
    // Deletes the key's file; a missing file is no error.
    virtual QFuture<void> remove(const QString &key) = 0;
    // Keys within one folder that begin with the prefix, sorted by character codes.
    virtual QFuture<QStringList> listKeys(const QString &prefix) = 0;
    // The keys of listKeys, each with its stamp. Here: every stamp empty.
    virtual QFuture<QList<KeyStamp>> listKeyStamps(const QString &prefix);
    // The full path of the store folder, for the user.
    virtual QString describeLocation() const = 0;
    // Blocks until every requested operation, and whatever their continuations requested in
    // turn, has finished.
    virtual void waitForIdle() { }
};

// The store over "hullmark" in the user's documents folder.
std::unique_ptr<Storage> makeStorage();
