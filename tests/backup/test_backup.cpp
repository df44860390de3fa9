// Backups: written from a real data folder, verified, unpacked byte for byte; cancelled and
// failing backups leave no file; hostile archives are refused before anything is written.

#include "backup/backup_layout.h"
#include "backup/backup_reader.h"
#include "backup/backup_writer.h"
#include "backup/crc32.h"
#include "backup/sha256_hardware.h"
#include "backup/sha256_hasher.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "store/sample_fleet.h"
#include "store/seed_data.h"
#include "store/store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <zip.h>

namespace {

// Blocks until the future is finished. A QFuture<void> has no result to return, so the branch is
// dropped at compile time for it.
template<typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// A file that cannot be read gives empty bytes, just as an empty file does. The round trip
// therefore compares the lists of files before it compares contents.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY or QCOMPARE in a helper returns from the helper only: the failure is recorded,
// but the calling test runs on.
void writeWhole(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file and folder under the folder, as relative paths, sorted.
QStringList treeOf(const QString &folder)
{
    QStringList paths;
    // Hidden and system entries are included, so temporary files and dangling links count as
    // leftovers too.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator gives no fixed order, and the callers compare these lists as a whole.
    paths.sort();
    return paths;
}

// Bytes that begin as a JPEG file does, different for each seed.
QByteArray jpegBytes(int seed, qsizetype size = 3000)
{
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    // The first four bytes stay as the JPEG start. The rest follows from place and seed: at i = 4,
    // seed 0 gives 28 and seed 1 gives 41. As 251 is prime, the pattern repeats every 251 bytes.
    for (qsizetype i = 4; i < size; ++i)
        bytes.append(char((i * 7 + seed * 13) % 251));
    return bytes;
}

// A data folder filled through the store: a template, two inspections (one naming a photo),
// the fleet, settings files, three photos, a file kept in "conflicts", and what a backup leaves
// out: a record that does not read, a transient file and a deleted item.
struct DataFolder
{
    // The members below depend on this order: root is made from dir, and the storage from both.
    // The cache lies beside root, so it is not part of the folder that is backed up.
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("hullmark"));
    std::unique_ptr<IoStorage> storage
        = std::make_unique<IoStorage>(root, dir.filePath(QStringLiteral("cache")));
    std::unique_ptr<Repository> repository;
    QStringList photoIds;

    DataFolder()
    {
        await(storage->init());
        repository = std::make_unique<Repository>(*storage);
        Template tmpl = buildSampleTemplate();
        await(repository->saveTemplate(tmpl));
        // photoIds[i] names the photo made from jpegBytes(i); the tests use this to know what a
        // photo must contain.
        for (int i = 0; i < 3; ++i)
            photoIds.append(await(repository->savePhoto(jpegBytes(i))));
        for (int i = 0; i < 2; ++i) {
            Inspection inspection;
            inspection.id = newId();
            inspection.templateId = tmpl.id;
            inspection.tmpl = tmpl;
            await(repository->saveInspection(inspection));
        }
        await(repository->saveFleet(buildSampleFleet()));
        await(storage->writeString(QStringLiteral("seed_version"), QStringLiteral("3")));
        await(storage->writeString(QStringLiteral("admin_hidden"), QStringLiteral("false")));
        const QString copy = QStringLiteral("inspection/%1 - Copy.json").arg(newId());
        await(storage->writeBytes(copy, Repository::inspectionBytes(Inspection())));
        // Moves the copy into "conflicts", from where the backup is expected to take it along.
        await(repository->setAsideCopy(copy));
        // Valid JSON but no inspection, as its id is a number. The slash in the key becomes "__"
        // in the file name, so the backup reports it as inspection__broken.json.
        await(storage->writeString(QStringLiteral("inspection/broken.json"), QStringLiteral("{\"id\": 5}")));
        await(storage->writeString(QStringLiteral("fleet.json.tmp"), QStringLiteral("half a write")));
        const QString deleted = QStringLiteral("template/%1.json").arg(newId());
        await(storage->writeString(deleted, QStringLiteral("{}")));
        // The item has to be written first, so that there is something to move to the deleted
        // ones.
        await(storage->moveToDeleted({deleted}, QDateTime::currentDateTimeUtc()));
        // The tests read and back up the folder directly, past the storage, so its pending work
        // has to be on disk by now.
        storage->waitForIdle();
    }
    ~DataFolder()
    {
        // The repository works on the storage and so goes first; both are gone before the
        // temporary folder is removed.
        repository.reset();
        storage.reset();
    }
};

QStringList entryNames(const QString &archive)
{
    QStringList names;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return names;
    // Names come in the order of the archive's directory, which lets the round trip check that the
    // manifest comes first.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)));
    // Closes the archive without writing anything back, unlike zip_close().
    zip_discard(zip);
    return names;
}

zip_int32_t compressionOf(const QString &archive, const QString &name)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    zip_stat_t stat;
    const bool found = zip && zip_stat(zip, name.toUtf8().constData(), 0, &stat) == 0;
    if (zip)
        zip_discard(zip);
    // -1 is neither ZIP_CM_STORE nor ZIP_CM_DEFLATE, so a missing archive or entry fails the
    // caller's comparison.
    return found ? zip_int32_t(stat.comp_method) : -1;
}

