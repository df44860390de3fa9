/*
 * Writes one inspection with its photos as a zip archive and reads such an archive back. The
 * writer reads the photos once to fill the manifest, which goes in as the first entry, and libzip
 * pulls them again through PhotoSource while the archive closes. The reader leaves unpacking and
 * checking to extractBackup, then sorts the unpacked files into the record, photos and files kept
 * aside and loads what it returns into memory. Both sides build on the same record and photo
 * paths, so these must change together.
 */
#include "backup/inspection_file.h"

#include "app_version.h"
#include "backup/backup_layout.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/crc32.h"
#include "backup/sha256_hasher.h"
#include "backup/zip_archive_writer.h"
#include "core/file_name_parts.h"
#include "core/format_error.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>
#include <zip.h>

namespace {

// The writer names the record's entry by this, and the reader refuses a record found under another
// path than this gives for its id.
QString recordPath(const QString &inspectionId)
{
    return keyFileName(Repository::inspectionKey(inspectionId));
}

// readInspectionFile takes this path apart again to get the id back.
QString photoPath(const QString &photoId)
{
    return backupPhotosFolder + QLatin1Char('/') + keyFileName(Repository::photoKey(photoId));
}

// The checks are a backup's and speak of one; here they speak of the file.
StoreError inInspectionFileWords(const StoreError &error, const QString &fileName)
{
    // Only the reader's own words change: the file's name and the quoted entry names stay as
    // they are, whatever they hold.
    const QStringList pieces
        = fileName.isEmpty() ? QStringList {error.message()} : error.message().split(fileName);
    // The message is cut at the file's name and joined with it again, so a name such as
    // "backup.hullmark" passes through unchanged. An empty name would cut between all characters,
    // hence the single piece above.
    QStringList worded;
    for (const QString &piece : pieces) {
        QStringList parts = piece.split(QLatin1Char('"'));
        // Splitting at quotes puts quoted text at the odd indexes: a "b" c gives a, b, c, and b is
        // passed over.
        for (qsizetype i = 0; i < parts.size(); i += 2) { // outside quotes
            // The longer phrases go first: once the last replacement had run, they would no longer
            // be found.
            parts[i].replace(QStringLiteral("Hullmark backup"), QStringLiteral("Hullmark inspection file"));
            parts[i].replace(QStringLiteral("backup format"), QStringLiteral("file format"));
            parts[i].replace(QStringLiteral("backup"), QStringLiteral("file"));
        }
        worded.append(parts.join(QLatin1Char('"')));
    }
    return StoreError(worded.join(fileName));
}

// A photo as libzip asks for it while it writes the archive: read anew from the store when the
// entry opens and let go when it closes, so that one photo is in memory at a time. Its bytes
// must be those the manifest describes.
struct PhotoSource
{
    const InspectionFilePhotoReader *readPhoto = nullptr;
    QString id;
    // Taken from the first read, because libzip may ask for it while no bytes are held.
    qint64 size = 0;
    quint32 crc = 0; // of the first read
    QByteArray bytes;
    qsizetype at = 0;
    // Shared by all sources of one archive and owned by writeInspectionFile, which prefers it to
    // libzip's own words.
    QString *failure = nullptr; // the first problem a source met
    zip_error_t error;

    PhotoSource() { zip_error_init(&error); }
    ~PhotoSource() { zip_error_fini(&error); }
    // libzip is given this object's address, so it must stay where it is.
    PhotoSource(const PhotoSource &) = delete;
    PhotoSource &operator=(const PhotoSource &) = delete;

    // Runs inside the archive's close(). An exception becomes -1 plus a libzip error here, and its
    // text travels through failure instead.
    zip_int64_t open()
    {
        std::optional<QByteArray> read;
        try {
            read = (*readPhoto)(id);
        } catch (const StoreError &problem) {
            if (failure->isEmpty())
                *failure = problem.message();
            zip_error_set(&error, ZIP_ER_READ, 0);
            return -1;
        } catch (...) {
            // Nothing may unwind through libzip.
            if (failure->isEmpty())
                *failure = QStringLiteral("The photo %1 could not be read.").arg(id);
            zip_error_set(&error, ZIP_ER_READ, 0);
            return -1;
        }
        // A photo that has gone since the first read counts as changed too. The manifest already
        // holds its size and checksum, so other bytes would contradict it.
        if (!read || read->size() != size || crc32Update(0, read->constData(), read->size()) != crc) {
            if (failure->isEmpty())
                *failure
                    = QStringLiteral("The photo %1 changed while the inspection file was written; try again.")
                          .arg(id);
            zip_error_set(&error, ZIP_ER_INCONS, 0);
            return -1;
        }
        bytes = std::move(*read);
        // Each opening starts from the first byte again, wherever an earlier one stopped.
        at = 0;
        return 0;
    }

