// Deleting moves a record's file and the photos only it names into a deleted item of the
// store; restoring gives them back to their keys; purging drops old items for good. Over the
// file system store in a temporary folder and over the store in memory.

#include "core/ids.h"
#include "store/repository.h"
#include "store/store_error.h"
#include "store_test_util.h"
#include "support/memory_storage.h"

#include <QDirIterator>
#include <QMap>
#include <QTest>

namespace {

// A fixed UTC time, since the tests spell names out of it: the folder names below hold
// 2026-03-31T09-30-00Z, and the purge test counts its ages back from it. A change here must go
// into those strings too.
const QDateTime now = QDateTime(QDate(2026, 3, 31), QTime(9, 30), Qt::UTC);

// A store of either kind, initialised.
struct AnyStore
{
    // Exactly one of the two pointers is set. storage() chooses by memory, and a test asks folder
    // whether there is a disk folder to look into.
    std::unique_ptr<TempStore> folder;
    std::unique_ptr<testsupport::MemoryStorage> memory;

    // TempStore waits for the folder store's own initialisation, so the store is ready for use
    // when this returns.
    explicit AnyStore(bool inMemory)
    {
        if (inMemory)
            memory = std::make_unique<testsupport::MemoryStorage>();
        else
            folder = std::make_unique<TempStore>();
    }
    // The cast gives both branches one common type, a Storage reference, so neither store is
    // copied. The reference holds only while this object lives, which is why the tests declare the
    // store before the repository that uses it.
    Storage &storage() { return memory ? static_cast<Storage &>(*memory) : *folder->storage; }
};

// Declares the column without rows, so that a data function can add columns of its own first: Qt
// Test needs them all before the first row.
void addStoreColumn()
{
    QTest::addColumn<bool>("inMemory");
}

// One row for each kind of store.
void addStoreRows()
{
    addStoreColumn();
    QTest::newRow("folder") << false;
    QTest::newRow("memory") << true;
}

// Every record and photo of the store with its bytes.
QMap<QString, QByteArray> contents(Storage &storage)
{
    // The map sorts by key, so two snapshots compare equal whatever order the store lists its keys
    // in.
    QMap<QString, QByteArray> files;
    for (const QString &prefix :
         {QStringLiteral("template/"), QStringLiteral("inspection/"), QStringLiteral("photo/")}) {
        // value() throws for a key that is listed but has no content, so such a store fails the
        // test instead of giving an empty entry. Deleted items lie outside the three prefixes and
        // don't show up here.
        for (const QString &key : await(storage.listKeys(prefix)))
            files.insert(key, await(storage.readBytes(key)).value());
    }
    return files;
}

// One section with one topic, which the tests reach as sections[0].topics[0]. Identifiers are new
// on each call, so two templates of the same name are still unrelated.
Template makeTemplate(const QString &name)
{
    Template t;
    t.id = newId();
    t.name = name;
    SectionDef section;
    section.id = newId();
    section.number = 1;
    section.title = QStringLiteral("Deck");
    TopicDef topic;
    topic.id = newId();
    topic.code = QStringLiteral("1.1");
    topic.label = QStringLiteral("Hatch covers");
    section.topics.append(topic);
    t.sections.append(section);
    return t;
}

// The inspection carries its own copy of the template, and the vessel field is added to that copy
// alone: t stays as it was. Topic identifiers are the same in both, so one taken from t also finds
// the answer here.
Inspection makeInspection(const Template &t, const QString &vessel)
{
    Inspection i;
    i.id = newId();
    i.templateId = t.id;
    i.tmpl = t;
    TopicDef field;
    field.id = newId();
    field.label = QStringLiteral("Vessel");
    i.tmpl.initialFields.append(field);
    i.initialData.insert(field.id, vessel);
    return i;
}

// Keeps the order of the list, so comparing the result checks order and number as well as the
// keys.
QStringList keysOf(const QList<Repository::DeletedRecord> &records)
{
    QStringList keys;
    for (const Repository::DeletedRecord &record : records)
        keys.append(record.key);
    return keys;
}

} // namespace

