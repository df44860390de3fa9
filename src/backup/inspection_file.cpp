#include "backup/inspection_file.h"

#include "app_version.h"
#include "backup/backup_layout.h"
#include "backup/backup_reader.h"
#include "backup/sha256_hasher.h"
#include "core/file_name_parts.h"
#include "core/format_error.h"
#include "store/atomic_write.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <system_error>

#include <zip.h>

namespace {

QString systemMessage(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

QString recordPath(const QString &inspectionId)
{
    return keyFileName(Repository::inspectionKey(inspectionId));
}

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
    QStringList worded;
    for (const QString &piece : pieces) {
        QStringList parts = piece.split(QLatin1Char('"'));
        for (qsizetype i = 0; i < parts.size(); i += 2) { // outside quotes
            parts[i].replace(QStringLiteral("Hullmark backup"), QStringLiteral("Hullmark inspection file"));
            parts[i].replace(QStringLiteral("backup format"), QStringLiteral("file format"));
            parts[i].replace(QStringLiteral("backup"), QStringLiteral("file"));
        }
        worded.append(parts.join(QLatin1Char('"')));
    }
    return StoreError(worded.join(fileName));
}

// An archive made in memory, discarded unless its bytes were taken.
class MemoryArchive
{
public:
    MemoryArchive()
    {
        zip_error_t error;
        zip_error_init(&error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (m_source)
            m_zip = zip_open_from_source(m_source, ZIP_TRUNCATE, &error);
        if (!m_zip) {
            const QString message = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (m_source)
                zip_source_free(m_source);
            throw StoreError(QStringLiteral("Could not make the inspection file: %1").arg(message));
        }
        zip_error_fini(&error);
        // The bytes outlive the archive's close.
        zip_source_keep(m_source);
    }
    ~MemoryArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
        zip_source_free(m_source);
    }
    MemoryArchive(const MemoryArchive &) = delete;
    MemoryArchive &operator=(const MemoryArchive &) = delete;

    // The bytes must live until bytes() is called.
    void add(const QString &name, const QByteArray &bytes, bool stored)
    {
        zip_source_t *source = zip_source_buffer(m_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index
            = source ? zip_file_add(m_zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source)
                zip_source_free(source);
            fail(name);
        }
        if (zip_set_file_compression(m_zip, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0)
            != 0)
            fail(name);
    }

    QByteArray bytes()
    {
        if (zip_close(m_zip) != 0)
            fail({});
        m_zip = nullptr;
        zip_stat_t stat;
        if (zip_source_stat(m_source, &stat) != 0 || zip_source_open(m_source) != 0)
            throw StoreError(QStringLiteral("Could not make the inspection file."));
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_source_read(m_source, bytes.data(), stat.size);
        zip_source_close(m_source);
        if (read != zip_int64_t(stat.size))
            throw StoreError(QStringLiteral("Could not make the inspection file."));
        return bytes;
    }

private:
    [[noreturn]] void fail(const QString &name)
    {
        const QString message = QString::fromUtf8(zip_strerror(m_zip));
        throw StoreError(
            name.isEmpty()
                ? QStringLiteral("Could not make the inspection file: %1").arg(message)
                : QStringLiteral("Could not add %1 to the inspection file: %2").arg(name, message));
    }

    zip_source_t *m_source = nullptr;
    zip_t *m_zip = nullptr;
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
    return QStringLiteral("%1 %2.%3")
        .arg(vessel, fileNameDay(inspection), inspectionFileExtension)
        .simplified();
}

QStringList inspectionFilePhotoIds(const Inspection &inspection)
{
    QStringList ids = inspection.allPhotoIds();
    if (inspection.tmpl.logoPhotoId)
        ids.append(*inspection.tmpl.logoPhotoId);
    ids.removeDuplicates();
    return ids;
}

BackupManifest writeInspectionFile(const QString &destination, const QByteArray &record,
                                   const QList<InspectionFilePhoto> &photos, const QDateTime &createdAt)
{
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
    manifest.createdAt = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
    manifest.files.append({recordPath(inspection.id), record.size(), Sha256Hasher::hexOf(record)});
    QSet<QString> added;
    for (const InspectionFilePhoto &photo : photos) {
        if (added.contains(photo.id))
            continue;
        added.insert(photo.id);
        manifest.files.append({photoPath(photo.id), photo.bytes.size(), Sha256Hasher::hexOf(photo.bytes)});
    }
    for (const BackupFile &file : std::as_const(manifest.files)) {
        if (const std::optional<QString> problem = backupPathProblem(file.path))
            throw StoreError(QStringLiteral("The inspection cannot be written as a file: the name \"%1\" %2.")
                                 .arg(file.path, *problem));
    }

    const QByteArray manifestBytes = manifest.toJson();
    MemoryArchive archive;
    archive.add(BackupManifest::entryName, manifestBytes, false);
    archive.add(manifest.files.first().path, record, false);
    added.clear();
    qsizetype next = 1;
    for (const InspectionFilePhoto &photo : photos) {
        if (added.contains(photo.id))
            continue;
        added.insert(photo.id);
        // A JPEG does not shrink: stored as it is.
        archive.add(manifest.files[next++].path, photo.bytes, true);
    }
    const QByteArray bytes = archive.bytes();
    if (const std::optional<AtomicWriteFailure> failure
        = writeFileAtomically(destination, bytes, FolderOwner::user))
        throw StoreError(QStringLiteral("Could not write %1: %2")
                             .arg(QDir::toNativeSeparators(destination), systemMessage(failure->error)));
    return manifest;
}

InspectionFileContents readInspectionFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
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
    if (!summary.keptAside.isEmpty())
        refuse(QStringLiteral("it holds files that are no photos: %1.")
                   .arg(summary.keptAside.join(QStringLiteral(", "))));
    QString recordFile;
    QHash<QString, QString> photoFiles; // by photo id
    for (const BackupFile &file : std::as_const(summary.files)) {
        const BackupFileKind kind = backupFileKind(file.path);
        if (kind == BackupFileKind::inspectionRecord && recordFile.isEmpty()) {
            recordFile = file.path;
            continue;
        }
        if (kind == BackupFileKind::photo) {
            const QString key = fileNameKey(file.path.mid(backupPhotosFolder.size() + 1));
            if (key.startsWith(QLatin1String("photo/")) && key.endsWith(QLatin1String(".jpg"))) {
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
    for (const QString &id : inspectionFilePhotoIds(contents.inspection)) {
        if (const auto file = photoFiles.constFind(id); file != photoFiles.cend())
            contents.photos.append({id, readWhole(unpacked.filePath(*file))});
    }
    return contents;
}
