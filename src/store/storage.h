#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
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

    // Sets up the folders; called before any other operation, and again when the folder was
    // replaced (a restore), which forgets what was seen of the files before.
    virtual QFuture<void> init() = 0;
    // nullopt when the key has no file.
    virtual QFuture<std::optional<QString>> readString(const QString &key) = 0;
    virtual QFuture<void> writeString(const QString &key, const QString &text) = 0;
    virtual QFuture<std::optional<QByteArray>> readBytes(const QString &key) = 0;
    virtual QFuture<void> writeBytes(const QString &key, const QByteArray &bytes) = 0;
    // Deletes the key's file; a missing file is no error.
    virtual QFuture<void> remove(const QString &key) = 0;
    // Keys within one folder that begin with the prefix, sorted by character codes. Files
    // that sync tools and desktops leave while they work (isTransientFileName) are no keys.
    virtual QFuture<QStringList> listKeys(const QString &prefix) = 0;
    // The keys of listKeys, each with its stamp. Here: every stamp empty.
    virtual QFuture<QList<KeyStamp>> listKeyStamps(const QString &prefix);
    // Moves the key's file into the folder "conflicts" of the store, out of every listing,
    // and returns the file name it got there: its own, or with " (2)", " (3)" ... before the
    // extension when that name is taken. Nothing is overwritten or deleted. Here: fails.
    virtual QFuture<QString> setAside(const QString &key);
    // Files moved out of the store together (a record and the photos only it named), each
    // kept under its key's file name in a folder of its own in "deleted", so that a person
    // finds them there and restoreDeleted can give each back to its key.
    struct DeletedItem
    {
        QString name; // the folder's name: deletedItemName
        QDateTime deletedAt; // UTC, to the second
        QStringList keys; // sorted
    };
    // Moves the files of the keys that have one into a new folder of "deleted" named for the
    // first key and the time, and returns its name; empty when no key had a file. Nothing is
    // overwritten. Here: fails.
    virtual QFuture<QString> moveToDeleted(const QStringList &keys, const QDateTime &at);
    // The deleted items, in name order. Here: none.
    virtual QFuture<QList<DeletedItem>> listDeleted();
    // The bytes of one file of a deleted item; nullopt when it has no such file. Here: none.
    virtual QFuture<std::optional<QByteArray>> readDeleted(const QString &item, const QString &key);
    // Moves every file of the item back to its key and drops the item. When a key has a file
    // again, fails before anything moves: nothing is overwritten. Here: fails.
    virtual QFuture<void> restoreDeleted(const QString &item);
    // Deletes the item's files for good. Here: fails.
    virtual QFuture<void> purgeDeleted(const QString &item);
    // The full path of the store folder, for the user.
    virtual QString describeLocation() const = 0;
    // The name of the key's file in the store folder, for the user. Here: the key.
    virtual QString fileNameOf(const QString &key) const { return key; }
    // Whether the key names a file the store reads and writes; a listed file may have a name
    // that does not (a "\\" in it, say), and is then none. Here: every key.
    virtual bool isUsableKey(const QString &) const { return true; }
    // Blocks until every requested operation, and whatever their continuations requested in
    // turn, has finished.
    virtual void waitForIdle() { }

    // A write never silently replaces what another program (a sync tool, an editor) wrote: when
    // the key's file changed after this store last read or wrote it, that version is first kept
    // in the folder "conflicts", then the write goes ahead. The handler hears of each such copy
    // (the key and the file name it got there), on the I/O thread.
    using ConflictHandler = std::function<void(const QString &key, const QString &keptAs)>;
    void setConflictHandler(ConflictHandler handler);

    // A key's file as it was found, for a look at what another program did to it.
    struct Found
    {
        QByteArray bytes; // may be left empty when seen
        QByteArray stamp;
        bool seen = false; // the file is as this store last read or wrote it
    };
    // Reads the key's file without taking it as seen: a later write still keeps this version
    // unless markSeen takes it first. nullopt when the key has no file. Here: seen is false.
    virtual QFuture<std::optional<Found>> peek(const QString &key);
    // Takes the version of the key's file with the stamp as seen: what this program holds now.
    // Here: does nothing.
    virtual QFuture<void> markSeen(const QString &key, const QByteArray &stamp);

protected:
    // Whether writes of the key are checked so: all but the derived caches and the photos
    // (written once, under new identifiers).
    static bool isGuardedKey(const QString &key);
    void reportConflict(const QString &key, const QString &keptAs);

private:
    QMutex m_conflictMutex;
    ConflictHandler m_conflictHandler;
};

// A file that a sync tool, an office program or a desktop writes beside the real ones while it
// works: "~$..." and ".~..." lock files, downloads and writes in progress (".tmp", ".part",
// ".partial", ".crdownload", our own interrupted writes among them) and folder metadata.
bool isTransientFileName(const QString &fileName);

// The file name under "conflicts" for the n-th try (1: the name itself): "name (n).ext".
QString conflictFileName(const QString &fileName, int attempt);

// The folder of the store that set-aside files go to.
inline const QString conflictsFolder = QStringLiteral("conflicts");

// The folder of the store that deleted items go to.
inline const QString deletedFolder = QStringLiteral("deleted");

// The name of a deleted item's folder for the n-th try (1: none taken): the first key's file
// name without its extension and the UTC time, "inspection__{id} 2026-03-01T09-30-00Z", then
// " (n)". Readable, and sorted by record, then by time.
QString deletedItemName(const QString &key, const QDateTime &at, int attempt);
// The time in a deleted item's name; nullopt for a name deletedItemName gives no item.
std::optional<QDateTime> deletedItemTime(const QString &name);

// The key of a file name in its folder: each "__" becomes "/".
QString fileNameKey(const QString &fileName);

// The file name of a key in its folder: each "/" becomes "__".
QString keyFileName(const QString &key);

// The folder "hullmark" in the user's documents folder; empty when there is no documents folder.
QString defaultDataFolder();

// The store over defaultDataFolder().
std::unique_ptr<Storage> makeStorage();
