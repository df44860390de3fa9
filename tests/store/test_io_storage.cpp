/*
 * Exercises a store that keeps keyed texts and bytes as files in one data folder, with photos and
 * caches in folders of their own. A test requests an operation, waits for its future with await,
 * then looks at the disk itself through filesBelow and readWhole rather than trusting the store's
 * answer alone. Failures are made with a fault hook that picks a step of the atomic write, changes
 * by other programs with writeOutside. A store refuses work before init, so tests that build an
 * IoStorage themselves call it first, except where that refusal is the point.
 */
#include "store/io_storage.h"
#include "store/store_error.h"
#include "store_test_util.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTest>

using Step = AtomicWriteStep;
// Lets the enum travel through QVariant, which the step column of the failed write table and its
// QFETCH rely on.
Q_DECLARE_METATYPE(AtomicWriteStep)

namespace {

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system entries are included so that a stray dot file shows up too. Folders are
    // not listed: an empty photos folder leaves the result empty, so a test that cares about a
    // folder has to check for it separately.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order; sorting makes two listings comparable with QCOMPARE.
    files.sort();
    return files;
}

} // namespace

// Qt Test runs the private slots in the order declared here and first calls the slot with the
// _data suffix to fill the rows of the test it belongs to. What can carry over from one test to
// the next is process state, here the environment and the test mode of QStandardPaths.
class TestIoStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysMapToFiles_data();
    void keysMapToFiles();
    void readOfMissingKeyIsNone();
    void writeReplacesAndLeavesNoTemp();
    void operationsRunInRequestOrder();
    void removeDeletesAndMissingIsNoError();
    void listKeysFiltersAndSorts();
    void listKeysSkipsLeftoverTemp();
    void hostileKeysStayInsideTheStore_data();
    void hostileKeysStayInsideTheStore();
    void keysThatNameNoFile_data();
    void keysThatNameNoFile();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void failedFolderSyncIsReported();
    void initRulesAndLocation();
    void defaultStoreLivesInDocuments();
    void cachesLiveOutsideTheDataFolder();
    void stampsSurviveACopyOfTheFolder();
    void writeKeepsAnotherProgramsVersion_data();
    void writeKeepsAnotherProgramsVersion();
    void keptVersionOutlivesAFailedWrite();
    void peekTellsOurVersionFromAnother();
};

// A slash in a key becomes two underscores, so template/1b9d.json is the flat file
// template__1b9d.json. Keys under photo/ get the same kind of name inside the photos folder. These
// names are the format on disk: if the mapping changes, folders written before no longer answer to
// their keys.
void TestIoStorage::keysMapToFiles_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::newRow("template") << "template/1b9d.json"
                              << "template__1b9d.json";
    QTest::newRow("inspection") << "inspection/77.json"
                                << "inspection__77.json";
    QTest::newRow("fleet") << "fleet.json"
                           << "fleet.json";
    QTest::newRow("photo") << "photo/ab.jpg"
                           << "photos/photo__ab.jpg";
    QTest::newRow("seed version") << "seed_version"
                                  << "seed_version";
    QTest::newRow("admin pin") << "admin_pin"
                               << "admin_pin";
    // Photo keys are told by the prefix including its slash. Matching on the bare word would send
    // photograph/x to the photos folder.
    QTest::newRow("photo-like prefix stays in the root") << "photograph/x"
                                                         << "photograph__x";
}

void TestIoStorage::keysMapToFiles()
{
    QFETCH(QString, key);
    QFETCH(QString, file);
    TempStore store;
    await(store.storage->writeString(key, QStringLiteral("content")));
    // The listing is compared whole, so the write must leave exactly the expected file and nothing
    // beside it.
    QCOMPARE(filesBelow(store.root()), QStringList {file});
    QCOMPARE(readWhole(store.file(file)), QByteArray("content"));
}

