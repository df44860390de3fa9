// One inspection carried as a file between two data folders: sent from one state, taken in by
// another byte for byte; a clash of ids answered by "Replace" or "Keep both"; a photo id taken
// by other bytes; and files refused before anything changes.

#include "state_fixture.h"

#include "backup/backup_manifest.h"
#include "backup/inspection_file.h"
#include "backup/sha256_hasher.h"
#include "core/ids.h"
#include "state/inspection_transfer.h"
#include "store/io_storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace statefixture;

namespace {

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in for a photo: what a JPEG starts with, then the text.
QByteArray jpeg(const QByteArray &text)
{
    // The explicit length takes exactly the four marker bytes. The text after them makes one
    // photo's bytes differ from another's: jpeg("first") is 4 + 5 = 9 bytes.
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + text;
}

// Every file under the folder with its bytes.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // The keys are paths relative to the folder and the map keeps them sorted, so two trees
    // compare equal whatever order the disk lists them in. A folder that does not exist gives an
    // empty map.
    QMap<QString, QByteArray> files;
    // Hidden and system files are listed too, so a leftover temporary file shows up in a
    // comparison. Only files count: an empty subfolder leaves no trace in the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readWhole(path));
    }
    return files;
}

// A data folder on disk with its loaded state.
struct Folder
{
    // The order of these members matters. The storage takes its paths from the directory, the
    // repository works on the storage and the state on the repository; destruction runs the other
    // way, so the directory is removed last.
    QTemporaryDir dir;
    IoStorage storage {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("cache"))};
    Repository repository {storage};
    AppState state {repository};

    // Loading here lets a test use the templates and inspections as soon as the folder is
    // constructed.
    Folder() { loadWithFakePicker(state); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    // The storage's name for a key is relative to the data folder and, for a photo, includes its
    // subfolder. The bare name that goes into an archive comes from keyFileName instead.
    QString file(const QString &key) const { return data() + QLatin1Char('/') + storage.fileNameOf(key); }
};

// A new inspection in the folder with a photo on its first answer and one on a finding.
std::shared_ptr<Inspection> inspectionWithPhotos(Folder &folder)
{
    const std::shared_ptr<Template> tmpl = folder.state.templates().first();
    auto inspection = await(folder.state.startInspection(tmpl, {}));
    // The photos are stored first because the store gives out their ids, which the record then
    // names.
    const QString first = await(folder.repository.savePhoto(jpeg("first")));
    const QString second = await(folder.repository.savePhoto(jpeg("second")));
    // Tests tell the two photos apart by place: allPhotoIds().first() is this one on the answer,
    // findings.first().photoIds.first() the one on the finding.
    inspection->answerFor(inspection->tmpl.sections.first().topics.first().id).photoIds = {first};
    Finding finding;
    finding.id = newId();
    finding.photoIds = {second};
    inspection->findings.append(finding);
    // Saved straight through the repository, so the record is on disk with both photos before a
    // test reads its bytes or sends it.
    await(folder.repository.saveInspection(*inspection));
    return inspection;
}

// Gives the path back so that the call can stand inside the one that reads the file. Sending to
// the same path again replaces the earlier file.
QString sendTo(Folder &folder, const std::shared_ptr<Inspection> &inspection, const QString &path)
{
    await(sendInspectionFile(&folder.state, inspection, path));
    return path;
}