// One entry of an archive made by hand; the manifest lists it as it is unless told otherwise.
struct Entry
{
    Entry(QByteArray entryName, QByteArray entryBytes, bool isListed = true, bool isLink = false)
        : name(std::move(entryName))
        , bytes(std::move(entryBytes))
        , listed(isListed)
        , symbolicLink(isLink)
    { }

    QByteArray name;
    QByteArray bytes;
    bool listed = true;
    qint64 declaredSize = -1; // -1: its size
    QByteArray declaredBytes; // empty: the checksum of its bytes
    bool symbolicLink = false;
    // Stored bytes appear in the archive as they are, which is what lets a test find and change
    // them with patch().
    bool stored = false; // else deflated
};

// A template record, a photo and a settings file: an archive of them passes.
QList<Entry> plainEntries()
{
    Template tmpl = buildSampleTemplate();
    // A fixed id, so that the record agrees with its file name template__t1.json.
    tmpl.id = QStringLiteral("t1");
    // The tests rely on this order: entries[1] is the photo and entries.last() the settings file
    // of one byte.
    return {{"template__t1.json", writeJsonCompact(tmpl.toJson())},
            {"photos/photo__p1.jpg", jpegBytes(1)},
            {"seed_version", "3"}};
}

// Writes the archive: the manifest (stored, so that its text can be changed in place) first
// unless told otherwise, then the entries.
QByteArray buildArchive(const QString &path, const QList<Entry> &entries,
                        const std::function<void(QByteArray &manifest)> &editManifest = {},
                        bool manifestFirst = true)
{
    BackupManifest manifest;
    manifest.programVersion = QStringLiteral("0.1");
    manifest.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 30), QTimeZone::utc());
    for (const Entry &entry : entries) {
        // An unlisted entry is still added to the archive below; only the manifest keeps silent
        // about it.
        if (entry.listed)
            manifest.files.append(
                {QString::fromUtf8(entry.name),
                 entry.declaredSize >= 0 ? entry.declaredSize : entry.bytes.size(),
                 Sha256Hasher::hexOf(entry.declaredBytes.isEmpty() ? entry.bytes : entry.declaredBytes)});
    }
    QByteArray manifestBytes = manifest.toJson();
    // The edit works on the finished text, so a test can also make a manifest that toJson() would
    // not give, even one that is no JSON.
    if (editManifest)
        editManifest(manifestBytes);
    // ZIP_EXCL makes zip_open() fail on a file that exists, so an earlier archive has to go first.
    QFile::remove(path);
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!zip)
        return {};
    const auto add = [zip](const QByteArray &name, const QByteArray &bytes) {
        // The last argument 0 leaves the bytes with the caller, and libzip reads them only in
        // zip_close(). The manifest bytes and the entries must therefore stay alive and unchanged
        // until then.
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            qWarning("could not add %s: %s", name.constData(), zip_strerror(zip));
        return index;
    };
    if (manifestFirst) {
        add("manifest.json", manifestBytes);
        // Index 0 is the manifest, as it was the first entry added to a new archive.
        zip_set_file_compression(zip, 0, ZIP_CM_STORE, 0);
    }
    for (const Entry &entry : entries) {
        const zip_int64_t index = add(entry.name, entry.bytes);
        if (entry.stored && index >= 0)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // For Unix entries the upper 16 bits of the external attributes hold the file mode:
        // S_IFLNK | 0777 is 0xA1FF, which gives 0xA1FF0000. The entry's bytes are then the target
        // of the link.
        if (entry.symbolicLink && index >= 0)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777u) << 16);
    }
    if (!manifestFirst)
        add("manifest.json", manifestBytes);
    // The archive is written only here. If that fails, the handle still belongs to the caller and
    // has to be discarded.
    if (zip_close(zip) != 0) {
        qWarning("could not write the archive: %s", zip_strerror(zip));
        zip_discard(zip);
        return {};
    }
    return readWhole(path);
}