// Each test builds a store of its own, so none depends on another or on their order. A slot ending
// in _data fills the rows for the slot of the same name, which then runs once per row.
class TestDeletedItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deleteThenRestoreBringsTheRecordAndItsPhotosBack_data();
    void deleteThenRestoreBringsTheRecordAndItsPhotosBack();
    void aPhotoNamedByADeletedRecordStaysForItsRestore_data();
    void aPhotoNamedByADeletedRecordStaysForItsRestore();
    void restoreOntoATakenKeyOverwritesNothing_data();
    void restoreOntoATakenKeyOverwritesNothing();
    void purgeDropsOnlyItemsOlderThanTheirKeep_data();
    void purgeDropsOnlyItemsOlderThanTheirKeep();
    void purgeDropsPhotosLeftBehindThatNothingNamesAnyMore();
    void deletedItemsAreFoldersAPersonCanRead();
    void namesThatAreNoDeletedItem_data();
    void namesThatAreNoDeletedItem();
};

// Crosses both kinds of record with both kinds of store, as a template and an inspection name
// their photos in different places.
void TestDeletedItems::deleteThenRestoreBringsTheRecordAndItsPhotosBack_data()
{
    addStoreColumn();
    QTest::addColumn<bool>("isTemplate");
    QTest::newRow("inspection in a folder") << false << false;
    QTest::newRow("inspection in memory") << true << false;
    QTest::newRow("template in a folder") << false << true;
    QTest::newRow("template in memory") << true << true;
}

// Compares whole snapshots: after the deletion the store must equal the earlier one without the
// record and the photos in own, and after the restore it must equal it fully. The photo called
// unrelated is named by no record at all, so it shows that a deletion takes just what the record
// names and doesn't sweep up other unused photos.
void TestDeletedItems::deleteThenRestoreBringsTheRecordAndItsPhotosBack()
{
    QFETCH(bool, inMemory);
    QFETCH(bool, isTemplate);
    AnyStore store(inMemory);
    Repository repository(store.storage());
    const QString unrelated = await(repository.savePhoto("unrelated"));
    const QString shared = await(repository.savePhoto("shared"));

    Template tmpl = makeTemplate(QStringLiteral("Hull survey"));
    Inspection inspection = makeInspection(tmpl, QStringLiteral("MV Aurora"));
    QStringList own;
    QString key;
    if (isTemplate) {
        own = {await(repository.savePhoto("logo"))};
        tmpl.logoPhotoId = own[0];
        await(repository.saveTemplate(tmpl));
        key = Repository::templateKey(tmpl.id);
    } else {
        own = {await(repository.savePhoto("answer")), await(repository.savePhoto("finding")),
               await(repository.savePhoto("job"))};
        const QString topicId = tmpl.sections[0].topics[0].id;
        // An inspection names photos in answers, findings and jobs. Each place gets one of its
        // own, so a deletion that overlooks a place leaves a photo behind and fails the
        // comparison.
        inspection.answerFor(topicId).photoIds = {own[0], shared};
        Finding finding;
        finding.id = newId();
        finding.photoIds = {own[1], own[0]}; // named twice: moved once
        inspection.findings.append(finding);
        Job job;
        job.id = newId();
        job.photoIds = {own[2]};
        inspection.jobs.append(job);
        await(repository.saveInspection(inspection));
        key = Repository::inspectionKey(inspection.id);
    }
    // Another record names the shared photo: it stays where it is.
    Inspection other
        = makeInspection(makeTemplate(QStringLiteral("Other form")), QStringLiteral("MV Borealis"));
    // The template was passed as a temporary, so its topic can only be reached through the copy in
    // the inspection.
    other.answerFor(other.tmpl.sections[0].topics[0].id).photoIds = {shared};
    await(repository.saveInspection(other));
    // Taken after the last save and before the deletion; any save put after this line would break
    // both comparisons.
    const QMap<QString, QByteArray> before = contents(store.storage());

    if (isTemplate)
        await(repository.deleteTemplate(tmpl.id));
    else
        await(repository.deleteInspection(inspection));
    // Comparing the full map finds a file wrongly left as well as one wrongly taken. In the
    // inspection rows two inspections and five photos were saved: the record and three photos go,
    // and the other inspection, shared and unrelated remain.
    QMap<QString, QByteArray> expected = before;
    expected.remove(key);
    for (const QString &id : std::as_const(own))
        expected.remove(Repository::photoKey(id));
    QCOMPARE(contents(store.storage()), expected);
    for (const QString &id : std::as_const(own))
        QCOMPARE(await(repository.loadPhoto(id)), std::nullopt); // not even from the cache
    // Checks the expectation itself: had either photo been missing before the deletion, the
    // comparison above would have passed without it.
    QVERIFY(expected.contains(Repository::photoKey(shared))
            && expected.contains(Repository::photoKey(unrelated)));

    const QList<Repository::DeletedRecord> deleted = await(repository.listDeleted());
    QCOMPARE(keysOf(deleted), QStringList {key});
    QCOMPARE(deleted[0].isTemplate, isTemplate);
    // A deleted template is listed under its own name, an inspection under the value of its vessel
    // field.
    QCOMPARE(deleted[0].name, isTemplate ? QStringLiteral("Hull survey") : QStringLiteral("MV Aurora"));
    // The deletion takes its time from the real clock, so only nearness is checked, ten minutes
    // either way.
    QVERIFY(qAbs(deleted[0].deletedAt.secsTo(QDateTime::currentDateTimeUtc())) < 600);

    await(repository.restoreDeleted(deleted[0].item));
    QCOMPARE(contents(store.storage()), before);
    QVERIFY(await(repository.listDeleted()).isEmpty());
}