// A zip of the entries in order, "manifest.json" first with the files that follow.
void writeArchive(const QString &path, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    // Truncating starts from an empty archive even if the path already holds one, so no older
    // entry can remain.
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(zip);
    for (const auto &[name, bytes] : entries) {
        // With 0 as the last argument libzip neither copies nor frees the buffer. The bytes are
        // read only when the archive is closed, so the caller's list has to outlive that call.
        zip_source_t *source = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        QVERIFY(zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // Closing is what writes the archive to disk, so errors in reading the buffers or writing the
    // file appear here.
    QCOMPARE(zip_close(zip), 0);
}

// Sizes and checksums are worked out from the bytes passed in, not from an archive. A test makes a
// damaged file by passing other bytes here than it puts into the zip.
QByteArray manifestOf(const QString &format, int version, const QList<std::pair<QString, QByteArray>> &files)
{
    BackupManifest manifest;
    manifest.formatName = format;
    manifest.formatVersion = version;
    manifest.programVersion = QStringLiteral("1.0.0");
    // A fixed time keeps the manifest independent of the clock.
    manifest.createdAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    for (const auto &[name, bytes] : files)
        manifest.files.append({name, bytes.size(), Sha256Hasher::hexOf(bytes)});
    return manifest.toJson();
}

} // namespace

// Qt Test runs each private slot whose name does not end in _data, once for every row where such a
// partner exists. The class has no fields and every test makes its own folders, so the order of
// the tests does not matter.
class TestInspectionTransfer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripIntoAnotherFolder();
    void sameIdAsksReplaceOrKeepBoth_data();
    void sameIdAsksReplaceOrKeepBoth();
    void photoIdWithOtherBytesIsRenamed();
    void refusedFilesChangeNothing_data();
    void refusedFilesChangeNothing();
    void fileThatIsNoPhotoIsKeptAside_data();
    void fileThatIsNoPhotoIsKeptAside();
    void photoChangedWhileWrittenLeavesNoFile();
};

void TestInspectionTransfer::roundTripIntoAnotherFolder()
{
    Folder from;
    Folder to;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    const QString path = sendTo(from, sent, from.dir.filePath(inspectionFileName(*sent)));
    QVERIFY(QFile::exists(path));

    // Reading needs only the path. Nothing enters the receiving folder until the contents are
    // passed to addReceivedInspection, which leaves room to ask about a clash in between.
    const InspectionFileContents received = await(readInspectionFileAsync(path));
    QCOMPARE(received.inspection, *sent);
    QVERIFY(!receivedInspectionClashes(to.state, received));
    // With no clash, "keep both" gives no new id: the inspection keeps the one it was sent with,
    // as the next check shows.
    const ReceivedInspection added
        = await(addReceivedInspection(&to.state, received, ReceivedInspectionChoice::keepBoth));
    QVERIFY(!added.replaced && !added.newId);
    QCOMPARE(added.photosAdded, 2);
    QCOMPARE(added.message(),
             QStringLiteral("Added the inspection of %1 with 2 photos.").arg(sent->tmpl.name));

    // Listed, and on disk byte for byte as in the folder it came from.
    QCOMPARE(to.state.inspections().size(), 1);
    QCOMPARE(to.state.inspections().first()->id(), sent->id);
    // This compares the record held by the state; the checks below go to the files, which could
    // differ from it.
    QCOMPARE(*to.state.inspections().first()->record(), *sent);
    const QString key = Repository::inspectionKey(sent->id);
    // Comparing bytes is stricter than comparing parsed records: a different layout of the same
    // content would fail here.
    QCOMPARE(readWhole(to.file(key)), readWhole(from.file(key)));
    for (const QString &id : sent->allPhotoIds())
        QCOMPARE(readWhole(to.file(Repository::photoKey(id))),
                 readWhole(from.file(Repository::photoKey(id))));
}

void TestInspectionTransfer::sameIdAsksReplaceOrKeepBoth_data()
{
    QTest::addColumn<ReceivedInspectionChoice>("choice");
    QTest::newRow("replace") << ReceivedInspectionChoice::replace;
    QTest::newRow("keep both") << ReceivedInspectionChoice::keepBoth;
}