// A missing file is an ordinary answer, nullopt, for texts and bytes alike; no StoreError is
// raised for it.
void TestIoStorage::readOfMissingKeyIsNone()
{
    TempStore store;
    QCOMPARE(await(store.storage->readString(QStringLiteral("template/none.json"))), std::nullopt);
    QCOMPARE(await(store.storage->readBytes(QStringLiteral("photo/none.jpg"))), std::nullopt);
    // An empty file is a text, not none.
    await(store.storage->writeString(QStringLiteral("admin_hidden"), QString()));
    // QString treats null and empty as equal, so what counts here is that the optional holds a
    // value at all.
    QCOMPARE(await(store.storage->readString(QStringLiteral("admin_hidden"))),
             std::optional<QString>(QString()));
}

void TestIoStorage::writeReplacesAndLeavesNoTemp()
{
    TempStore store;
    const QString key = QStringLiteral("template/t.json");
    const QString text = QStringLiteral("{\"name\":\"Überprüfung ⚓\"}");
    await(store.storage->writeString(key, QStringLiteral("old content that is longer")));
    await(store.storage->writeString(key, text));
    QCOMPARE(await(store.storage->readString(key)), std::optional<QString>(text));
    // The file holds the bare UTF-8 text without a header or byte order mark. The two umlauts take
    // two bytes each and the anchor three, so 24 characters become 28 bytes.
    QCOMPARE(readWhole(store.file(QStringLiteral("template__t.json"))), text.toUtf8());
    QCOMPARE(filesBelow(store.root()), QStringList {QStringLiteral("template__t.json")});

    // The length is given because the data starts with a NUL, where the constructor would
    // otherwise stop. The bytes are not valid UTF-8 and end in CR LF, so any detour through text
    // or line end conversion would change them.
    const QByteArray binary("\x00\xff\xd8 bytes\r\n", 11);
    await(store.storage->writeBytes(QStringLiteral("photo/p.jpg"), binary));
    QCOMPARE(await(store.storage->readBytes(QStringLiteral("photo/p.jpg"))),
             std::optional<QByteArray>(binary));
}

// Callers may queue operations without waiting in between; the store has to carry them out in the
// order requested.
void TestIoStorage::operationsRunInRequestOrder()
{
    TempStore store;
    const QString key = QStringLiteral("inspection/i.json");
    QList<QFuture<void>> writes;
    // None of the 50 futures is awaited here. The values run from 0 to 49, so a read that keeps
    // its place in the queue returns 49, and a smaller number would mean it had overtaken a write.
    for (int i = 0; i < 50; ++i)
        writes.append(store.storage->writeString(key, QString::number(i)));
    // Requested before any write finished: it still sees the last of them.
    QFuture<std::optional<QString>> read = store.storage->readString(key);
    // Queued behind the first read and ahead of the second, so the same key must give 49 before it
    // and none after it.
    QFuture<void> removal = store.storage->remove(key);
    QFuture<std::optional<QString>> readAfterRemoval = store.storage->readString(key);
    QCOMPARE(await(read), std::optional<QString>(QStringLiteral("49")));
    await(removal);
    QCOMPARE(await(readAfterRemoval), std::nullopt);
    // isFinished does not wait. It holds here because the last read has been answered, and the
    // writes were requested before it.
    for (const QFuture<void> &write : writes)
        QVERIFY(write.isFinished());
}

void TestIoStorage::removeDeletesAndMissingIsNoError()
{
    TempStore store;
    await(store.storage->writeString(QStringLiteral("fleet.json"), QStringLiteral("[]")));
    await(store.storage->remove(QStringLiteral("fleet.json")));
    QVERIFY(!QFile::exists(store.file(QStringLiteral("fleet.json"))));
    // The file is already gone, so this removal finds nothing and must still finish without a
    // StoreError. The same goes for a photo that was never written.
    await(store.storage->remove(QStringLiteral("fleet.json")));
    await(store.storage->remove(QStringLiteral("photo/never.jpg")));
}

