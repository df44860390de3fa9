/*
 * Checks a backup archive completely and, when asked, unpacks it into an empty folder. A first
 * stage matches entry names, sizes and manifest with each other through one handle; a second reads
 * the entries on several threads and compares their bytes with the manifest. Extraction starts
 * only after both have passed, and reads the entries again with the same size and checksum tests
 * while writing. The stages share a manifest whose files and entry indexes run in step. Problems
 * are thrown as StoreError, and a guard object then removes what was already unpacked.
 */
#include "backup/backup_reader.h"

#include "backup/backup_layout.h"
#include "backup/parallel_indexes.h"
#include "backup/sha256_hasher.h"
#include "core/format_error.h"
#include "core/json_reader.h"
#include "core/vessel.h"
#include "store/file_descriptor.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Size of the read buffer. Each thread allocates one and uses it again for its next entries.
constexpr qsizetype chunkSize = 256 * 1024;
// A manifest lists about a hundred bytes per file: this holds several hundred thousand files.
constexpr qint64 manifestSizeLimit = 64 * 1024 * 1024;

QString systemMessage(int error)
{
    return QString::fromStdString(std::system_category().message(error));
}

[[noreturn]] void refuse(const QString &message)
{
    throw StoreError(message);
}

// A JPEG begins with the marker FF D8, and the next FF opens the marker after it. Fewer than three
// bytes are no JPEG.
bool isJpegStart(const QByteArray &bytes)
{
    return bytes.size() >= 3 && quint8(bytes[0]) == 0xFF && quint8(bytes[1]) == 0xD8
        && quint8(bytes[2]) == 0xFF;
}