void TestInspectionTransfer::sameIdAsksReplaceOrKeepBoth()
{
    QFETCH(ReceivedInspectionChoice, choice);
    Folder from;
    Folder to;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    const QString path = from.dir.filePath(QStringLiteral("sent.hullmark"));
    // The first transfer puts the inspection and its photos into the receiving folder. Only the
    // second one below meets an id that is already there.
    await(addReceivedInspection(&to.state, await(readInspectionFileAsync(sendTo(from, sent, path))), choice));
    const QString key = Repository::inspectionKey(sent->id);
    // The record as first received. After "Replace" these bytes must turn up in the conflicts
    // folder, after "Keep both" they must still be in place.
    const QByteArray before = readWhole(to.file(key));
    // Open in the receiving folder, as a user would have it.
    const std::shared_ptr<Inspection> held = await(to.state.openInspection(to.state.inspections().first()));

    // Sent again after more work.
    sent->completed = true;
    // Saved before it is sent, because the "Replace" branch compares the received file with the
    // sender's record on disk, which has to hold the completed flag too.
    await(from.repository.saveInspection(*sent));
    sendTo(from, sent, path);
    const InspectionFileContents again = await(readInspectionFileAsync(path));
    QVERIFY(receivedInspectionClashes(to.state, again));
    const ReceivedInspection added = await(addReceivedInspection(&to.state, again, choice));
    QCOMPARE(added.photosAdded, 0); // the same bytes under the same ids
    // The folder need not exist: an empty map then stands for no conflicts.
    const QMap<QString, QByteArray> conflicts = treeOf(to.data() + QStringLiteral("/conflicts"));

    // "Replace" keeps a single inspection under the old id. The pointer opened earlier must remain
    // the record in use and take on the new content, or an open view would go on showing, and
    // could save, the old one.
    if (choice == ReceivedInspectionChoice::replace) {
        QVERIFY(added.replaced);
        QCOMPARE(to.state.inspections().size(), 1);
        QCOMPARE(readWhole(to.file(key)), readWhole(from.file(key)));
        // The open record shows what arrived; the one it replaced is kept.
        QCOMPARE(held.get(), to.state.inspections().first()->record().get());
        QVERIFY(held->completed);
        QCOMPARE(conflicts.size(), 1);
        // The result names the kept file relative to the conflicts folder, so it can be compared
        // with the tree's key directly.
        QCOMPARE(conflicts.firstKey(), added.keptAs);
        QCOMPARE(conflicts.first(), before);
    } else {
        // "Keep both" gives the arriving inspection the new id. The stored one, its file and its
        // open record stay as they were, and since nothing was replaced nothing is kept aside.
        QVERIFY(added.newId);
        QCOMPARE(to.state.inspections().size(), 2);
        QVERIFY(added.inspection->id != sent->id);
        QVERIFY(added.inspection->completed);
        QCOMPARE(added.inspection->findings, sent->findings); // ids within it may stay
        QCOMPARE(readWhole(to.file(key)), before);
        QVERIFY(!held->completed);
        QVERIFY(conflicts.isEmpty());
        // The file is parsed rather than compared with the sender's bytes, because the new id
        // makes the two differ.
        QCOMPARE(Repository::inspectionFromBytes(
                     readWhole(to.file(Repository::inspectionKey(added.inspection->id)))),
                 *added.inspection);
    }
}