// Listing turns file names back into keys, keeps those with the given prefix and sorts them.
void TestIoStorage::listKeysFiltersAndSorts()
{
    TempStore store;
    for (const char *key : {"template/b.json", "template/B.json", "template/a.json", "inspection/x.json",
                            "fleet.json", "photo/p.jpg"})
        await(store.storage->writeString(QString::fromLatin1(key), QStringLiteral("{}")));
    QDir(store.root()).mkdir(QStringLiteral("template__folder.json")); // a folder is no key
    // Placed in the folder by hand rather than through a key. Each double underscore is read back
    // as a slash, so this name is listed as template/with/underscores.json.
    writeWhole(store.file(QStringLiteral("template__with__underscores.json")), "{}");

    // The order is by character code, not by language rules: B (0x42) comes before a (0x61), which
    // comes before b (0x62).
    QCOMPARE(
        await(store.storage->listKeys(QStringLiteral("template/"))),
        (QStringList {QStringLiteral("template/B.json"), QStringLiteral("template/a.json"),
                      QStringLiteral("template/b.json"), QStringLiteral("template/with/underscores.json")}));
    QCOMPARE(await(store.storage->listKeys(QStringLiteral("photo/"))),
             QStringList {QStringLiteral("photo/p.jpg")});
    // The root's whole listing: the photos folder is not among the keys.
    const QStringList all = await(store.storage->listKeys(QString()));
    QVERIFY(all.contains(QStringLiteral("fleet.json")));
    QVERIFY(!all.contains(QStringLiteral("photos")));
    QVERIFY(!all.contains(QStringLiteral("photo/p.jpg")));

    // With the photos folder gone, a listing of photos must be empty and not an error.
    QVERIFY(QDir(store.root() + QStringLiteral("/photos")).removeRecursively());
    QCOMPARE(await(store.storage->listKeys(QStringLiteral("photo/"))), QStringList());
}

void TestIoStorage::listKeysSkipsLeftoverTemp()
{
    TempStore store;
    const QString key = QStringLiteral("template/t.json");
    await(store.storage->writeString(key, QStringLiteral("whole")));
    // What an interrupted write leaves behind is no key of its own (nor is a sync tool's).
    writeWhole(store.file(QStringLiteral("template__t.json.tmp")), "{\"half");
    QCOMPARE(await(store.storage->listKeys(QStringLiteral("template/"))), QStringList {key});
    // Listing leaves the temp file out of the result but must not delete it: a read-only request
    // changes nothing on disk.
    QVERIFY(QFileInfo::exists(store.file(QStringLiteral("template__t.json.tmp"))));
    QCOMPARE(await(store.storage->readString(key)), std::optional<QString>(QStringLiteral("whole")));
    // The next write of the key reuses the temp file and leaves none.
    await(store.storage->writeString(key, QStringLiteral("new")));
    QCOMPARE(await(store.storage->listKeys(QStringLiteral("template/"))), QStringList {key});
}

// Ids can end up inside keys, so these rows put path syntax where an id would stand. By the slash
// rule a/../../b would become the single name a__..__..__b, which climbs nowhere. The test accepts
// either such a flat file or a refusal.
void TestIoStorage::hostileKeysStayInsideTheStore_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("template id ../../x") << "template/../../x.json";
    QTest::newRow("photo id ../../x") << "photo/../../x.jpg";
    QTest::newRow("a/../../b") << "a/../../b";
    QTest::newRow("inspection id a/../../b") << "inspection/a/../../b.json";
    QTest::newRow("absolute path") << "/etc/passwd";
    QTest::newRow("photo of ..") << "photo/..";
    // A backslash is not touched by the slash rule and separates folders on Windows. The store
    // refuses these keys, so the rows end in the catch branch below.
    QTest::newRow("backslashes") << "..\\x";
    QTest::newRow("photo with backslashes") << "photo/..\\..\\x.jpg";
}

