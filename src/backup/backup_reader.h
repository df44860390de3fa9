#pragma once

#include "backup/backup_manifest.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What a verified backup holds, for the user to see before anything is restored.
struct BackupSummary
{
    QDateTime createdAt; // UTC
    QString programVersion;
    int formatVersion = 0;
    int inspections = 0; // inspection files under their own record's name
    int templates = 0; // template files under their own record's name
    int copies = 0; // template and inspection files that hold a copy of a record
    bool hasFleet = false;
    int vessels = 0; // in the fleet file, when it reads
    int photos = 0; // JPEG files in "photos"
    // Files in "photos" that are no JPEG, by path: extractBackup puts them into "conflicts"
    // rather than among the photos.
    QStringList keptAside;
    QList<BackupFile> files; // every file but the manifest, in archive order
};

// The most a backup may unpack to, and the most it may unpack to for each byte of the archive.
constexpr qint64 backupExpandedLimit = 8LL * 1024 * 1024 * 1024;
constexpr qint64 backupExpansionRatioLimit = 200;

// Opens the archive and checks it whole before anything is changed: the manifest (first, of
// this format and no newer version), every entry's name (a plain relative path, no link, none
// twice), that entries and manifest list the same files with the same sizes, the total it
// expands to, and every entry's bytes against its size and checksum; records (the template and
// inspection files at the top) must read with the store's readers, while the files in "conflicts"
// are carried as they are. Reads as a stream, in bounded memory. Throws StoreError with a message for the
// user naming the problem (and the entry, where there is one). An archive of the same form but
// another format (an inspection file) is checked alike when its format is given.
BackupSummary verifyBackup(const QString &archive, const QString &format = BackupManifest::format);

// Verifies the archive as verifyBackup does, then unpacks its files into the folder, which must
// exist and be empty: each under its path, a photo that is no JPEG under "conflicts". Names are
// checked again, nothing outside the folder is written or followed, and each file's checksum is
// checked again as it is written. On any failure what was written is removed again and the
// StoreError is thrown.
BackupSummary extractBackup(const QString &archive, const QString &emptyFolder,
                            const QString &format = BackupManifest::format);