void TestInspectionTransfer::photoIdWithOtherBytesIsRenamed()
{
    Folder from;
    Folder to;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    const QString taken = sent->findings.first().photoIds.first();
    const QString kept = sent->allPhotoIds().first();
    // Written under the photo's key directly, so the receiving folder holds that id with other
    // bytes before the transfer begins.
    await(to.storage.writeBytes(Repository::photoKey(taken), jpeg("another photo")));
    await(to.storage.writeBytes(Repository::photoKey(kept), jpeg("first"))); // the same bytes

    const ReceivedInspection added = await(addReceivedInspection(
        &to.state,
        await(readInspectionFileAsync(sendTo(from, sent, from.dir.filePath(QStringLiteral("x.hullmark"))))),
        ReceivedInspectionChoice::keepBoth));
    // Of the two photos sent, the one already stored with equal bytes is not counted. The other
    // comes in under a new id and counts both as added and as renamed.
    QCOMPARE(added.photosAdded, 1);
    QCOMPARE(added.photosRenamed, 1);
    // A taken photo id changes only that photo's id; the inspection keeps its own.
    QVERIFY(!added.newId);
    const QString renamed = added.inspection->findings.first().photoIds.first();
    QVERIFY(renamed != taken);
    QCOMPARE(added.inspection->allPhotoIds().first(), kept);
    // The photo stored earlier is not overwritten: its id still leads to its own bytes, and the
    // arriving bytes are found under the new id.
    QCOMPARE(readWhole(to.file(Repository::photoKey(taken))), jpeg("another photo"));
    QCOMPARE(readWhole(to.file(Repository::photoKey(renamed))), jpeg("second"));
    // The record on disk must name the new photo id as well. It is compared with the added
    // inspection, since the sent one still names the old id.
    QCOMPARE(Repository::inspectionFromBytes(readWhole(to.file(Repository::inspectionKey(sent->id)))),
             *added.inspection);
}

void TestInspectionTransfer::refusedFilesChangeNothing_data()
{
    // The kind tells the test how to spoil the file; the message is a part of the error's text
    // that must appear.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << "not a zip"
                               << "is no Hullmark inspection file: it is no zip archive";
    QTest::newRow("newer version") << "newer version"
                                   << "made by a newer version of Hullmark";
    QTest::newRow("path with ..") << "dot dot"
                                  << "goes outside the folder with \"..\"";
    // A backup has the same kind of manifest, so only the format name in it sets the two apart.
    QTest::newRow("a backup") << "backup"
                              << "no Hullmark inspection file: its manifest names the format";
    QTest::newRow("checksum") << "checksum"
                              << "is damaged: its checksum does not match";
    QTest::newRow("no inspection") << "no record"
                                   << "holds no inspection";
    QTest::newRow("record does not read") << "unreadable"
                                          << "holds no readable inspection";
}

void TestInspectionTransfer::refusedFilesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Folder from;
    Folder to;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    // Inside the archive the record lies at the top under its bare file name, while photos lie
    // under "photos/".
    const QString record = keyFileName(Repository::inspectionKey(sent->id));
    const QByteArray recordBytes = readWhole(from.file(Repository::inspectionKey(sent->id)));
    QList<std::pair<QString, QByteArray>> files {{record, recordBytes}};
    QString format = inspectionFileFormat;
    int version = BackupManifest::currentFormatVersion;
    // Each kind departs from a good file in one respect. The checksum kind overwrites a single
    // byte, so the length still agrees with the manifest and only the checksum can tell.
    if (kind == QLatin1String("newer version"))
        version += 1;
    else if (kind == QLatin1String("dot dot"))
        files.append({QStringLiteral("photos/../../evil.jpg"), jpeg("x")});
    else if (kind == QLatin1String("backup"))
        format = BackupManifest::format;
    else if (kind == QLatin1String("checksum"))
        files[0].second[files[0].second.size() - 2] = ' ';
    else if (kind == QLatin1String("no record"))
        files = {{QStringLiteral("photos/photo__a.jpg"), jpeg("a")}};
    else if (kind == QLatin1String("unreadable"))
        files[0].second = "{\"id\": 7}";

    // A name with the reader's own words in it stays as it is in the message.
    const QString path = from.dir.filePath(QStringLiteral("crew backup.hullmark"));
    // What the manifest declares. It follows the spoiled entries, so their checksums agree and the
    // refusal must come from the check the row is about; only the checksum kind declares the
    // original record.
    QList<std::pair<QString, QByteArray>> declaredFiles = files;
    if (kind == QLatin1String("checksum"))
        declaredFiles[0].second = recordBytes;
    QList<std::pair<QString, QByteArray>> entries {
        {BackupManifest::entryName, manifestOf(format, version, declaredFiles)}};
    entries.append(files);
    // The bare record is written in place of an archive, and the entries built above go unused.
    if (kind == QLatin1String("not a zip")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(recordBytes);
    } else {
        writeArchive(path, entries);
    }

    // Taken after the state has loaded, so that only changes made by the read would show in the
    // comparison at the end.
    const QMap<QString, QByteArray> before = treeOf(to.data());
    // QFAIL leaves the test at once, so the checks after the catch run only when the file was
    // refused. An exception of another type is not caught here.
    try {
        await(readInspectionFileAsync(path));
        QFAIL("the file was taken");
    } catch (const StoreError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        // The reader's own words, without the file's name and the quoted names.
        QString words = error.message();
        // The name contains "backup" itself and a quoted format name may too, so both are cut out
        // before the word is looked for. What remains must not call the user's file a backup.
        words.remove(QStringLiteral("crew backup.hullmark"));
        words.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
        QVERIFY2(!words.contains(QStringLiteral("backup")), qPrintable(error.message()));
        if (kind == QLatin1String("not a zip"))
            QVERIFY2(error.message().startsWith(QStringLiteral("crew backup.hullmark ")),
                     qPrintable(error.message()));
    }
    QCOMPARE(treeOf(to.data()), before);
    // Followed from the sender's data folder, "photos/../../evil.jpg" would climb out of photos
    // and then out of data, and end here.
    QVERIFY(!QFile::exists(from.dir.filePath(QStringLiteral("evil.jpg"))));
}