// Replaces each occurrence of a text in the archive's bytes by one of the same length.
void patch(const QString &path, const QByteArray &from, const QByteArray &to)
{
    // A different length would shift what follows, and the offsets in the zip directory would no
    // longer fit.
    QCOMPARE(from.size(), to.size());
    QByteArray bytes = readWhole(path);
    // Without the text nothing would be changed, and the test would be trying an ordinary archive.
    QVERIFY(bytes.contains(from));
    bytes.replace(from, to);
    writeWhole(path, bytes);
}

// Sets the size that the central directory declares for every entry after the first.
void declareSizes(const QString &path, quint32 size)
{
    QByteArray bytes = readWhole(path);
    // The end record of the central directory is looked for from the back, because it closes the
    // archive and its signature could also turn up by chance in earlier data.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    QVERIFY(end > 0);
    // Zip numbers are little-endian: the bytes 34 12 give 0x1234. The cast to quint8 keeps bytes
    // from 0x80 up from being extended with their sign.
    const auto u16
        = [&bytes](qsizetype at) { return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    // Offset 16 of the end record holds the place where the central directory starts.
    qsizetype at = qsizetype(u32(end + 16));
    // Walks the directory header by header and stops at the first place without a header
    // signature, which is normally the end record.
    for (int entry = 0; bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4); ++entry) {
        // Entry 0 is the manifest. Its size is left alone, so that the refusal comes from the
        // sizes of the other entries.
        if (entry > 0) {
            // The unpacked size stands at offset 24, lowest byte first: 0xF0000000 is written as
            // 00 00 00 F0. The local headers in front of the data keep the true sizes.
            for (int b = 0; b < 4; ++b)
                bytes[at + 24 + b] = char((size >> (8 * b)) & 0xFF);
        }
        // A directory header has 46 fixed bytes, followed by name, extra field and comment, whose
        // lengths stand at offsets 28, 30 and 32.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    writeWhole(path, bytes);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip();
    void leavesNoFile_data();
    void leavesNoFile();
    void refusesHostileArchives_data();
    void refusesHostileArchives();
    void keepsAsideAPhotoThatIsNoJpeg();
    void removesWhatAFailedUnpackingWrote();
    void crcContinuesOverPieces();
    void sha256GivesKnownDigests_data();
    void sha256GivesKnownDigests();
    void sha256HardwareMatchesLibsodium_data();
    void sha256HardwareMatchesLibsodium();
};

void TestBackup::roundTrip()
{
    DataFolder data;
    QTemporaryDir out;
    const QString archive = out.filePath(QStringLiteral("backup.zip"));
    QList<qsizetype> steps;
    BackupOptions options;
    options.progress = [&steps](qsizetype done, qsizetype total) {
        steps.append(done);
        QVERIFY(done <= total);
    };
    const BackupResult result = writeBackup(data.root, archive, options);
    QVERIFY(!result.cancelled);
    // Only the unreadable record is reported. The transient file and the deleted item are not
    // candidates for a backup, so they are passed over without a word.
    QCOMPARE(result.leftOut.size(), 1);
    QCOMPARE(result.leftOut[0].path, QStringLiteral("inspection__broken.json"));
    QVERIFY2(result.leftOut[0].reason.contains(QStringLiteral("no readable record")),
             qPrintable(result.leftOut[0].reason));
    // Each file counts once for its checksum and once for the writing, and the one left out counts
    // in both rounds: with 12 files backed up the last step is 2 * (12 + 1) = 26.
    QCOMPARE(steps.last(), 2 * (result.manifest.files.size() + 1));

    // The manifest first; photos stored as they are, everything else deflated.
    QStringList expected = backupFilesOf(data.root);
    // backupFilesOf() goes by the files present and still lists the broken record; it is the
    // reading that leaves it out.
    expected.removeOne(QStringLiteral("inspection__broken.json"));
    QCOMPARE(entryNames(archive), QStringList {BackupManifest::entryName} + expected);
    QVERIFY(!expected.contains(QStringLiteral("fleet.json.tmp")));
    QVERIFY(std::none_of(expected.cbegin(), expected.cend(),
                         [](const QString &path) { return path.startsWith(QLatin1String("deleted")); }));
    // The name of the file set aside is read from the disk. If the folder were empty, value(0)
    // would give an empty name and the bare "conflicts/" would not be found.
    QVERIFY(
        expected.contains(QStringLiteral("conflicts/")
                          + QDir(data.root + QStringLiteral("/conflicts")).entryList(QDir::Files).value(0)));
    // JPEG data is already compressed, so deflating it would cost time and gain next to nothing.
    QCOMPARE(compressionOf(archive, QStringLiteral("photos/photo__%1.jpg").arg(data.photoIds[0])),
             ZIP_CM_STORE);
    QCOMPARE(compressionOf(archive, QStringLiteral("fleet.json")), ZIP_CM_DEFLATE);

    const BackupSummary summary = verifyBackup(archive);
    QCOMPARE(summary.templates, 1);
    QCOMPARE(summary.inspections, 2);
    QCOMPARE(summary.photos, 3);
    QVERIFY(summary.hasFleet);
    QCOMPARE(summary.vessels, buildSampleFleet().size());
    QVERIFY(summary.keptAside.isEmpty());
    QCOMPARE(summary.files, result.manifest.files);
    QCOMPARE(summary.createdAt, result.manifest.createdAt);

    // Unpacked: every file byte for byte, and nothing else.
    QTemporaryDir target;
    extractBackup(archive, target.path());
    QCOMPARE(backupFilesOf(target.path()), expected);
    // treeOf() counts folders as well, while the expected list holds files only.
    QCOMPARE(treeOf(target.path()).size(), expected.size() + 2); // with "conflicts" and "photos"
    for (const QString &path : std::as_const(expected))
        QVERIFY2(readWhole(target.filePath(path)) == readWhole(data.root + QLatin1Char('/') + path),
                 qPrintable(path));

    // And the store reads it.
    IoStorage restored(target.path(), target.filePath(QStringLiteral(".cache")));
    // Done after the tree was compared, because this store has its cache folder inside the target.
    await(restored.init());
    Repository repository(restored);
    // The broken record was left out and the copy lies in "conflicts", so only the two inspections
    // saved properly are loaded.
    QCOMPARE(await(repository.loadInspections()).size(), 2);
    QCOMPARE(await(repository.loadPhoto(data.photoIds[2])), std::optional<QByteArray>(jpegBytes(2)));
}

void TestBackup::leavesNoFile_data()
{
    QTest::addColumn<QString>("destination"); // inside the output folder, or "{data}/..."
    QTest::addColumn<int>("cancelAt"); // the step after which the backup is cancelled; -1: never
    // How a photo changes between the two reads: "grows", "in place" (the same size), or not.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message"); // empty: cancelled

    // The data folder has 12 files to back up (and one left out): steps 1 to 13 take checksums.
    QTest::addRow("cancelled while checksums are taken") << "backup.zip" << 3 << QString() << QString();
    // Step 15 is the second one after the 13 checksum steps, so part of the archive is already
    // under way when the backup stops.
    QTest::addRow("cancelled while the archive is written") << "backup.zip" << 15 << QString() << QString();
    QTest::addRow("a photo grows after its checksum") << "backup.zip" << -1 << "grows"
                                                      << "changed while the backup was written";
    QTest::addRow("a photo changes in place after its checksum") << "backup.zip" << -1 << "in place"
                                                                 << "changed while the backup was written";
    QTest::addRow("destination folder missing")
        << "missing/backup.zip" << -1 << QString() << "Could not write";
    QTest::addRow("destination inside the data folder")
        << "{data}/backup.zip" << -1 << QString() << "cannot be written inside the data folder";
}

void TestBackup::leavesNoFile()
{
    QFETCH(QString, destination);
    QFETCH(int, cancelAt);
    QFETCH(QString, change);
    QFETCH(QString, message);

    DataFolder data;
    QTemporaryDir out;
    // "{data}" is six characters long, so mid(6) keeps the rest: "{data}/backup.zip" becomes root
    // + "/backup.zip".
    const QString path = destination.startsWith(QLatin1String("{data}")) ? data.root + destination.mid(6)
                                                                         : out.filePath(destination);
    // An earlier backup under the same name stays whole.
    const QString earlier = out.filePath(QStringLiteral("backup.zip"));
    writeWhole(earlier, "an earlier backup");
    // Taken after the earlier backup was written, so that file is part of what must be found
    // again.
    const QStringList outBefore = treeOf(out.path());
    const QStringList dataBefore = treeOf(data.root);
    // Counts the broken record too and is thus 13, the number of the last checksum step.
    const qsizetype files = backupFilesOf(data.root).size();

    qsizetype done = 0;
    BackupOptions options;
    options.progress = [&](qsizetype step, qsizetype) {
        done = step;
        // At this step every checksum is taken and the writing is still to come, so the photo
        // changes exactly between the two reads.
        if (!change.isEmpty() && step == files) {
            QFile photo(data.root + QStringLiteral("/photos/photo__%1.jpg").arg(data.photoIds[1]));
            if (change == QLatin1String("grows")) {
                QVERIFY(photo.open(QIODevice::Append));
            } else {
                // Opened for reading and writing, so that the file is not truncated. Only the last
                // byte is replaced: in jpegBytes(1) it is 173, and "x" is 120, so the content
                // differs at the same size.
                QVERIFY(photo.open(QIODevice::ReadWrite));
                QVERIFY(photo.seek(photo.size() - 1));
            }
            photo.write("x");
        }
    };
    // Turns true once the progress has reported step cancelAt, and stays true, since the steps go
    // up.
    options.cancelled = [&] { return cancelAt >= 0 && done >= cancelAt; };
    // Each row ends in one of two ways: a result marked as cancelled when no message is expected,
    // or a StoreError holding the expected message.
    try {
        const BackupResult result = writeBackup(data.root, path, options);
        QVERIFY2(message.isEmpty(), "the backup did not fail");
        QVERIFY(result.cancelled);
        // The first read runs on several threads: another file may finish after the answer.
        QVERIFY(done >= cancelAt && done < 2 * files);
    } catch (const StoreError &error) {
        QVERIFY2(!message.isEmpty() && error.message().contains(message), qPrintable(error.message()));
    }
    // Neither a partial archive nor a temporary file may remain beside the earlier backup, and a
    // missing destination folder must not have been created.
    QCOMPARE(treeOf(out.path()), outBefore);
    QCOMPARE(readWhole(earlier), QByteArray("an earlier backup"));
    // Compares names only, so the photo changed by the test itself does not matter, while an
    // archive written into the data folder would.
    QCOMPARE(treeOf(data.root), dataBefore);
}

void TestBackup::refusesHostileArchives_data()
{
    QTest::addColumn<QString>("kind");
    // A part of the error's text. It names the entry or the limit, so an archive refused for some
    // other reason fails the row.
    QTest::addColumn<QString>("message");

    QTest::addRow("dot dot") << "dotdot"
                             << "\"../evil.json\", whose name goes outside the folder";
    QTest::addRow("absolute path") << "absolute"
                                   << "\"/tmp/hullmark-evil.json\", whose name is an absolute path";
    QTest::addRow("drive letter") << "drive"
                                  << "\"C:/evil.json\", whose name starts with a drive letter";
    QTest::addRow("backslash") << "backslash"
                               << "\"photos\\evil.jpg\", whose name holds a backslash";
    QTest::addRow("folder entry") << "folder"
                                  << "folder entry \"photos/\"";
    QTest::addRow("symbolic link") << "link"
                                   << "\"photos/photo__p2.jpg\" as a symbolic link";
    QTest::addRow("same name twice") << "twice"
                                     << "\"dupl-1.json\" twice";
    QTest::addRow("file and folder of one name") << "clash"
                                                 << "\"photos\" both as a file and as a folder";
    QTest::addRow("entry not in the manifest") << "unlisted"
                                               << "\"extra.json\", which its manifest does not list";
    QTest::addRow("manifest lists a missing file")
        << "missing"
        << "lists \"photos/photo__gone.jpg\", which the backup does not hold";
    QTest::addRow("declared size differs")
        << "size"
        << "\"seed_version\" in the backup is 1 bytes, but its manifest declares 2 bytes";
    QTest::addRow("checksum mismatch") << "checksum"
                                       << "\"photos/photo__p1.jpg\" in the backup is damaged";
    // Entries stored as they are, as a backup stores its photos.
    QTest::addRow("declared size differs, stored")
        << "size stored"
        << "\"seed_version\" in the backup is 1 bytes, but its manifest declares 2 bytes";
    QTest::addRow("checksum mismatch, stored") << "checksum stored"
                                               << "\"photos/photo__p1.jpg\" in the backup is damaged";
    QTest::addRow("bytes changed, stored") << "changed stored"
                                           << "\"photos/photo__p1.jpg\" from the backup, which is damaged";
    QTest::addRow("past 8 GB") << "huge"
                               << "more than the 8 GB";
    QTest::addRow("past 200 times its size") << "ratio"
                                             << "more than 200 times its own size";
    QTest::addRow("cut short") << "truncated"
                               << "no zip archive, or it was cut short";
    QTest::addRow("no zip") << "nozip"
                            << "no zip archive, or it was cut short";
    QTest::addRow("unknown format") << "format"
                                    << "names the format \"other-backup\"";
    QTest::addRow("newer format version") << "version"
                                          << "newer version of Hullmark (backup format version 2)";
    QTest::addRow("manifest not first") << "late"
                                        << "no manifest.json at its start";
    QTest::addRow("unreadable record") << "record"
                                       << "\"inspection__i1.json\" holds no readable inspection";
    QTest::addRow("manifest no JSON") << "badjson"
                                      << "manifest is no valid JSON";
}

void TestBackup::refusesHostileArchives()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.zip"));
    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    QList<Entry> entries = plainEntries();
    // " stored" is seven characters long: "size stored" becomes "size" and runs through the same
    // branch with its entries stored instead of deflated.
    if (kind.endsWith(QLatin1String(" stored"))) {
        kind.chop(7);
        for (Entry &entry : entries)
            entry.stored = true;
    }
    // Works on a copy, so entries itself stays as it is.
    const auto with = [&entries](Entry entry) {
        QList<Entry> all = entries;
        all.append(std::move(entry));
        return all;
    };
    if (kind == QLatin1String("dotdot")) {
        buildArchive(archive, with({"../evil.json", "{}"}));
    } else if (kind == QLatin1String("absolute")) {
        buildArchive(archive, with({"/tmp/hullmark-evil.json", "{}"}));
    } else if (kind == QLatin1String("drive")) {
        buildArchive(archive, with({"C:/evil.json", "{}"}));
    } else if (kind == QLatin1String("backslash")) {
        buildArchive(archive, with({"photos\\evil.jpg", jpegBytes(2)}));
    } else if (kind == QLatin1String("folder")) {
        buildArchive(archive, with({"photos/", ""}));
    } else if (kind == QLatin1String("link")) {
        buildArchive(archive, with(Entry("photos/photo__p2.jpg", "/etc/passwd", true, true)));
    } else if (kind == QLatin1String("twice")) {
        // libzip refuses to add a name twice, so the second entry gets another name of the same
        // length and is renamed in the finished bytes. The manifest is stored, so the name changes
        // there as well.
        entries.append(Entry("dupl-1.json", "{}"));
        buildArchive(archive, with({"dupl-2.json", "[]"}));
        patch(archive, "dupl-2.json", "dupl-1.json");
    } else if (kind == QLatin1String("clash")) {
        // plainEntries() already has a file inside "photos", so the name would have to be a file
        // and a folder at once.
        buildArchive(archive, with(Entry("photos", "a file")));
    } else if (kind == QLatin1String("unlisted")) {
        buildArchive(archive, with({"extra.json", "{}", false}));
    } else if (kind == QLatin1String("missing")) {
        buildArchive(archive, entries, [](QByteArray &manifest) {
            // Adds a further file to the end of the list in the manifest's text, with a size and a
            // well-formed checksum, so that only the entry itself is lacking.
            manifest.replace("]}",
                             ",{\"path\":\"photos/photo__gone.jpg\",\"size\":3,\"sha256\":\""
                                 + Sha256Hasher::hexOf("abc") + "\"}]}");
        });
    } else if (kind == QLatin1String("size")) {
        // The last entry is seed_version, whose content "3" is one byte long.
        entries.last().declaredSize = 2;
        buildArchive(archive, entries);
    } else if (kind == QLatin1String("checksum")) {
        // Both photos have 3000 bytes, so the declared size still fits and only the checksum can
        // tell them apart.
        entries[1].declaredBytes = jpegBytes(9);
        buildArchive(archive, entries);
    } else if (kind == QLatin1String("changed")) {
        // Bytes of the photo changed inside the archive; its sizes and CRC-32 stay as they were.
        buildArchive(archive, entries);
        // These bytes stand in the archive as they are only because the photo is stored. Since the
        // pattern repeats every 251 bytes, the piece occurs 11 times in the photo, and patch()
        // reverses each of them.
        const QByteArray piece = entries[1].bytes.mid(1000, 16);
        QByteArray other = piece;
        std::reverse(other.begin(), other.end());
        patch(archive, piece, other);
    } else if (kind == QLatin1String("huge")) {
        // With these there are six entries after the manifest, each then declaring 0xF0000000
        // bytes (3.75 GiB), 22.5 GiB together. The archive itself stays small, so the refusal has
        // to come from the declared sizes.
        for (int i = 0; i < 3; ++i)
            entries.append(Entry(QByteArray("big-") + QByteArray::number(i), "x"));
        buildArchive(archive, entries);
        declareSizes(archive, 0xF0000000u);
    } else if (kind == QLatin1String("ratio")) {
        // A run of one repeated byte deflates at close to 1000 to 1, well past the limit of 200,
        // while 4 MiB stays far below the limit on the total size.
        buildArchive(archive, with({"zeros.json", QByteArray(4 * 1024 * 1024, ' ')}));
    } else if (kind == QLatin1String("truncated")) {
        // The central directory stands at the end of a zip file, so the first half has none.
        const QByteArray whole = buildArchive(archive, entries);
        writeWhole(archive, whole.left(whole.size() / 2));
    } else if (kind == QLatin1String("nozip")) {
        writeWhole(archive, "manifest.json: this is no archive at all");
    } else if (kind == QLatin1String("format")) {
        buildArchive(archive, entries,
                     [](QByteArray &manifest) { manifest.replace("hullmark-backup", "other-backup"); });
    } else if (kind == QLatin1String("version")) {
        buildArchive(archive, entries, [](QByteArray &manifest) {
            manifest.replace("\"formatVersion\":1", "\"formatVersion\":2");
        });
    } else if (kind == QLatin1String("late")) {
        buildArchive(archive, entries, {}, false);
    } else if (kind == QLatin1String("record")) {
        buildArchive(archive, with({"inspection__i1.json", "{\"id\": 5}"}));
    } else if (kind == QLatin1String("badjson")) {
        buildArchive(archive, entries, [](QByteArray &manifest) { manifest.chop(1); });
    }
    // buildArchive() may give up without a file, and a kind without a branch writes none. Either
    // way the reader would fail for the wrong reason.
    QVERIFY(QFileInfo::exists(archive));
    const QStringList before = treeOf(dir.path());

    // Checking and unpacking have to refuse the archive with the same message; unpacking must not
    // rely on an earlier check by the caller.
    for (const bool extracting : {false, true}) {
        try {
            if (extracting)
                extractBackup(archive, target);
            else
                verifyBackup(archive);
            QFAIL("the archive was taken");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
    // The target was empty before, so this also shows that the entries in front of the bad one
    // were not unpacked.
    QCOMPARE(treeOf(dir.path()), before);
    // This path lies outside the temporary folder, where the comparison of the trees would not
    // notice it.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/hullmark-evil.json")));
}

void TestBackup::keepsAsideAPhotoThatIsNoJpeg()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.zip"));
    QList<Entry> entries = plainEntries();
    // The signature of a PNG file under a name ending in .jpg. The length is given explicitly: 8
    // bytes of signature and 20 of text.
    const QByteArray png("\x89PNG\r\n\x1a\n not a photo of ours", 28);
    entries.append(Entry("photos/photo__p2.jpg", png));
    buildArchive(archive, entries);

    const BackupSummary summary = verifyBackup(archive);
    QCOMPARE(summary.photos, 1);
    // The file does not make the backup invalid: it is reported and does not count as a photo.
    QCOMPARE(summary.keptAside, QStringList {QStringLiteral("photos/photo__p2.jpg")});
    QCOMPARE(summary.templates, 1);

    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    extractBackup(archive, target);
    // The file keeps its name but goes to "conflicts" instead of "photos"; the other entries land
    // in their usual places.
    QCOMPARE(treeOf(target),
             QStringLiteral("conflicts conflicts/photo__p2.jpg photos photos/photo__p1.jpg seed_version "
                            "template__t1.json")
                 .split(QLatin1Char(' ')));
    QCOMPARE(readWhole(target + QStringLiteral("/conflicts/photo__p2.jpg")), png);

    // Into a folder that is not empty, nothing is unpacked.
    try {
        // The target still holds what the first unpacking wrote.
        extractBackup(archive, target);
        QFAIL("unpacked into a folder that is not empty");
    } catch (const StoreError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("only into an empty folder")),
                 qPrintable(error.message()));
    }
}

