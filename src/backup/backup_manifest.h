#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One file of a backup: its path inside the data folder ("inspection__{id}.json",
// "photos/photo__{id}.jpg"), which is also its name in the archive, its size in bytes and the
// SHA-256 of its bytes.
struct BackupFile
{
    QString path;
    qint64 size = 0;
    QByteArray sha256; // 64 lower-case hexadecimal digits

    bool operator==(const BackupFile &) const = default;
};

// The first entry of every backup archive: what the archive is, who made it and when, and
// every other entry with its size and checksum, in archive order.
struct BackupManifest
{
    static inline const QString entryName = QStringLiteral("manifest.json");
    static inline const QString format = QStringLiteral("hullmark-backup");
    // The newest format this program writes and reads.
    static constexpr int currentFormatVersion = 1;

    // What the manifest names as its format: a backup's, or that of another archive of the same
    // form (an inspection file's).
    QString formatName = format;
    int formatVersion = currentFormatVersion;
    QString programVersion;
    QDateTime createdAt; // UTC, to the second
    QList<BackupFile> files;

    // {"format", "formatVersion", "programVersion", "createdAt", "files": [{"path", "size",
    // "sha256"}, ...]} in that member order.
    QByteArray toJson() const;
    // Throws StoreError with a message for the user when the text is no manifest of the expected
    // format in a version this program reads, or a file in it has a path that backupPathProblem
    // refuses.
    static BackupManifest fromJson(QByteArrayView text, const QString &expectedFormat = format);
};

// Why the path cannot name a file inside the data folder, as the end of a sentence ("goes
// outside the folder with \"..\""); nullopt for a plain relative path of names joined by "/".
std::optional<QString> backupPathProblem(const QString &path);