void TestDeletedItems::aPhotoNamedByADeletedRecordStaysForItsRestore_data()
{
    addStoreRows();
}

// Two inspections name one photo. Deleting the first leaves the photo in place for the second;
// when the second drops it too, the record inside the deleted item must still count as naming it,
// or a restore would bring back an inspection without its photo.
void TestDeletedItems::aPhotoNamedByADeletedRecordStaysForItsRestore()
{
    QFETCH(bool, inMemory);
    AnyStore store(inMemory);
    Repository repository(store.storage());
    const Template tmpl = makeTemplate(QStringLiteral("Form"));
    const QString topicId = tmpl.sections[0].topics[0].id;
    const QString shared = await(repository.savePhoto("shared"));
    Inspection deleted = makeInspection(tmpl, QStringLiteral("A"));
    Inspection kept = makeInspection(tmpl, QStringLiteral("B"));
    deleted.answerFor(topicId).photoIds = {shared};
    kept.answerFor(topicId).photoIds = {shared};
    await(repository.saveInspection(deleted));
    await(repository.saveInspection(kept));
    await(repository.deleteInspection(deleted));

    // The kept inspection lets the photo go; the deleted one still names it.
    kept.answerFor(topicId).photoIds.clear();
    await(repository.saveInspection(kept));
    await(repository.deletePhotosNamedNowhereElse({shared}, Repository::inspectionKey(kept.id)));
    QCOMPARE(await(repository.loadPhoto(shared)), std::optional<QByteArray>("shared"));

    await(repository.restoreDeleted(await(repository.listDeleted()).value(0).item));
    // Reads from the store and not through loadPhoto, so that a cached copy can't stand in for the
    // file.
    QVERIFY(await(store.storage().readBytes(Repository::photoKey(shared))).has_value());
    QCOMPARE(await(repository.loadInspection(Repository::inspectionKey(deleted.id))).allPhotoIds(),
             QStringList {shared});
}

void TestDeletedItems::restoreOntoATakenKeyOverwritesNothing_data()
{
    addStoreRows();
}

// A restore is all or nothing. The photo's key is free and only the record's key is taken, yet
// neither may move, and the item must stay whole for a later attempt.
void TestDeletedItems::restoreOntoATakenKeyOverwritesNothing()
{
    QFETCH(bool, inMemory);
    AnyStore store(inMemory);
    Repository repository(store.storage());
    const Template tmpl = makeTemplate(QStringLiteral("Form"));
    Inspection inspection = makeInspection(tmpl, QStringLiteral("A"));
    const QString photo = await(repository.savePhoto("photo"));
    inspection.answerFor(tmpl.sections[0].topics[0].id).photoIds = {photo};
    await(repository.saveInspection(inspection));
    await(repository.deleteInspection(inspection));

    // A sync tool brings a file under the same key meanwhile.
    const QString key = Repository::inspectionKey(inspection.id);
    await(store.storage().writeBytes(key, "theirs"));
    const QString item = await(repository.listDeleted()).value(0).item;
    QVERIFY_THROWS_EXCEPTION(StoreError, await(repository.restoreDeleted(item)));
    QCOMPARE(await(store.storage().readBytes(key)), std::optional<QByteArray>("theirs"));
    QCOMPARE(await(store.storage().readBytes(Repository::photoKey(photo))), std::nullopt); // nothing moved
    // The item still lists the record first and then its photo, as before the refused restore.
    QCOMPARE(await(store.storage().listDeleted()).value(0).keys,
             (QStringList {key, Repository::photoKey(photo)}));

    // Once the key is free the same item name works, and the loaded inspection equals the deleted
    // one in full.
    await(store.storage().remove(key));
    await(repository.restoreDeleted(item));
    QCOMPARE(await(repository.loadInspection(key)), inspection);
}