// An archive open for reading, closed when the scope ends.
class ArchiveReader
{
public:
    explicit ArchiveReader(const QString &path)
        : m_path(path)
    {
        struct stat info = {};
        const QByteArray native = QFile::encodeName(path);
        if (::stat(native.constData(), &info) != 0)
            refuse(QStringLiteral("Could not open %1: %2")
                       .arg(QDir::toNativeSeparators(path), systemMessage(errno)));
        if (!S_ISREG(info.st_mode))
            refuse(QStringLiteral("%1 is no file.").arg(QDir::toNativeSeparators(path)));
        // The size on disk is kept for the expansion ratio in checkStructure.
        m_size = qint64(info.st_size);
        int error = 0;
        m_zip = zip_open(native.constData(), ZIP_RDONLY, &error);
        if (m_zip)
            return;
        // These codes mean that the file could not be opened or read, or that memory ran out,
        // which says nothing about its content. Other codes get the message below, that it is no
        // complete zip archive.
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ || error == ZIP_ER_MEMORY) {
            zip_error_t details;
            zip_error_init_with_code(&details, error);
            const QString message = QString::fromUtf8(zip_error_strerror(&details));
            zip_error_fini(&details);
            refuse(QStringLiteral("Could not open %1: %2").arg(QDir::toNativeSeparators(path), message));
        }
        refuse(QStringLiteral("%1 is no Hullmark backup: it is no zip archive, or it was cut short.")
                   .arg(QFileInfo(path).fileName()));
    }
    ~ArchiveReader()
    {
        // zip_discard closes the archive without writing anything back, which suits a handle
        // opened only for reading.
        if (m_zip)
            zip_discard(m_zip);
    }
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    zip_t *get() const { return m_zip; }
    qint64 size() const { return m_size; }

    // Streams the entry through the sink in pieces, checking that it holds exactly the manifest's
    // size and checksum. For a record, its bytes are gathered (up to backupRecordSizeLimit) into
    // *whole; the first bytes of the entry go into *start.
    void stream(zip_uint64_t index, const BackupFile &file,
                const std::function<void(const char *, qsizetype)> &sink, QByteArray *whole,
                QByteArray *start, QByteArray &chunk) const
    {
        // Another handle on the same file reads by the index the first one found.
        if (QString::fromUtf8(zip_get_name(m_zip, index, 0)) != file.path)
            refuse(QStringLiteral("The backup changed while it was read."));
        zip_file_t *entry = zip_fopen_index(m_zip, index, 0);
        if (!entry)
            refuse(QStringLiteral("Could not read \"%1\" from the backup: %2")
                       .arg(file.path, QString::fromUtf8(zip_strerror(m_zip))));
        Sha256Hasher hasher;
        qint64 read = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(entry, chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0) {
                const QString message = QString::fromUtf8(zip_file_strerror(entry));
                zip_fclose(entry);
                refuse(QStringLiteral("Could not read \"%1\" from the backup, which is damaged: %2")
                           .arg(file.path, message));
            }
            if (n == 0)
                break;
            read += n;
            // Tested after each piece and before the piece is passed on, so neither *whole nor the
            // sink receives more than the manifest declares, even if the entry unpacks to far
            // more. With 10 bytes declared and a first piece of 12, nothing is handed over.
            if (read > file.size) {
                zip_fclose(entry);
                refuse(QStringLiteral("\"%1\" in the backup is larger than its manifest declares (%2 bytes).")
                           .arg(file.path)
                           .arg(file.size));
            }
            hasher.add(chunk.constData(), qsizetype(n));
            // A read may return fewer than three bytes, so the start is filled across pieces:
            // after a piece of 2 bytes, the next one adds 1.
            if (start && start->size() < 3)
                start->append(chunk.constData(), qMin<qsizetype>(qsizetype(n), 3 - start->size()));
            if (whole)
                whole->append(chunk.constData(), qsizetype(n));
            if (sink)
                sink(chunk.constData(), qsizetype(n));
        }
        zip_fclose(entry);
        // Catches an entry that ends early; one that runs too long was refused in the loop.
        if (read != file.size)
            refuse(QStringLiteral("\"%1\" in the backup is %2 bytes, but its manifest declares %3 bytes.")
                       .arg(file.path)
                       .arg(read)
                       .arg(file.size));
        // The digest is known only after the last byte, when the sink has already had everything.
        // A caller that writes files must therefore be able to undo them when this throws, as
        // ExtractedFiles does.
        if (hasher.hexDigest() != file.sha256)
            refuse(
                QStringLiteral("\"%1\" in the backup is damaged: its checksum does not match the manifest's.")
                    .arg(file.path));
    }

private:
    QString m_path;
    qint64 m_size = 0;
    zip_t *m_zip = nullptr;
};

// An archive whose structure and manifest are checked: every file of the manifest with the index
// of its entry, in archive order.
struct CheckedArchive
{
    BackupManifest manifest;
    QList<zip_uint64_t> indexes; // of manifest.files[i], which are in archive order
};

// Clamped because formattedDataSize takes a signed number, while the sum in checkStructure may be
// as large as UINT64_MAX.
QString sizeText(quint64 bytes)
{
    return QLocale::c().formattedDataSize(qint64(qMin<quint64>(bytes, quint64(INT64_MAX))), 1,
                                          QLocale::DataSizeTraditionalFormat);
}