void TestInspectionTransfer::fileThatIsNoPhotoIsKeptAside_data()
{
    // Whether the receiving folder already stores a photo under the odd file's id.
    QTest::addColumn<bool>("nameTaken");
    QTest::newRow("its name free") << false;
    QTest::newRow("its name a stored photo's") << true;
}

// A photo entry that is no JPEG: the inspection comes in with its other photos, the odd file
// goes into the conflicts folder, never among the photos, and the message names it.
void TestInspectionTransfer::fileThatIsNoPhotoIsKeptAside()
{
    QFETCH(bool, nameTaken);
    Folder from;
    Folder to;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    const QString record = keyFileName(Repository::inspectionKey(sent->id));
    const QString good = sent->allPhotoIds().first();
    const QString odd = sent->findings.first().photoIds.first();
    const QString oddName = keyFileName(Repository::photoKey(odd));
    const QByteArray oddBytes = "<html>no photo</html>";
    // The archive is put together by hand with HTML in place of the finding's photo. The manifest
    // is made from these same bytes, so size and checksum agree and only the content shows that
    // the entry is no JPEG.
    const QList<std::pair<QString, QByteArray>> files {
        {record, readWhole(from.file(Repository::inspectionKey(sent->id)))},
        {QStringLiteral("photos/") + keyFileName(Repository::photoKey(good)), jpeg("first")},
        {QStringLiteral("photos/") + oddName, oddBytes}};
    QList<std::pair<QString, QByteArray>> entries {
        {BackupManifest::entryName,
         manifestOf(inspectionFileFormat, BackupManifest::currentFormatVersion, files)}};
    entries.append(files);
    const QString path = from.dir.filePath(QStringLiteral("odd.hullmark"));
    writeArchive(path, entries);
    if (nameTaken)
        await(to.storage.writeBytes(Repository::photoKey(odd), jpeg("stored")));

    const InspectionFileContents received = await(readInspectionFileAsync(path));
    // The reader already sorts the entries: one photo, and one file kept aside under its bare name
    // without "photos/".
    QCOMPARE(received.photos.size(), 1);
    QCOMPARE(received.photos.first().id, good);
    QCOMPARE(received.keptAside, (QList<InspectionFileKeptAside> {{oddName, oddBytes}}));
    const ReceivedInspection added
        = await(addReceivedInspection(&to.state, received, ReceivedInspectionChoice::keepBoth));
    QCOMPARE(to.state.inspections().size(), 1);
    QCOMPARE(added.photosAdded, 1);
    QCOMPARE(added.keptAside.size(), 1);
    const QString keptAs = added.keptAside.first();
    // With the name free the file keeps it; with a stored photo of that name it must get another.
    // One comparison checks both rows.
    QCOMPARE(keptAs == oddName, !nameTaken);
    QVERIFY2(added.message().endsWith(
                 QStringLiteral(" 1 file that is no photo was kept aside in the conflicts folder: %1.")
                     .arg(keptAs)),
             qPrintable(added.message()));

    QCOMPARE(treeOf(to.data() + QStringLiteral("/conflicts")),
             (QMap<QString, QByteArray> {{keptAs, oddBytes}}));
    // The expected photos folder in full: the good photo and, in the second row, the one stored
    // before, with its bytes unchanged.
    QMap<QString, QByteArray> photos {{keyFileName(Repository::photoKey(good)), jpeg("first")}};
    if (nameTaken)
        photos.insert(oddName, jpeg("stored"));
    QCOMPARE(treeOf(to.data() + QStringLiteral("/photos")), photos);
}