// The limit itself counts as old: 30 days are 2,592,000 seconds and are purged, while 2,591,999
// are kept.
void TestDeletedItems::purgeDropsOnlyItemsOlderThanTheirKeep_data()
{
    addStoreColumn();
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<bool>("purged");
    // Typed as qint64 so that the products below have the type of the ageSeconds column; Qt Test
    // refuses a value of another type.
    const qint64 day = 24 * 3600;
    for (const bool inMemory : {false, true}) {
        const char *store = inMemory ? "memory" : "folder";
        QTest::addRow("%s: just now", store) << inMemory << qint64(0) << false;
        QTest::addRow("%s: a second short of 30 days", store) << inMemory << 30 * day - 1 << false;
        QTest::addRow("%s: 30 days", store) << inMemory << 30 * day << true;
        QTest::addRow("%s: a year", store) << inMemory << 365 * day << true;
    }
}

void TestDeletedItems::purgeDropsOnlyItemsOlderThanTheirKeep()
{
    QFETCH(bool, inMemory);
    QFETCH(qint64, ageSeconds);
    QFETCH(bool, purged);
    AnyStore store(inMemory);
    Repository repository(store.storage());
    const QString photo = await(repository.savePhoto("photo"));
    Inspection inspection = makeInspection(makeTemplate(QStringLiteral("Form")), QStringLiteral("A"));
    inspection.answerFor(inspection.tmpl.sections[0].topics[0].id).photoIds = {photo};
    await(repository.saveInspection(inspection));
    const QString key = Repository::inspectionKey(inspection.id);
    // Goes straight to the storage because deleteInspection stamps the current time, while this
    // call takes the time and so lets a row choose the age.
    await(store.storage().moveToDeleted({key, Repository::photoKey(photo)}, now.addSecs(-ageSeconds)));

    await(repository.purgeDeleted(now));
    const QList<Storage::DeletedItem> left = await(store.storage().listDeleted());
    QCOMPARE(left.size(), purged ? 0 : 1);
    if (!purged)
        QCOMPARE(left[0].keys, (QStringList {key, Repository::photoKey(photo)}));
    // On disk the folder of deleted items must end up empty, so an item's own folder has to go
    // with its files.
    if (store.folder)
        QCOMPARE(QDir(store.folder->file(deletedFolder)).isEmpty(), purged);
}

// Both inspections name both photos, so deleting one moves neither. When the kept one later drops
// shared, only the deleted item still names it; purging that item must remove shared as well, and
// must leave the photo that the kept inspection names.
void TestDeletedItems::purgeDropsPhotosLeftBehindThatNothingNamesAnyMore()
{
    AnyStore store(false);
    Repository repository(store.storage());
    const Template tmpl = makeTemplate(QStringLiteral("Form"));
    const QString topicId = tmpl.sections[0].topics[0].id;
    const QString shared = await(repository.savePhoto("shared"));
    const QString stillNamed = await(repository.savePhoto("named"));
    Inspection deleted = makeInspection(tmpl, QStringLiteral("A"));
    Inspection kept = makeInspection(tmpl, QStringLiteral("B"));
    deleted.answerFor(topicId).photoIds = {shared, stillNamed};
    kept.answerFor(topicId).photoIds = {shared, stillNamed};
    await(repository.saveInspection(deleted));
    await(repository.saveInspection(kept));
    await(repository.deleteInspection(deleted));
    kept.answerFor(topicId).photoIds = {stillNamed};
    await(repository.saveInspection(kept));

    // Moves the clock forward instead of ageing the item: deleted a moment ago, it is at least the
    // full keep old at this time, and that is enough.
    await(repository.purgeDeleted(QDateTime::currentDateTimeUtc().addDays(Repository::deletedKeepDays)));
    QVERIFY(await(repository.listDeleted()).isEmpty());
    QCOMPARE(await(store.storage().listKeys(QStringLiteral("photo/"))),
             QStringList {Repository::photoKey(stillNamed)});
}