// Everything but the entries' bytes: names, links, the manifest, sizes and expansion.
CheckedArchive checkStructure(const ArchiveReader &archive, const QString &format)
{
    zip_t *zip = archive.get();
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count <= 0)
        refuse(QStringLiteral("The backup holds no manifest.json."));

    QHash<QString, zip_uint64_t> indexOf;
    QList<zip_uint64_t> order;
    quint64 expanded = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char *rawName = zip_get_name(zip, i, 0);
        if (!rawName)
            refuse(QStringLiteral("The backup is damaged: %1").arg(QString::fromUtf8(zip_strerror(zip))));
        const QString name = QString::fromUtf8(rawName);
        // Tested before backupPathProblem, which would also refuse the trailing slash, but as an
        // empty part of the name.
        if (name.endsWith(QLatin1Char('/')))
            refuse(QStringLiteral("The backup holds a folder entry \"%1\", which a backup never holds.")
                       .arg(name));
        if (const std::optional<QString> problem = backupPathProblem(name))
            refuse(
                QStringLiteral("The backup holds an entry named \"%1\", whose name %2.").arg(name, *problem));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For entries made on Unix, the upper 16 bits of the attributes hold the file mode.
        // Attributes of 0xA1FF0000 give 0xA1FF, which is octal 0120777, a symbolic link.
        if (zip_file_get_external_attributes(zip, i, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
            && S_ISLNK(attributes >> 16))
            refuse(QStringLiteral("The backup holds \"%1\" as a symbolic link, which a backup never holds.")
                       .arg(name));
        if (indexOf.contains(name))
            refuse(QStringLiteral("The backup holds \"%1\" twice.").arg(name));
        indexOf.insert(name, i);
        order.append(i);
        zip_stat_t stat;
        if (zip_stat_index(zip, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            refuse(QStringLiteral("The backup is damaged: the size of \"%1\" cannot be read.").arg(name));
        expanded += stat.size;
        // An unsigned sum that wrapped is smaller than the number just added. The total then
        // sticks at UINT64_MAX: adding a further 5 wraps to 4, which is below 5, and sets it back
        // to the maximum.
        if (expanded < stat.size)
            expanded = UINT64_MAX;
    }
    // A name that is a file and, in another entry, a folder could not be unpacked.
    for (auto entry = indexOf.cbegin(); entry != indexOf.cend(); ++entry) {
        // Looks up each parent folder of the name: for "photos/a/b.jpg" first "photos", then
        // "photos/a". Names cannot start with a slash here, so the first position found is above
        // 0.
        for (qsizetype slash = entry.key().indexOf(QLatin1Char('/')); slash > 0;
             slash = entry.key().indexOf(QLatin1Char('/'), slash + 1)) {
            if (indexOf.contains(entry.key().left(slash)))
                refuse(QStringLiteral("The backup holds \"%1\" both as a file and as a folder.")
                           .arg(entry.key().left(slash)));
        }
    }
    // Names are unique by now, so this also proves that no other entry is called manifest.json,
    // and the loop over the order below can skip index 0.
    if (QString::fromUtf8(zip_get_name(zip, 0, 0)) != BackupManifest::entryName)
        refuse(
            QStringLiteral("The backup has no manifest.json at its start: it was not written by Hullmark."));
    if (expanded > quint64(backupExpandedLimit))
        refuse(QStringLiteral("The backup would expand to %1, more than the 8 GB a backup may hold.")
                   .arg(sizeText(expanded)));
    // The archive's size is raised to at least 1 so that the product is never 0.
    if (expanded > quint64(backupExpansionRatioLimit) * quint64(qMax<qint64>(archive.size(), 1)))
        refuse(QStringLiteral("The backup would expand to %1 from %2, more than %3 times its own size.")
                   .arg(sizeText(expanded), sizeText(quint64(archive.size())))
                   .arg(backupExpansionRatioLimit));

    // The manifest: read whole, within its limit.
    zip_stat_t manifestStat;
    // The result is not tested again, because the same call succeeded for index 0 in the loop
    // above.
    zip_stat_index(zip, 0, 0, &manifestStat);
    if (manifestStat.size > quint64(manifestSizeLimit))
        refuse(QStringLiteral("The backup's manifest is larger than a manifest can be."));
    QByteArray manifestBytes;
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    {
        zip_file_t *entry = zip_fopen_index(zip, 0, 0);
        if (!entry)
            refuse(QStringLiteral("Could not read the backup's manifest: %1")
                       .arg(QString::fromUtf8(zip_strerror(zip))));
        for (;;) {
            const zip_int64_t n = zip_fread(entry, chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0) {
                const QString message = QString::fromUtf8(zip_file_strerror(entry));
                zip_fclose(entry);
                refuse(QStringLiteral("Could not read the backup's manifest, which is damaged: %1")
                           .arg(message));
            }
            if (n == 0)
                break;
            manifestBytes.append(chunk.constData(), qsizetype(n));
            // The stated size was checked before, but the unpacked bytes may exceed it, so the
            // limit is applied to what has really been read.
            if (manifestBytes.size() > manifestSizeLimit) {
                zip_fclose(entry);
                refuse(QStringLiteral("The backup's manifest is larger than a manifest can be."));
            }
        }
        zip_fclose(entry);
    }
    CheckedArchive checked;
    BackupManifest manifest = BackupManifest::fromJson(manifestBytes, format);
    // Frees the text, which may be up to 64 MB, before the lists are built.
    manifestBytes = QByteArray();

    QHash<QString, qsizetype> listed;
    for (qsizetype i = 0; i < manifest.files.size(); ++i) {
        // Together with the loop below this makes the match complete in both directions: every
        // listed file is in the archive, and every entry but the manifest is listed.
        if (!indexOf.contains(manifest.files[i].path))
            refuse(QStringLiteral("The backup's manifest lists \"%1\", which the backup does not hold.")
                       .arg(manifest.files[i].path));
        listed.insert(manifest.files[i].path, i);
    }
    checked.manifest = manifest;
    // The list is refilled in archive order, whatever order the manifest used. If it lists a, b
    // and the archive holds manifest, b, a, the files become b, a with the indexes 1, 2.
    checked.manifest.files.clear();
    for (const zip_uint64_t i : std::as_const(order)) {
        if (i == 0)
            continue;
        const QString name = QString::fromUtf8(zip_get_name(zip, i, 0));
        const auto found = listed.constFind(name);
        if (found == listed.cend())
            refuse(QStringLiteral("The backup holds \"%1\", which its manifest does not list.").arg(name));
        const BackupFile &file = manifest.files[*found];
        zip_stat_t stat;
        zip_stat_index(zip, i, 0, &stat);
        // Compares two claims, the archive's and the manifest's, before any content is unpacked.
        // The limits on the total above thus hold for the manifest's sizes too, which are the ones
        // stream() enforces.
        if (stat.size != quint64(file.size))
            refuse(QStringLiteral("\"%1\" in the backup is %2 bytes, but its manifest declares %3 bytes.")
                       .arg(file.path)
                       .arg(stat.size)
                       .arg(file.size));
        checked.manifest.files.append(file);
        checked.indexes.append(i);
    }
    return checked;
}

// How many vessels the fleet file holds, as the store reads it: none when it does not read.
int vesselCount(const QByteArray &bytes)
{
    try {
        const boost::json::value value = parseJson(bytes);
        const boost::json::array *array = value.if_array();
        if (!array)
            return 0;
        for (const boost::json::value &element : *array) {
            const boost::json::object *object = element.if_object();
            if (!object)
                return 0;
            // Called only for the FormatError it may throw. One vessel that does not read makes
            // the whole count 0, not one less.
            Vessel::fromJson(*object);
        }
        return int(array->size());
    } catch (const FormatError &) {
        return 0;
    }
}

// What one entry holds, for the summary.
enum class EntryFinding { none, templateRecord, inspectionRecord, copy, fleet, photo, keptAside };

// Reads the entry, checks its bytes and, for a record, that it reads.
EntryFinding checkEntry(const ArchiveReader &archive, zip_uint64_t index, const BackupFile &file,
                        QByteArray &chunk, int &vessels)
{
    const BackupFileKind kind = backupFileKind(file.path);
    const bool whole = isBackupRecord(kind) || kind == BackupFileKind::fleet;
    // Refused by its declared size before reading, which bounds the memory that gathering the
    // bytes can take on each thread.
    if (whole && file.size > backupRecordSizeLimit)
        refuse(QStringLiteral("The backup's \"%1\" is too large to be a record.").arg(file.path));
    QByteArray bytes;
    QByteArray start;
    archive.stream(index, file, {}, whole ? &bytes : nullptr, &start, chunk);
    switch (kind) {
    case BackupFileKind::templateRecord:
    case BackupFileKind::inspectionRecord: {
        const bool isTemplate = kind == BackupFileKind::templateRecord;
        try {
            const QString key = fileNameKey(file.path);
            if (isTemplate) {
                const Template tmpl = Repository::templateFromBytes(bytes);
                // Whether the record is a copy depends on the key made from its file name and on
                // the id inside the file, so it can be told only after reading.
                return Repository::isTemplateCopy(key, tmpl.id) ? EntryFinding::copy
                                                                : EntryFinding::templateRecord;
            }
            const Inspection inspection = Repository::inspectionFromBytes(bytes);
            return Repository::isInspectionCopy(key, inspection.id) ? EntryFinding::copy
                                                                    : EntryFinding::inspectionRecord;
        } catch (const FormatError &error) {
            refuse(QStringLiteral("The backup's \"%1\" holds no readable %2: %3")
                       .arg(file.path, isTemplate ? QStringLiteral("template") : QStringLiteral("inspection"),
                            error.message()));
        }
    }
    case BackupFileKind::fleet:
        // The workers share this variable, but only the entry named exactly "fleet.json" sets it,
        // and entry names are unique, so a single worker writes it.
        vessels = vesselCount(bytes);
        return EntryFinding::fleet;
    case BackupFileKind::photo:
        // Not an error: the bytes match the manifest, so the file is preserved, but extractBackup
        // puts it into "conflicts" and not among the photos.
        return isJpegStart(start) ? EntryFinding::photo : EntryFinding::keptAside;
    case BackupFileKind::setAside:
    case BackupFileKind::other:
        break;
    }
    return EntryFinding::none;
}

// Reads every entry once, checking it, and gives what the archive holds. The entries are read on
// several threads, each with its own handle on the archive; the first problem in archive order
// is the one reported.
BackupSummary verifyEntries(const QString &path, const CheckedArchive &checked)
{
    BackupSummary summary;
    summary.createdAt = checked.manifest.createdAt;
    summary.programVersion = checked.manifest.programVersion;
    summary.formatVersion = checked.manifest.formatVersion;
    summary.files = checked.manifest.files;

    const int threads = backupReadThreads();
    std::vector<std::unique_ptr<ArchiveReader>> readers(static_cast<size_t>(threads));
    std::vector<QByteArray> chunks(static_cast<size_t>(threads));
    // Has its full length from the start, so each worker fills in only the elements of its own
    // indexes and the list never grows while they run.
    QList<EntryFinding> findings(checked.manifest.files.size(), EntryFinding::none);
    int vessels = 0;
    forEachIndexInParallel(checked.manifest.files.size(), threads, [&](int worker, qsizetype i) {
        std::unique_ptr<ArchiveReader> &reader = readers[size_t(worker)];
        // The handle and buffer are made when a worker gets its first entry and then kept, as
        // opening the archive reads its directory anew. Handles are not shared, because a libzip
        // archive must not be used by two threads at once.
        if (!reader) {
            reader = std::make_unique<ArchiveReader>(path);
            chunks[size_t(worker)] = QByteArray(chunkSize, Qt::Uninitialized);
        }
        findings[i] = checkEntry(*reader, checked.indexes[i], checked.manifest.files[i],
                                 chunks[size_t(worker)], vessels);
    });
    // Counting happens here, after the parallel part, so the totals need no locking and keptAside
    // comes out in archive order whichever thread finished first.
    for (qsizetype i = 0; i < findings.size(); ++i) {
        switch (findings[i]) {
        case EntryFinding::none:
            break;
        case EntryFinding::templateRecord:
            ++summary.templates;
            break;
        case EntryFinding::inspectionRecord:
            ++summary.inspections;
            break;
        case EntryFinding::copy:
            ++summary.copies;
            break;
        case EntryFinding::fleet:
            summary.hasFleet = true;
            summary.vessels = vessels;
            break;
        case EntryFinding::photo:
            ++summary.photos;
            break;
        case EntryFinding::keptAside:
            summary.keptAside.append(checked.manifest.files[i].path);
            break;
        }
    }
    return summary;
}

// The files and folders made in the target folder, removed again unless the extraction finishes.
class ExtractedFiles
{
public:
    explicit ExtractedFiles(const QString &root)
        : m_root(root)
    { }
    ~ExtractedFiles()
    {
        if (m_done)
            return;
        // Files go before folders, and folders in reverse order of making, so that "a/b" is gone
        // before "a". Only what create() made is listed, and rmdir leaves a folder that still
        // holds something else.
        for (auto file = m_files.crbegin(); file != m_files.crend(); ++file)
            ::unlink(QFile::encodeName(*file).constData());
        for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder)
            ::rmdir(QFile::encodeName(*folder).constData());
    }
    ExtractedFiles(const ExtractedFiles &) = delete;
    ExtractedFiles &operator=(const ExtractedFiles &) = delete;

    // Opens a new file at the relative path for writing, making its folders; -1 with errno set
    // when the file is there already. Never follows a symbolic link.
    int create(const QString &relative)
    {
        // Repeated here because the path need not be an entry name: for files kept aside it is
        // built from conflictFileName.
        if (const std::optional<QString> problem = backupPathProblem(relative))
            refuse(QStringLiteral("The backup holds an entry named \"%1\", whose name %2.")
                       .arg(relative, *problem));
        QString path = m_root;
        const QStringList names = relative.split(QLatin1Char('/'));
        // Walks over all parts but the last: for "photos/x.jpg" it makes only "photos". A folder
        // that is there already, usually from an earlier file, is accepted.
        for (qsizetype i = 0; i + 1 < names.size(); ++i) {
            path += QLatin1Char('/') + names[i];
            const QByteArray native = QFile::encodeName(path);
            if (::mkdir(native.constData(), 0777) == 0) {
                m_folders.append(path);
                continue;
            }
            struct stat info = {};
            // lstat looks at the name itself, so a symbolic link to a folder is refused like a
            // plain file. Since EEXIST would read oddly in the message, it becomes ENOTDIR.
            if (errno != EEXIST || ::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                refuse(QStringLiteral("Could not create the folder %1: %2")
                           .arg(QDir::toNativeSeparators(path),
                                systemMessage(errno == EEXIST ? ENOTDIR : errno)));
        }
        path += QLatin1Char('/') + names.last();
        // O_EXCL makes the call fail when the name exists, even as a dangling link, so nothing is
        // overwritten and the destructor cannot delete a file that was there before. The caller
        // owns the descriptor.
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            m_files.append(path);
        return fd;
    }

    // Brings every new file and name to the disk in one step of the file system (one sync per
    // file would cost a journal commit each), and keeps everything.
    void finish()
    {
        const int fd = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) {
            // Saved first, since close() may change errno.
            const int error = errno;
            if (fd >= 0)
                ::close(fd);
            refuse(QStringLiteral("Could not write %1: %2")
                       .arg(QDir::toNativeSeparators(m_root), systemMessage(error)));
        }
        ::close(fd);
        // Set only after the sync has succeeded; if it fails, the exception leaves m_done false
        // and the destructor removes everything again.
        m_done = true;
    }

    QString pathOf(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }

private:
    QString m_root;
    QStringList m_files;
    QStringList m_folders;
    bool m_done = false;
};