void TestBackup::removesWhatAFailedUnpackingWrote()
{
    // A path that passes every check but is longer than the system takes: the files and folders
    // before it are written when it fails.
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.zip"));
    QList<Entry> entries = plainEntries();
    // Each folder name is short, but the whole path has 10 + 5 * 1000 + 6 = 5016 characters, more
    // than the 4096 that Linux takes for a path.
    entries.append(Entry(QByteArray("conflicts/") + QByteArray("deep/").repeated(1000) + "x.json", "{}"));
    buildArchive(archive, entries);
    // The check has to accept all four files; otherwise the unpacking would stop before it wrote
    // anything.
    QCOMPARE(verifyBackup(archive).files.size(), 4);

    const QString target = dir.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkpath(target));
    try {
        extractBackup(archive, target);
        QFAIL("the path was taken");
    } catch (const StoreError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("File name too long")), qPrintable(error.message()));
    }
    // The folders made on the way have to go as well, since treeOf() lists them too.
    QCOMPARE(treeOf(target), QStringList());
}

void TestBackup::crcContinuesOverPieces()
{
    // The check value of the zip format's CRC-32, in one piece and in two.
    const QByteArray digits("123456789");
    QCOMPARE(crc32Update(0, digits.constData(), digits.size()), 0xCBF43926u);
    // The result for "1234" is the start value for "56789", which is how a file read in pieces
    // gets its checksum.
    QCOMPARE(crc32Update(crc32Update(0, digits.constData(), 4), digits.constData() + 4, 5), 0xCBF43926u);
}