// Whatever a key holds, the store touches nothing outside its own two folders.
void TestIoStorage::hostileKeysStayInsideTheStore()
{
    QFETCH(QString, key);
    TempStore store;
    const QString outside = store.dir.path();
    // Files lying where some of the rows point, such as ../../x.jpg. If a key got out of the
    // store, its write would overwrite one of them or its removal delete it.
    writeWhole(outside + QStringLiteral("/x"), "outside");
    writeWhole(outside + QStringLiteral("/x.jpg"), "outside");
    writeWhole(outside + QStringLiteral("/b"), "outside");
    const QStringList before = filesBelow(outside);

    // A key that is accepted has to work in full: it reads back, is listed under its exact
    // spelling and can be removed again.
    try {
        await(store.storage->writeString(key, QStringLiteral("hostile")));
        QCOMPARE(await(store.storage->readString(key)), std::optional<QString>(QStringLiteral("hostile")));
        // An empty prefix lists the root folder alone, so an accepted photo key is rightly absent
        // and is exempt from this check.
        QVERIFY(await(store.storage->listKeys(QString())).contains(key)
                || key.startsWith(QLatin1String("photo/")));
        await(store.storage->remove(key));
    } catch (const StoreError &) {
        // refused: fine as long as nothing was touched
    }
    // The listing shows files that appeared or vanished but not changed contents, so the planted
    // files are also read back one by one.
    QCOMPARE(filesBelow(outside), before);
    for (const QString &name : {QStringLiteral("x"), QStringLiteral("x.jpg"), QStringLiteral("b")})
        QCOMPARE(readWhole(outside + QLatin1Char('/') + name), QByteArray("outside"));
}

// Keys with no usable file name. Reading one gives none, removing one does nothing, and writing
// one is an error, since otherwise the caller would believe the data was stored.
void TestIoStorage::keysThatNameNoFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("backslash") << "..\\x";
    QTest::newRow("backslash in a template id") << "template/..\\..\\x.json";
    // The NUL is put in through arg. In a C string it would end the name early, and a different
    // file, template__a, would be meant.
    QTest::newRow("NUL") << QStringLiteral("template/a%1b.json").arg(QChar(u'\0'));
    // Mapped like any other key, this would name the folder the photos live in.
    QTest::newRow("the photos folder") << "photos";
    // The name would be photo__ plus 300 letters plus .jpg, 311 characters, where common file
    // systems stop at 255.
    QTest::newRow("too long for a file name")
        << QStringLiteral("photo/%1.jpg").arg(QString(300, QLatin1Char('a')));
}

void TestIoStorage::keysThatNameNoFile()
{
    QFETCH(QString, key);
    TempStore store;
    await(store.storage->writeString(QStringLiteral("fleet.json"), QStringLiteral("[]")));
    const QStringList before = filesBelow(store.dir.path());

    QCOMPARE(await(store.storage->readString(key)), std::nullopt);
    try {
        await(store.storage->writeString(key, QStringLiteral("x")));
        QFAIL("the write was accepted");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(QLatin1String("not a valid name")), qPrintable(e.message()));
    }
    // Must not throw, and must not take a key such as photos or two dots as leave to delete a
    // folder.
    await(store.storage->remove(key));
    QCOMPARE(filesBelow(store.dir.path()), before);
    // The folder is empty at this point and so invisible to filesBelow; it needs its own check.
    QVERIFY(QDir(store.root() + QStringLiteral("/photos")).exists());
}

// One row for each step before the new file is in place. The first three steps work on the temp
// file and their errors name it; the rename error names the real file.
void TestIoStorage::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("message"); // the start of the error, naming the file of the step
    QTest::newRow("create") << Step::createTemp
                            << QStringLiteral("Could not write %1.tmp: Permission denied");
    QTest::newRow("write (disk full half-way)")
        << Step::writeTemp << QStringLiteral("Could not write %1.tmp: No space left on device");
    QTest::newRow("sync") << Step::syncTemp << QStringLiteral("Could not write %1.tmp: Input/output error");
    QTest::newRow("rename") << Step::rename << QStringLiteral("Could not replace %1: Permission denied");
}