void writeAll(int fd, const char *data, qsizetype length, const QString &path)
{
    // write() may take only part of the data: if it takes 100 KB of 256 KB, the next pass offers
    // the remaining 156 KB. A call interrupted by a signal is repeated.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            refuse(QStringLiteral("Could not write %1: %2")
                       .arg(QDir::toNativeSeparators(path), systemMessage(errno)));
        }
        data += n;
        length -= n;
    }
}

} // namespace

BackupSummary verifyBackup(const QString &archivePath, const QString &format)
{
    const ArchiveReader archive(archivePath);
    const CheckedArchive checked = checkStructure(archive, format);
    return verifyEntries(archivePath, checked);
}

BackupSummary extractBackup(const QString &archivePath, const QString &emptyFolder, const QString &format)
{
    const QFileInfo folderInfo(emptyFolder);
    // isDir() follows links, so a symbolic link to a folder has to be refused separately.
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        refuse(QStringLiteral("%1 is no folder.").arg(QDir::toNativeSeparators(emptyFolder)));
    // Hidden and system entries count as well, so a folder that merely looks empty is refused.
    if (!QDir(emptyFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        refuse(QStringLiteral("A backup is unpacked only into an empty folder; %1 is not empty.")
                   .arg(QDir::toNativeSeparators(emptyFolder)));

    const ArchiveReader archive(archivePath);
    const CheckedArchive checked = checkStructure(archive, format);
    // Everything is checked before the first file is written.
    BackupSummary summary = verifyEntries(archivePath, checked);
    const QSet<QString> keptAside(summary.keptAside.cbegin(), summary.keptAside.cend());

    // Declared before the first write, so that any exception from here on removes the unpacked
    // files. The absolute path keeps later steps independent of the working directory.
    ExtractedFiles extracted(QDir(emptyFolder).absolutePath());
    QByteArray chunk(chunkSize, Qt::Uninitialized);
    // Returns false only when the file could not be created, with the reason in errno for the
    // loops below. Later problems, such as a full disk or a wrong checksum, are thrown.
    const auto extractOne = [&](qsizetype i, const QString &relative) {
        const BackupFile &file = checked.manifest.files[i];
        const int fd = extracted.create(relative);
        if (fd < 0)
            return false;
        FileDescriptor out(fd);
        const QString path = extracted.pathOf(relative);
        archive.stream(
            checked.indexes[i], file,
            [&](const char *data, qsizetype length) { writeAll(fd, data, length, path); }, nullptr, nullptr,
            chunk);
        // Checked because some file systems report a failed write only on closing.
        if (out.close() != 0)
            refuse(QStringLiteral("Could not write %1: %2")
                       .arg(QDir::toNativeSeparators(path), systemMessage(errno)));
        return true;
    };
    // The files in their places first, then those kept aside under names still free in "conflicts".
    for (qsizetype i = 0; i < checked.manifest.files.size(); ++i) {
        const QString &relative = checked.manifest.files[i].path;
        if (keptAside.contains(relative))
            continue;
        // A name already taken is an error here, as the folder was empty and the archive's names
        // are unique.
        if (!extractOne(i, relative))
            refuse(QStringLiteral("Could not write %1: %2")
                       .arg(QDir::toNativeSeparators(extracted.pathOf(relative)), systemMessage(errno)));
    }
    for (qsizetype i = 0; i < checked.manifest.files.size(); ++i) {
        const QString &relative = checked.manifest.files[i].path;
        if (!keptAside.contains(relative))
            continue;
        // Only the file name is kept: "photos/x.jpg" becomes "x.jpg" before conflictFileName makes
        // a name from it and the attempt number.
        const QString name = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
        for (int attempt = 1;; ++attempt) {
            if (extractOne(i, conflictsFolder + QLatin1Char('/') + conflictFileName(name, attempt)))
                break;
            // Only a taken name leads to another attempt; other errors would come back each time.
            // The bound ends the search after 1001 names.
            if (errno != EEXIST || attempt > 1000)
                refuse(QStringLiteral("Could not write %1: %2")
                           .arg(QDir::toNativeSeparators(extracted.pathOf(conflictsFolder)),
                                systemMessage(errno)));
        }
    }
    // Must stay the last step that can fail: once it has run, the files are no longer removed on
    // an exception.
    extracted.finish();
    return summary;
}