void TestBackup::sha256GivesKnownDigests_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");

    // FIPS 180-4's examples: one block, and 448 bits whose padding takes a second block.
    QTest::addRow("empty") << QByteArray()
                           << QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    QTest::addRow("abc") << QByteArray("abc")
                         << QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Padding adds at least one byte and an eight-byte length. 55 bytes still fit one block of 64,
    // but these 56 need 65 and so take two.
    QTest::addRow("448 bits") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                              << QByteArray(
                                     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

void TestBackup::sha256GivesKnownDigests()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);

    QCOMPARE(Sha256Hasher::hexOf(message), digest);
    // Byte by byte, and again from the same hasher once it gave its digest.
    Sha256Hasher hasher;
    // The second round fails if hexDigest() does not leave the hasher ready for a new message.
    for (int round = 0; round < 2; ++round) {
        for (const char byte : std::as_const(message))
            hasher.add(&byte, 1);
        QCOMPARE(hasher.hexDigest(), digest);
    }
}

void TestBackup::sha256HardwareMatchesLibsodium_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QList<qsizetype>>("pieces"); // repeated until the bytes end; none: all at once

    // 1 and 63 fill a block together, 64 is a whole one, and 4097 leaves one byte over. The sizes
    // add up to 4225, or 66 blocks and a byte, so the next round starts inside a block.
    const QList<qsizetype> uneven {1, 63, 64, 4097};
    // The lengths lie around the block limits: 55 and 56, like 119 and 120, are the last that fits
    // its padding and the first that needs another block. The largest runs over many blocks and
    // ends in a partial one.
    for (const qsizetype length : {0, 1, 55, 56, 63, 64, 65, 119, 120, 1000, 1024 * 1024 + 7}) {
        QTest::addRow("%lld at once", qlonglong(length)) << length << QList<qsizetype>();
        QTest::addRow("%lld in pieces", qlonglong(length)) << length << uneven;
    }
}

