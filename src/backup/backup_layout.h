#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a file of the data folder is, by its path inside the folder, as a backup sees it.
enum class BackupFileKind {
    templateRecord, // a template file at the top ("template__{id}.json", or a copy of one)
    inspectionRecord, // an inspection file at the top, or a copy of one
    fleet, // "fleet.json"
    photo, // a file in "photos"
    setAside, // a file in "conflicts": a version that another program wrote, kept
    other, // the small settings files and anything else at the top
};

BackupFileKind backupFileKind(const QString &path);

// The folder of the data folder that holds photos.
inline const QString backupPhotosFolder = QStringLiteral("photos");

// The files of the data folder that a backup holds, as paths inside it, sorted: the files at
// the top, then those in "conflicts", then the photos. Left out: transient files (a write in
// progress, a sync tool's lock file), derived caches that older versions kept at the top,
// symbolic links and anything else that is no regular file, the deleted items (the user chose
// to drop them, and they go for good after 30 days) and every other sub-folder. Throws
// StoreError when the folder cannot be listed.
QStringList backupFilesOf(const QString &dataFolder);

// The largest record file a backup reads whole to check it; a larger one is no record.
constexpr qint64 backupRecordSizeLimit = 64 * 1024 * 1024;

// Whether the kind is a record that must read with the store's record readers.
bool isBackupRecord(BackupFileKind kind);
// Why the bytes of a record of the kind hold no readable record (the reader's message); nullopt
// when they read as the store reads them.
std::optional<QString> backupRecordProblem(BackupFileKind kind, const QByteArray &bytes);