// Whichever step fails, the old content must still be whole under its name, the temp file must be
// gone, and the error must reach the caller.
void TestIoStorage::failedWriteKeepsOldFile()
{
    QFETCH(Step, step);
    QFETCH(QString, message);
    TempStore store;
    const QString key = QStringLiteral("inspection/i.json");
    const QString file = store.file(QStringLiteral("inspection__i.json"));
    // Old and new content differ in both letter and length, so a cut or mixed file cannot pass for
    // the old one.
    const QByteArray old(100000, 'o');
    await(store.storage->writeBytes(key, old));

    // The hook is asked at the steps of a write, and returning true makes that step fail. It is
    // installed after the first write, which has to succeed to give the test its old file.
    store.storage->setFaultHook([step](Step s) { return s == step; });
    try {
        await(store.storage->writeBytes(key, QByteArray(200000, 'n')));
        QFAIL("the write was accepted");
    } catch (const StoreError &e) {
        // The whole text is compared, including the system's wording of the error and the path in
        // native form.
        QCOMPARE(e.message(), message.arg(QDir::toNativeSeparators(file)));
    }
    // The hook stays in force until it is replaced. Without this line the write further down would
    // fail as well.
    store.storage->setFaultHook({});

    QCOMPARE(readWhole(file), old);
    QCOMPARE(filesBelow(store.root()), QStringList {QStringLiteral("inspection__i.json")});
    // The store goes on working.
    await(store.storage->writeBytes(key, "after"));
    QCOMPARE(await(store.storage->readBytes(key)), std::optional<QByteArray>("after"));
}

// Syncing the folder comes after the rename, so this failure differs from the earlier ones: the
// new content is already in place. A caller that catches the error must not conclude that the old
// file is still there.
void TestIoStorage::failedFolderSyncIsReported()
{
    TempStore store;
    store.storage->setFaultHook([](Step s) { return s == Step::syncFolder; });
    try {
        await(store.storage->writeString(QStringLiteral("fleet.json"), QStringLiteral("[1]")));
        QFAIL("the failure was not reported");
    } catch (const StoreError &e) {
        QVERIFY2(e.message().contains(QLatin1String("sync")), qPrintable(e.message()));
    }
    // The rename had happened: the file is whole and new.
    QCOMPARE(readWhole(store.file(QStringLiteral("fleet.json"))), QByteArray("[1]"));
}

void TestIoStorage::initRulesAndLocation()
{
    QTemporaryDir dir;
    // Three levels that do not exist yet, so init has to create the whole path and not just the
    // last folder.
    const QString root = dir.filePath(QStringLiteral("deep/er/hullmark"));
    IoStorage storage(root);
    // Before init a request fails with StoreError, even a read that would otherwise be answered
    // with none.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(storage.readString(QStringLiteral("fleet.json"))));
    QVERIFY(!QDir(root).exists()); // nothing touched before init
    await(storage.init());
    QVERIFY(QDir(root + QStringLiteral("/photos")).exists());
    QCOMPARE(storage.describeLocation(), QDir::toNativeSeparators(root));
    // Again after the folder was replaced whole (a restore): the same place, made anew.
    QVERIFY(QDir(root).removeRecursively());
    await(storage.init());
    QVERIFY(QDir(root + QStringLiteral("/photos")).exists());
    QCOMPARE(storage.describeLocation(), QDir::toNativeSeparators(root));
}

