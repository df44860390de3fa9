#pragma once

#include "backup/backup_manifest.h"
#include "core/inspection.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One inspection as a file, to carry it to another data folder: a zip archive of a backup's
// form whose manifest names the format "hullmark-inspection". It holds the manifest first, the
// inspection's file under its path in the data folder ("inspection__{id}.json", deflated; the
// record holds its own copy of its template) and every photo the record names that the data
// folder holds, under its path ("photos/photo__{id}.jpg", stored as it is).
inline const QString inspectionFileFormat = QStringLiteral("hullmark-inspection");
inline const QString inspectionFileExtension = QStringLiteral("hullmark");

// A photo of a received inspection file.
struct InspectionFilePhoto
{
    QString id;
    QByteArray bytes;

    bool operator==(const InspectionFilePhoto &) const = default;
};

// A file of an inspection file that sits among its photos but is no JPEG: not taken as a photo,
// kept aside instead, as a restore keeps such a file of a backup.
struct InspectionFileKeptAside
{
    QString name; // its file name in the archive's "photos"
    QByteArray bytes;

    bool operator==(const InspectionFileKeptAside &) const = default;
};

// What an inspection file holds.
struct InspectionFileContents
{
    QByteArray record; // the inspection's file, byte for byte
    Inspection inspection; // read from record
    QList<InspectionFilePhoto> photos; // those the record names, in the record's order
    QList<InspectionFileKeptAside> keptAside; // in archive order
};

// The name an inspection file is offered under: "{vessel} {yyyy-MM-dd}.hullmark", the vessel
// and the day as report names give them ("Inspection" without a vessel).
QString inspectionFileName(const Inspection &inspection);

// The photos an inspection's file names: those of its answers, findings and jobs, then its
// template's logo; each once.
QStringList inspectionFilePhotoIds(const Inspection &inspection);

// The bytes of the photo of the id as the store holds them; nullopt when it holds none. Called
// from the thread that writes the file, twice for each photo.
using InspectionFilePhotoReader = std::function<std::optional<QByteArray>(const QString &photoId)>;

// Writes the inspection file to the destination, blocking the calling thread (no user-interface
// thread), with the photos of the ids (each once; one the reader does not have is left out).
// Each photo is read once for its size and checksum, which go into the manifest, and once more
// into the archive, where it must have the same bytes; only one photo is held at a time, so
// memory stays flat however many there are. The archive is written to a temporary file beside
// the destination, reaches the disk and only then replaces the destination in one step, so a
// failed write leaves no file and an existing one whole. The record's bytes must read as an
// inspection. Throws StoreError naming the problem.
BackupManifest writeInspectionFile(const QString &destination, const QByteArray &record,
                                   const QStringList &photoIds, const InspectionFilePhotoReader &readPhoto,
                                   const QDateTime &createdAt = {});

// Reads an inspection file, blocking the calling thread: it is checked whole as a backup is
// checked (names, links, duplicates, sizes, checksums, expansion, format and version, the
// record that must read) and must hold one inspection and photos only. A file among the photos
// that is no JPEG is not taken as a photo but returned in keptAside. Nothing is written but a
// temporary folder of the system's, removed again. Throws StoreError with a message for the
// user naming the problem.
InspectionFileContents readInspectionFile(const QString &path);