// The photos are read from the store as the file takes them: one that changed since its
// checksum went into the manifest fails the write, which leaves the file it would replace whole
// and nothing else behind.
void TestInspectionTransfer::photoChangedWhileWrittenLeavesNoFile()
{
    Folder from;
    const std::shared_ptr<Inspection> sent = inspectionWithPhotos(from);
    const QByteArray record = readWhole(from.file(Repository::inspectionKey(sent->id)));
    // A directory used for nothing else, so its tree shows exactly what the writer leaves behind.
    QTemporaryDir out;
    const QString destination = out.filePath(QStringLiteral("sent.hullmark"));
    {
        // The inner block closes this file before the writer comes to replace it.
        QFile old(destination);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the file sent before");
    }
    QHash<QString, int> reads;
    // The first read of the finding's photo gives the bytes the manifest's checksum is made from;
    // from its second read on it gives "edited", which no longer matches. The other photo gives
    // the same bytes however often it is read.
    const InspectionFilePhotoReader readPhoto = [&](const QString &id) -> std::optional<QByteArray> {
        const int read = ++reads[id];
        return id == sent->findings.first().photoIds.first() && read > 1 ? jpeg("edited") : jpeg(id.toUtf8());
    };
    try {
        writeInspectionFile(destination, record, inspectionFilePhotoIds(*sent), readPhoto);
        QFAIL("the file was written");
    } catch (const StoreError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("changed while the inspection file was written")),
                 qPrintable(error.message()));
    }
    // Comparing the whole directory also rules out a half-written or temporary file beside the old
    // one.
    QCOMPARE(treeOf(out.path()),
             (QMap<QString, QByteArray> {{QStringLiteral("sent.hullmark"), "the file sent before"}}));

    // Unchanged, the same photos make a file that reads back as sent.
    reads.clear();
    const InspectionFilePhotoReader steady
        = [](const QString &id) -> std::optional<QByteArray> { return jpeg(id.toUtf8()); };
    // The destination still holds the earlier text, so this also shows that a good write replaces
    // an existing file.
    writeInspectionFile(destination, record, inspectionFilePhotoIds(*sent), steady);
    const InspectionFileContents back = readInspectionFile(destination);
    QCOMPARE(back.record, record);
    QCOMPARE(back.photos.size(), 2);
    for (const InspectionFilePhoto &photo : back.photos)
        QCOMPARE(photo.bytes, jpeg(photo.id.toUtf8()));
}

// Runs on QCoreApplication, without a display. The moc include has to follow because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestInspectionTransfer)
#include "test_inspection_transfer.moc"