    // Hands out the next piece and returns its length, 0 at the end: 10 bytes asked for 8 at a
    // time come as 8, 2 and 0.
    zip_int64_t read(void *data, zip_uint64_t length)
    {
        // Compared as unsigned 64-bit numbers before narrowing, so a huge length cannot turn
        // negative.
        const qsizetype n = qsizetype(qMin<zip_uint64_t>(length, zip_uint64_t(bytes.size() - at)));
        std::memcpy(data, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    }

    // Also called when libzip frees the source, so it must bear being called twice or without an
    // open().
    void close() { bytes = QByteArray(); }

    void stat(zip_stat_t &stat) const
    {
        stat.size = zip_uint64_t(size);
        stat.valid = ZIP_STAT_SIZE;
    }
};

// The file an archive is written to before it takes its destination's place, removed unless
// it is kept.
struct TemporaryFile
{
    QString path;
    bool kept = false;

    ~TemporaryFile()
    {
        // Runs on every way out before the archive has taken its place, also when nothing was
        // written yet; unlink then merely fails.
        if (!kept)
            ::unlink(QFile::encodeName(path).constData());
    }
};

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(
            QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

} // namespace

QString inspectionFileName(const Inspection &inspection)
{
    QString vessel = fileNameVessel(inspection);
    if (vessel.isEmpty())
        vessel = QStringLiteral("Inspection");
    // The three parts are filled in together, so a "%2" in the vessel's name stays as it is.
    // simplified() trims the ends and turns runs of white space into one space.
    return QStringLiteral("%1 %2.%3")
        .arg(vessel, fileNameDay(inspection), inspectionFileExtension)
        .simplified();
}

QStringList inspectionFilePhotoIds(const Inspection &inspection)
{
    QStringList ids = inspection.allPhotoIds();
    if (inspection.tmpl.logoPhotoId)
        ids.append(*inspection.tmpl.logoPhotoId);
    // The first occurrence stays: photos a, b, a with the logo b give a, b.
    ids.removeDuplicates();
    return ids;
}

BackupManifest writeInspectionFile(const QString &destination, const QByteArray &record,
                                   const QStringList &photoIds, const InspectionFilePhotoReader &readPhoto,
                                   const QDateTime &createdAt)
{
    // Parsed for its id and to refuse unreadable bytes early; what goes into the archive is the
    // record as given.
    Inspection inspection;
    try {
        inspection = Repository::inspectionFromBytes(record);
    } catch (const FormatError &error) {
        throw StoreError(
            QStringLiteral("The inspection's file holds no readable inspection: %1").arg(error.message()));
    }
    BackupManifest manifest;
    manifest.formatName = inspectionFileFormat;
    manifest.programVersion = appversion::version;
    const QDateTime now = createdAt.isValid() ? createdAt : QDateTime::currentDateTimeUtc();
    // Drops the fraction of a second and moves to UTC: 12:00:00.750 UTC becomes 12:00:00.
    manifest.createdAt = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    // The record must be the first file: below, files.first() is taken as the record and photo i
    // as files[i + 1].
    manifest.files.append({recordPath(inspection.id), record.size(), Sha256Hasher::hexOf(record)});
    // The first read of each photo: its size and checksums; the bytes go again.
    QStringList ids;
    // Runs parallel to ids. If p2 of p1, p2, p3 is missing, ids and crcs hold p1 and p3, and files
    // holds the record, p1 and p3.
    QList<quint32> crcs;
    QSet<QString> seen;
    for (const QString &id : photoIds) {
        if (seen.contains(id))
            continue;
        // Noted before the read, so an id without a photo is not asked for twice either.
        seen.insert(id);
        const std::optional<QByteArray> bytes = readPhoto(id);
        if (!bytes)
            continue;
        ids.append(id);
        crcs.append(crc32Update(0, bytes->constData(), bytes->size()));
        manifest.files.append({photoPath(id), bytes->size(), Sha256Hasher::hexOf(*bytes)});
    }
    // Checked before the temporary file is begun, as the names come from ids in the data.
    for (const BackupFile &file : std::as_const(manifest.files)) {
        if (const std::optional<QString> problem = backupPathProblem(file.path))
            throw StoreError(QStringLiteral("The inspection cannot be written as a file: the name \"%1\" %2.")
                                 .arg(file.path, *problem));
    }

    // Kept in a variable because libzip reads these bytes only when the archive closes.
    const QByteArray manifestBytes = manifest.toJson();
    QString failure;
    // The order of these locals matters. They are destroyed in reverse: the archive lets go of its
    // sources first, then the temporary file is removed, and only then do the PhotoSource objects
    // and the failure text they point to go.
    std::vector<std::unique_ptr<PhotoSource>> sources;
    TemporaryFile temporary {archiveTemporaryPath(destination)};
    ZipArchiveWriter archive(temporary.path);
    if (!archive.isOpen())
        throw StoreError(QStringLiteral("Could not make the inspection file: %1").arg(archive.errorText()));
    const auto add = [&archive](const QString &name, zip_source_t *source, bool stored) {
        // A source that could not be made arrives as null and fails here too. Level 0 is libzip's
        // default level.
        if (!archive.add(name, source, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0))
            throw StoreError(
                QStringLiteral("Could not add %1 to the inspection file: %2").arg(name, archive.errorText()));
    };
    add(BackupManifest::entryName, archive.bytesSource(manifestBytes), false);
    add(manifest.files.first().path, archive.bytesSource(record), false);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto source = std::make_unique<PhotoSource>();
        source->readPhoto = &readPhoto;
        source->id = ids[i];
        source->size = manifest.files[i + 1].size;
        source->crc = crcs[i];
        source->failure = &failure;
        // libzip keeps the object's address; moving the unique_ptr into the vector, or the vector
        // growing, does not move the object.
        zip_source_t *zipSource = archive.readerSource(*source);
        sources.push_back(std::move(source));
        // A JPEG does not shrink: stored as it is.
        add(manifest.files[i + 1].path, zipSource, true);
    }
    // The photos are read a second time in this call. A failure noted by a source counts even if
    // the close succeeds.
    if (!archive.close() || !failure.isEmpty()) {
        if (failure.isEmpty())
            failure = QStringLiteral("Could not write %1: %2")
                          .arg(QDir::toNativeSeparators(destination), archive.errorText());
        throw StoreError(failure);
    }
    commitArchive(temporary.path, destination);
    // Set only after the commit, so that an exception from it still removes the temporary file.
    temporary.kept = true;
    return manifest;
}

InspectionFileContents readInspectionFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Deleted with everything in it on return or throw, so the results are read into memory before
    // that.
    QTemporaryDir unpacked;
    if (!unpacked.isValid())
        throw StoreError(QStringLiteral("Could not open %1: no temporary folder could be made (%2).")
                             .arg(name, unpacked.errorString()));
    BackupSummary summary;
    try {
        summary = extractBackup(path, unpacked.path(), inspectionFileFormat);
    } catch (const StoreError &error) {
        throw inInspectionFileWords(error, name);
    }
    const auto refuse = [&name](const QString &problem) {
        throw StoreError(QStringLiteral("%1 cannot be opened: %2").arg(name, problem));
    };
    // Unpacked into "conflicts" (extractBackup), in archive order.
    const QSet<QString> keptAside(summary.keptAside.cbegin(), summary.keptAside.cend());
    QString recordFile;
    QHash<QString, QString> photoFiles; // by photo id
    for (const BackupFile &file : std::as_const(summary.files)) {
        if (keptAside.contains(file.path))
            continue;
        const BackupFileKind kind = backupFileKind(file.path);
        // A second record fails this test, is no photo either and so reaches the refusal below.
        if (kind == BackupFileKind::inspectionRecord && recordFile.isEmpty()) {
            recordFile = file.path;
            continue;
        }
        if (kind == BackupFileKind::photo) {
            const QString key = fileNameKey(file.path.mid(backupPhotosFolder.size() + 1));
            if (key.startsWith(QLatin1String("photo/")) && key.endsWith(QLatin1String(".jpg"))) {
                // Cuts off "photo/" (6) and ".jpg" (4): "photo/ab12.jpg" has 14 characters, so 4
                // are taken from position 6, "ab12".
                photoFiles.insert(key.mid(6, key.size() - 10), file.path);
                continue;
            }
        }
        refuse(QStringLiteral("it holds \"%1\", which an inspection file never holds.").arg(file.path));
    }
    if (recordFile.isEmpty())
        refuse(QStringLiteral("it holds no inspection."));

