#pragma once

#include "backup/backup_reader.h"
#include "backup/backup_writer.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class AppState;

// How a backup comes back into the data folder.
enum class RestoreMode {
    // Files the folder lacks are added; of a record in both, the newer updatedAt stays in place
    // and the other goes into "conflicts"; a photo in both stays ours (theirs into "conflicts"
    // when its bytes differ); settings files only when absent. Nothing is deleted.
    addMissing,
    // The data folder moves aside whole (keptFolderName, beside it) and the backup takes its place.
    replaceAll,
};

// What a restore did.
struct RestoreOutcome
{
    int added = 0; // files the data folder lacked (replaceAll: every file of the backup)
    int replaced = 0; // records whose version in the backup was newer, now in place
    int keptAside = 0; // versions put into "conflicts": the older of a record, a differing photo
    QString keptFolder; // replaceAll: the name the previous data folder has now, beside it
};

// Backs up the data folder of the state's store into one archive, and restores one into it,
// the work on the thread pool; the futures complete on the user-interface thread, failures as
// StoreError with a message for the user. One operation at a time.
class BackupRestore : public QObject
{
    Q_OBJECT
public:
    explicit BackupRestore(AppState &state, QObject *parent = nullptr);
    // A running backup is asked to stop; it leaves no file.
    ~BackupRestore() override;

    // The data folder (where a link leads), or an empty text when the store is no folder.
    QString dataFolder() const;

    // Writes every pending change of the state, then the backup (writeBackup): progress() tells
    // how far it is. Yields result.cancelled when cancel() stopped it; then no file was written.
    QFuture<BackupResult> backUp(QString destination);
    void cancel();

    // Reads and checks the whole archive (verifyBackup): what it holds, for the user to choose.
    QFuture<BackupSummary> check(QString archive);

    // Unpacks the archive into a folder beside the data folder (on the same file system, so that
    // its files move by renames) and brings it in as the mode says, then reloads the state.
    // Refused, with nothing changed, while an inspection or a template is open. A failure
    // undoes what was done: the moves of addMissing go back, the previous folder of
    // replaceAll returns to its place.
    QFuture<RestoreOutcome> restore(QString archive, RestoreMode mode);

    // "hullmark-before-restore-20261218-093000" for the local time.
    static QString keptFolderName(const QDateTime &at);

Q_SIGNALS:
    // How many files of the backup are done, of how many; on the user-interface thread.
    void progress(int done, int total);

private:
    AppState &m_state;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
};