void TestBackup::sha256HardwareMatchesLibsodium()
{
    QFETCH(qsizetype, length);
    QFETCH(QList<qsizetype>, pieces);
    // Without the extensions the hasher uses libsodium itself, and the comparison would prove
    // nothing.
    if (!sha256_hardware::available())
        QSKIP("This processor has no SHA extensions: libsodium hashes.");

    QByteArray bytes(length, Qt::Uninitialized);
    // Without i / 251 the bytes would repeat every 256, that is every four blocks, and a mix-up
    // between such blocks could go unnoticed.
    for (qsizetype i = 0; i < length; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    unsigned char expected[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(expected, reinterpret_cast<const unsigned char *>(bytes.constData()),
                       static_cast<unsigned long long>(bytes.size()));

    Sha256Hasher hasher;
    // For length 0 the loop does not run, so the digest is asked of a hasher that was given
    // nothing.
    for (qsizetype at = 0, piece = 0; at < length; ++piece) {
        // The last piece is cut to what is left: 65 bytes in uneven pieces are added as 1, 63 and
        // 1.
        const qsizetype n = pieces.isEmpty() ? length : qMin(pieces[piece % pieces.size()], length - at);
        hasher.add(bytes.constData() + at, n);
        at += n;
    }
    QCOMPARE(hasher.hexDigest(),
             QByteArray(reinterpret_cast<const char *>(expected), sizeof expected).toHex());
}

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