// Points HOME at a temporary folder, so that the default store is created there and not among the
// documents of whoever runs the tests.
void TestIoStorage::defaultStoreLivesInDocuments()
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // On Linux the Documents folder can be redirected by user-dirs.dirs in the config folder. With
    // this variable unset, that file is looked for under the temporary HOME, where there is none.
    qunsetenv("XDG_CONFIG_HOME");
    // Asked after the environment was changed and kept in a variable, because the checks at the
    // end run when the old HOME is back.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    {
        std::unique_ptr<Storage> storage = makeStorage();
        await(storage->init());
        await(storage->writeString(QStringLiteral("photo/a.jpg"), QStringLiteral("p")));
        QCOMPARE(storage->describeLocation(),
                 QDir::toNativeSeparators(documents + QStringLiteral("/hullmark")));
    }
    qputenv("HOME", oldHome);
    if (!oldConfig.isEmpty())
        qputenv("XDG_CONFIG_HOME", oldConfig);
    QVERIFY(documents.startsWith(home.path()));
    QVERIFY(QFile::exists(documents + QStringLiteral("/hullmark/photos/photo__a.jpg")));
}

// Cache entries can be computed again, so they are kept away from the data folder, which people
// copy and sync. Keys under cache/ go to the folder given as second argument, or to one below the
// system's cache location.
void TestIoStorage::cachesLiveOutsideTheDataFolder()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("hullmark"));
    QDir().mkpath(root);
    // A cache an older version kept at the folder's top is derived data: dropped at start.
    QFile old(root + QStringLiteral("/cache__inspection_summaries.json"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    IoStorage storage(root, dir.filePath(QStringLiteral("cache")));
    await(storage.init());
    QVERIFY(!old.exists());

    await(storage.writeString(QStringLiteral("cache/inspection_summaries.json"), QStringLiteral("{}")));
    // The photos folder made by init does not count, as filesBelow lists files and not folders.
    QCOMPARE(filesBelow(root), QStringList {});
    QCOMPARE(readWhole(dir.filePath(QStringLiteral("cache/inspection_summaries.json"))), QByteArray("{}"));
    QCOMPARE(await(storage.readString(QStringLiteral("cache/inspection_summaries.json"))),
             std::optional<QString>(QStringLiteral("{}")));

    // By default: in the system's cache location, one folder per data folder.
    QStandardPaths::setTestModeEnabled(true);
    IoStorage first(dir.filePath(QStringLiteral("a")));
    IoStorage second(dir.filePath(QStringLiteral("b")));
    await(first.init());
    await(second.init());
    await(first.writeString(QStringLiteral("cache/c.json"), QStringLiteral("a")));
    await(second.writeString(QStringLiteral("cache/c.json"), QStringLiteral("b")));
    // The second store has written the same key in the meantime. If both shared one cache folder,
    // this would read b.
    QCOMPARE(await(first.readString(QStringLiteral("cache/c.json"))),
             std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(filesBelow(dir.filePath(QStringLiteral("a"))), QStringList {});
    const QString cacheBase = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QVERIFY(!cacheBase.isEmpty());
    QDirIterator cached(cacheBase + QStringLiteral("/stores"), {QStringLiteral("c.json")}, QDir::Files,
                        QDirIterator::Subdirectories);
    // Expects one c.json from each of the two stores. They are deleted while counting because this
    // location outlives the temporary folder, and leftovers would add to the count of the next
    // run.
    int found = 0;
    while (cached.hasNext()) {
        const QString path = cached.next();
        ++found;
        QFile::remove(path);
    }
    QCOMPARE(found, 2);
}

// Stamps let a caller see whether a file changed without reading it. They must not depend on where
// the folder lies, or a restored or synced copy would make every cache stale.
void TestIoStorage::stampsSurviveACopyOfTheFolder()
{
    TempStore store;
    await(store.storage->writeString(QStringLiteral("inspection/a.json"), QStringLiteral("{\"id\": \"a\"}")));
    const QList<Storage::KeyStamp> before
        = await(store.storage->listKeyStamps(QStringLiteral("inspection/")));
    QCOMPARE(before.size(), 1);
    QVERIFY(!before.first().stamp.isEmpty());

    // A copy of the folder (a backup brought back, the other side of a sync) keeps size and
    // time: the same stamps, so the caches stay good.
    QTemporaryDir other;
    const QString copy = other.filePath(QStringLiteral("inspection__a.json"));
    QVERIFY(QFile::copy(store.file(QStringLiteral("inspection__a.json")), copy));
    QFile copied(copy);
    // setFileTime needs an open file. WriteOnly alone would cut the copy to nothing, so it is
    // opened for reading as well.
    QVERIFY(copied.open(QIODevice::ReadWrite));
    // QFile::copy does not promise to keep the modification time, so it is carried over by hand,
    // as a backup tool would do.
    QVERIFY(copied.setFileTime(QFileInfo(store.file(QStringLiteral("inspection__a.json"))).lastModified(),
                               QFileDevice::FileModificationTime));
    copied.close();
    IoStorage elsewhere(other.path(), other.filePath(QStringLiteral("cache")));
    await(elsewhere.init());
    const QList<Storage::KeyStamp> after = await(elsewhere.listKeyStamps(QStringLiteral("inspection/")));
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().stamp, before.first().stamp);

    // A write changes it.
    await(store.storage->writeString(QStringLiteral("inspection/a.json"), QStringLiteral("{\"id\": \"b\"}")));
    QVERIFY(await(store.storage->listKeyStamps(QStringLiteral("inspection/"))).first().stamp
            != before.first().stamp);
}

namespace {

// Another program's write: in place, without renaming, as an editor or a copy tool writes.
void writeOutside(const QString &file, const QByteArray &bytes)
{
    // Opening with Truncate keeps the same file and changes its content. The bytes are flushed and
    // the file closed when this object goes out of scope.
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

} // namespace

// A version is kept when the store has seen the file before and finds a different one there at its
// next write. In the outside column a lone dash deletes the file and empty bytes leave it alone.
void TestIoStorage::writeKeepsAnotherProgramsVersion_data()
{
    QTest::addColumn<QString>("lastSeen"); // how this store last saw the file: "wrote", "read", "never"
    QTest::addColumn<QByteArray>("outside"); // what another program then leaves; empty: deletes it
    QTest::addColumn<bool>("kept");
    // The sizes differ, so a change within the same millisecond still shows.
    QTest::newRow("written here, then changed elsewhere") << "wrote" << QByteArray("their version") << true;
    QTest::newRow("read here, then changed elsewhere") << "read" << QByteArray("their version") << true;
    QTest::newRow("written here, untouched since") << "wrote" << QByteArray() << false;
    QTest::newRow("written here, then deleted elsewhere") << "wrote" << QByteArray("-") << false;
    // The store has no earlier version to compare with, so it cannot notice a change. The file is
    // replaced and no copy is made.
    QTest::newRow("never read here") << "never" << QByteArray("their version") << false;
}

void TestIoStorage::writeKeepsAnotherProgramsVersion()
{
    QFETCH(QString, lastSeen);
    QFETCH(QByteArray, outside);
    QFETCH(bool, kept);
    TempStore store;
    QStringList reported;
    // The handler is told the key and the file name of the copy inside the conflicts folder. Both
    // are joined into one string so that a single comparison covers them and the number of calls.
    store.storage->setConflictHandler(
        [&](const QString &key, const QString &keptAs) { reported.append(key + QLatin1Char('>') + keptAs); });
    const QString key = QStringLiteral("inspection/i.json");
    const QString file = store.file(QStringLiteral("inspection__i.json"));
    if (lastSeen == QLatin1String("wrote")) {
        await(store.storage->writeBytes(key, "ours 1"));
    } else {
        // Here the file comes from another program. Whether the store then reads it is what
        // separates the read row from the never row.
        writeOutside(file, "first");
        if (lastSeen == QLatin1String("read"))
            QCOMPARE(await(store.storage->readBytes(key)), std::optional<QByteArray>("first"));
    }
    // The lengths are 6 bytes for ours 1, 5 for first and 13 for their version.
    if (outside == "-")
        QVERIFY(QFile::remove(file));
    else if (!outside.isEmpty())
        writeOutside(file, outside);

    await(store.storage->writeBytes(key, "ours 2"));
    // The new content goes into place in every row; a conflict never blocks the write or raises an
    // error.
    QCOMPARE(readWhole(file), QByteArray("ours 2"));
    const QString copy = store.file(QStringLiteral("conflicts/inspection__i.json"));
    QCOMPARE(QFile::exists(copy), kept);
    QCOMPARE(reported,
             kept ? QStringList {QStringLiteral("inspection/i.json>inspection__i.json")} : QStringList());
    if (kept)
        QCOMPARE(readWhole(copy), outside);
}

void TestIoStorage::keptVersionOutlivesAFailedWrite()
{
    TempStore store;
    int reported = 0;
    store.storage->setConflictHandler([&](const QString &, const QString &) { ++reported; });
    const QString key = QStringLiteral("template/t.json");
    const QString file = store.file(QStringLiteral("template__t.json"));
    await(store.storage->writeBytes(key, "ours 1"));
    writeOutside(file, "their version");

    // Their file stays in place until ours replaces it, and a copy is in the conflicts folder.
    // (The first rename puts that copy in place; the second, ours, fails.)
    int renames = 0;
    // The count goes up at rename steps alone, since && stops early at the others. The first write
    // ran before the hook was set and is not counted.
    store.storage->setFaultHook([&renames](Step s) { return s == Step::rename && ++renames == 2; });
    QVERIFY_THROWS_EXCEPTION(StoreError, await(store.storage->writeBytes(key, "ours 2")));
    QCOMPARE(readWhole(file), QByteArray("their version"));
    QCOMPARE(readWhole(store.file(QStringLiteral("conflicts/template__t.json"))),
             QByteArray("their version"));
    // The retry copies it no second time.
    store.storage->setFaultHook({});
    await(store.storage->writeBytes(key, "ours 2"));
    QCOMPARE(readWhole(file), QByteArray("ours 2"));
    QCOMPARE(filesBelow(store.file(QStringLiteral("conflicts"))),
             QStringList {QStringLiteral("template__t.json")});
    // Two attempts at the write, one report: the retry must recognise that this version has been
    // kept already.
    QCOMPARE(reported, 1);
}

// peek returns the bytes, a stamp and whether the store already knows this version, all without
// marking it as known. That lets a program look at a foreign change first and then decide, with
// markSeen, to accept it.
void TestIoStorage::peekTellsOurVersionFromAnother()
{
    TempStore store;
    int reported = 0;
    store.storage->setConflictHandler([&](const QString &, const QString &) { ++reported; });
    const QString key = QStringLiteral("inspection/i.json");
    const QString file = store.file(QStringLiteral("inspection__i.json"));
    await(store.storage->writeBytes(key, "ours"));
    // The store's own write counts as seen; no read is needed after it.
    QVERIFY(await(store.storage->peek(key))->seen);

    writeOutside(file, "their version");
    const std::optional<Storage::Found> theirs = await(store.storage->peek(key));
    QCOMPARE(theirs->bytes, QByteArray("their version"));
    QVERIFY(!theirs->seen);
    // A look is no read: a write now still keeps their version...
    QVERIFY(!await(store.storage->peek(key))->seen);
    // ...until the program takes that version as its own.
    await(store.storage->markSeen(key, theirs->stamp));
    QVERIFY(await(store.storage->peek(key))->seen);
    await(store.storage->writeBytes(key, "ours again"));
    // The accepted version may be overwritten like one of our own: no report, no copy, not even
    // the conflicts folder.
    QCOMPARE(reported, 0);
    QVERIFY(!QFile::exists(store.file(QStringLiteral("conflicts"))));
    QVERIFY(!await(store.storage->peek(QStringLiteral("inspection/none.json"))));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestIoStorage)
#include "test_io_storage.moc"