// Pins the layout on disk. The item's folder is the first key with its slash as two underscores
// and without .json, then the time with hyphens for colons, which Windows forbids in file names.
// Files inside keep their endings: photo/p1.jpg becomes photo__p1.jpg.
void TestDeletedItems::deletedItemsAreFoldersAPersonCanRead()
{
    TempStore store;
    const QStringList keys {QStringLiteral("inspection/a1.json"), QStringLiteral("photo/p1.jpg"),
                            QStringLiteral("photo/missing.jpg")};
    await(store.storage->writeBytes(keys[0], "record"));
    await(store.storage->writeBytes(keys[1], "jpeg"));
    // The third key was never written. A missing key is passed over and does not fail the move, so
    // the item holds two keys.
    QCOMPARE(await(store.storage->moveToDeleted(keys, now)),
             QStringLiteral("inspection__a1 2026-03-31T09-30-00Z"));
    const QString item = store.file(QStringLiteral("deleted/inspection__a1 2026-03-31T09-30-00Z/"));
    QCOMPARE(readWhole(item + QStringLiteral("inspection__a1.json")), QByteArray("record"));
    QCOMPARE(readWhole(item + QStringLiteral("photo__p1.jpg")), QByteArray("jpeg"));
    // A deleted file is asked for by its key in the store, not by its file name inside the item.
    QCOMPARE(
        await(store.storage->readDeleted(QStringLiteral("inspection__a1 2026-03-31T09-30-00Z"), keys[1])),
        std::optional<QByteArray>("jpeg"));

    // The same key deleted again in the same second: a name of its own; nothing there at all:
    // no item.
    await(store.storage->writeBytes(keys[0], "again"));
    // The photo left with the first move, so this item holds the record alone.
    QCOMPARE(await(store.storage->moveToDeleted(keys, now)),
             QStringLiteral("inspection__a1 2026-03-31T09-30-00Z (2)"));
    QCOMPARE(await(store.storage->moveToDeleted(keys, now)), QString());

    // A folder a person put there is no item.
    QVERIFY(QDir().mkpath(store.file(QStringLiteral("deleted/keep this"))));
    // Keys and times come back out of the names: inspection__a1.json reads as inspection/a1.json,
    // and the ending (2) does not disturb the time.
    const QList<Storage::DeletedItem> items = await(store.storage->listDeleted());
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].keys, (QStringList {keys[0], keys[1]}));
    QCOMPARE(items[0].deletedAt, now);
    QCOMPARE(items[1].name, QStringLiteral("inspection__a1 2026-03-31T09-30-00Z (2)"));
    QCOMPARE(items[1].keys, QStringList {keys[0]});
    QCOMPARE(items[1].deletedAt, now);
}

// The rows with slashes end in a well-formed time, so a check of the time alone would let them
// through.
void TestDeletedItems::namesThatAreNoDeletedItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("empty") << QString();
    QTest::newRow("no time") << QStringLiteral("keep this");
    QTest::newRow("up and out") << QStringLiteral("../hullmark 2026-03-31T09-30-00Z");
    QTest::newRow("a sub-folder") << QStringLiteral("x/inspection__a1 2026-03-31T09-30-00Z");
    QTest::newRow("the folder itself") << QStringLiteral("..");
}

// Moving and purging must throw, while reading just finds nothing. The record lies directly in the
// store's root, which is where ".." leads from the folder of deleted items, so the last check
// shows that the refused calls left it untouched.
void TestDeletedItems::namesThatAreNoDeletedItem()
{
    QFETCH(QString, item);
    TempStore store;
    await(store.storage->writeBytes(QStringLiteral("inspection/a1.json"), "record"));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(store.storage->restoreDeleted(item)));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(store.storage->purgeDeleted(item)));
    QCOMPARE(await(store.storage->readDeleted(item, QStringLiteral("inspection/a1.json"))), std::nullopt);
    QCOMPARE(readWhole(store.file(QStringLiteral("inspection__a1.json"))), QByteArray("record"));
}

// Runs without a GUI application. The moc file has to be included because a class with Q_OBJECT is
// declared in this source file.
QTEST_GUILESS_MAIN(TestDeletedItems)
#include "test_deleted_items.moc"
