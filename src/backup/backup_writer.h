#pragma once

#include "backup/backup_manifest.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Hears how far a backup is: done of total steps. Every file is read twice, once for its
// checksum and once into the archive, so total is twice the number of files; a file left out
// counts as both steps at once. Called one call at a time, but while checksums are taken from
// the threads that read the files (QPromise::setProgressValue may be called so).
using BackupProgress = std::function<void(qsizetype done, qsizetype total)>;
// Asked before each file, from the threads that read them, possibly at once (an atomic flag or
// QPromise::isCanceled will do); true stops the backup, which then leaves no file.
using BackupCancelled = std::function<bool()>;

struct BackupOptions
{
    QString programVersion; // empty: this program's version
    QDateTime createdAt; // invalid: now
    BackupProgress progress;
    BackupCancelled cancelled;
};

// A file of the data folder that the backup leaves out, and why.
struct BackupLeftOut
{
    QString path;
    QString reason;
};

struct BackupResult
{
    bool cancelled = false; // then nothing was written
    BackupManifest manifest; // what the archive holds
    // Files that could not be read, and record files that hold no readable record (as the home
    // screen lists them): a backup with them could not be restored. They stay in the data folder.
    QList<BackupLeftOut> leftOut;
};

// The name of a backup made at the local time: "Hullmark backup 2026-12-18 0930.zip".
QString backupFileName(const QDateTime &at);

// Writes a backup of the files of the data folder (backupFilesOf) to the destination, blocking
// the calling thread, which should be no user-interface thread: the manifest first, then each
// file under its path; photos stored as they are, every other file deflated. Each file is read
// once (on several threads) for its size and SHA-256, which go into the manifest, and once more
// into the archive, where its size and CRC-32 are compared with the first read's: a file that
// changed in between fails the backup, whose manifest would otherwise not match it. Memory stays
// bounded whatever the files' sizes. The archive is written to a temporary file beside the
// destination, reaches the disk and only then takes the destination's place, so a failed or
// cancelled backup leaves no file and an existing destination whole. Throws StoreError naming
// the problem; a destination inside the data folder is refused.
BackupResult writeBackup(const QString &dataFolder, const QString &destination,
                         const BackupOptions &options = {});

// A new path in the destination's folder for an archive being written, under a name that a data
// folder's listing skips (isTransientFileName).
QString archiveTemporaryPath(const QString &destination);

// Brings the archive written at the temporary path to the disk and puts it in the destination's
// place in one step (a file it replaces keeps its permissions), then syncs the folder. Throws
// StoreError naming the destination; the temporary file is then still there.
void commitArchive(const QString &temporary, const QString &destination);