    InspectionFileContents contents;
    contents.record = readWhole(unpacked.filePath(recordFile));
    // The checks above read it already.
    contents.inspection = Repository::inspectionFromBytes(contents.record);
    if (recordFile != recordPath(contents.inspection.id))
        refuse(QStringLiteral("\"%1\" holds another inspection than its name says.").arg(recordFile));
    // Goes by the record, not the archive: a photo it names but the archive lacks is skipped, and
    // one it does not name is left out.
    for (const QString &id : inspectionFilePhotoIds(contents.inspection)) {
        if (const auto file = photoFiles.constFind(id); file != photoFiles.cend())
            contents.photos.append({id, readWhole(unpacked.filePath(*file))});
    }
    // Repeats the naming of extractBackup, so the list must be walked in the same order. Of two
    // files with one name the second finds attempt 1 taken and gets attempt 2; the caller receives
    // the plain name for both.
    QSet<QString> taken;
    for (const QString &path : std::as_const(summary.keptAside)) {
        // The name extractBackup gave it: the first of "name", "name (2)", ... it had not given.
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        for (int attempt = 1;; ++attempt) {
            const QString unpackedName = conflictFileName(name, attempt);
            if (taken.contains(unpackedName))
                continue;
            taken.insert(unpackedName);
            contents.keptAside.append(
                {name, readWhole(unpacked.filePath(conflictsFolder + QLatin1Char('/') + unpackedName))});
            break;
        }
    }
    return contents;
}
