/*
 * Exercises a Repository over a temporary store and checks three things: the bytes that land on
 * disk, the values that load back and what stays in the photo cache. A test builds a TempStore
 * first and then a Repository on its storage, in that order because locals are destroyed in
 * reverse. Repository calls hand back futures; await turns them into results, and a refused or
 * failed operation shows up as a FormatError or StoreError. Damage is set up by writing files
 * directly with writeWhole, and readWhole and filesBelow show what the repository did or left
 * alone. On disk a key such as "template/x.json" appears as "template__x.json".
 */
#include "core/format_error.h"
#include "core/ids.h"
#include "core/json_writer.h"
#include "store/repository.h"
#include "store/store_error.h"
#include "store_test_util.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// The test data path is joined to "/store/" at compile time, so HULLMARK_TEST_DATA has to be a
// string literal. The closing slash lets fixture() append a bare file name.
const QString dataDir = QStringLiteral(HULLMARK_TEST_DATA "/store/");

// Gives the raw bytes rather than decoded text, so tests can also compare a stored file with its
// fixture byte for byte.
QByteArray fixture(const QString &name)
{
    return readWhole(dataDir + name);
}

// Every call draws new identifiers, so two templates made here get separate files even under the
// same name. The shape is fixed: one header field and one section with three topics, and tests
// index sections[0].topics[0] and [1] directly. createdAt, updatedAt and the logo keep their
// defaults until a test or a save sets them.
Template makeTemplate(const QString &name)
{
    Template t;
    t.id = newId();
    t.name = name;
    t.formCode = QStringLiteral("F.1");
    TopicDef field;
    field.id = newId();
    field.label = QStringLiteral("Vessel");
    field.type = FieldType::dropdown;
    field.vesselKey = QStringLiteral("name");
    t.initialFields.append(field);
    SectionDef section;
    section.id = newId();
    section.number = 1;
    section.title = QStringLiteral("Deck");
    for (int i = 1; i <= 3; ++i) {
        TopicDef topic;
        topic.id = newId();
        // Codes run from "1.1" to "1.3"; the leading 1 repeats section.number and has to be
        // changed together with it.
        topic.code = QStringLiteral("1.%1").arg(i);
        topic.label = QStringLiteral("Topic %1").arg(i);
        topic.options = {QStringLiteral("Yes"), QStringLiteral("No")};
        // Answering "No" calls for a finding. The rule gives the round trip tests some nested
        // content to compare.
        ValidationRule rule;
        rule.whenValueEquals = QStringLiteral("No");
        rule.requireFinding = true;
        topic.rules.append(rule);
        section.topics.append(topic);
    }
    t.sections.append(section);
    t.lookups.categories = {QStringLiteral("Hull"), QStringLiteral("Deck")};
    return t;
}

// The whole template is copied into the inspection beside its identifier. The topic identifiers in
// i.tmpl therefore equal those in t, and answers may be addressed through either one. A logo must
// be set on t before this call to be part of the copy.
Inspection makeInspection(const Template &t, const DateTime &updatedAt)
{
    Inspection i;
    i.id = newId();
    i.templateId = t.id;
    i.tmpl = t;
    i.updatedAt = updatedAt;
    return i;
}

// Noon local time on a day of March 2026, so a larger d is a later moment. Only 1 to 31 give a
// valid date.
DateTime day(int d)
{
    return DateTime::local(QDate(2026, 3, d), 12);
}

// Accepts the lowercase form with hyphens and without braces, and demands the version digit 4 at
// the start of the third group. The variant digit in the fourth group may be any hex digit.
bool isUuid(const QString &id)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return uuid.match(id).hasMatch();
}

// Paths are relative to the folder and sorted, because a directory iterator promises no order.
// Empty folders leave no trace in the list, and a folder that does not exist gives an empty list,
// so "no files" and "no folder" compare equal.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first to fill the rows of its namesake. The tests share no store, so their order carries no
// meaning.
class TestRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadTemplatesSkipsUnreadableAndKeepsThem();
    void templatesSortByNameIgnoringCase();
    void saveTemplateStampsAndWritesCompactJson();
    void exportThenImportGivesFreshIdentifiers();
    void importRefusesUnreadableText_data();
    void importRefusesUnreadableText();
    void importRefusesATemplateFromAnotherComputerOverTheLimits();
    void duplicateWithAHostileLogoStaysInsideTheStore();
    void duplicateOwnsItsLogo();
    void duplicateWithMissingLogoKeepsItsIdentifier();
    void inspectionsLoadNewestFirstAndSkipUnreadable();
    void saveInspectionWritesASnapshot();
    void deleteInspectionThatCannotMoveKeepsEverything();
    void fleetRoundTripAndUnreadableFleets_data();
    void fleetRoundTripAndUnreadableFleets();
    void photoCacheIsFirstInFirstOut();
    void deletePhotoForgetsIt();
    void failedSaveKeepsTheStoredTemplate();
    void destroyingWaitsForPendingWork();
};

void TestRepository::loadTemplatesSkipsUnreadableAndKeepsThem()
{
    TempStore store;
    Repository repository(*store.storage);
    Template good = makeTemplate(QStringLiteral("Good"));
    // This comes before the copies below, which need the file on disk. The save also stamps
    // updatedAt in good itself, without which the comparison with the loaded template would fail.
    await(repository.saveTemplate(good));

    const QStringList bad {QStringLiteral("template_not_json.json"),
                           QStringLiteral("template_not_object.json"), QStringLiteral("template_no_id.json"),
                           QStringLiteral("template_wrong_type.json"),
                           QStringLiteral("hostile.hmtemplate.json")};
    for (const QString &name : bad)
        writeWhole(store.file(QStringLiteral("template__") + name), fixture(name));
    // The JSON is well formed apart from the bytes FF and FE, which never occur in UTF-8, so only
    // the decoding can reject this file.
    writeWhole(store.file(QStringLiteral("template__bad_utf8.json")),
               "{\"id\":\"u1\",\"name\":\"\xff\xfe\"}");
    // An interrupted write of the good template: a whole copy that never replaced the file.
    writeWhole(store.file(QStringLiteral("template__%1.json.tmp").arg(good.id)),
               readWhole(store.file(QStringLiteral("template__%1.json").arg(good.id))));

    // A good template under a name the store cannot use is listed as unreadable, with why.
    const QString unusable = QStringLiteral("template__a\\b.json");
    writeWhole(store.file(unusable), readWhole(store.file(QStringLiteral("template__%1.json").arg(good.id))));

    const QList<Template> loaded = await(repository.loadTemplates());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0], good);
    const QList<UnreadableFile> unreadable = await(repository.loadTemplateFiles()).unreadable;
    // The file is reported by key, not by file name: the "__" after "template" comes back as a
    // slash, while the backslash stays as it is.
    const auto named = std::find_if(unreadable.cbegin(), unreadable.cend(), [](const UnreadableFile &file) {
        return file.key == QLatin1String("template/a\\b.json");
    });
    // A failed QVERIFY returns from the test, so the iterator is not dereferenced when nothing was
    // found.
    QVERIFY(named != unreadable.cend());
    QVERIFY2(named->reason.contains(QLatin1String("file names")), qPrintable(named->reason));

    // Loading, and saving others, leaves the unreadable files exactly as they were.
    Template other = makeTemplate(QStringLiteral("Other"));
    await(repository.saveTemplate(other));
    await(repository.loadTemplates());
    for (const QString &name : bad)
        QCOMPARE(readWhole(store.file(QStringLiteral("template__") + name)), fixture(name));
}

// The names are saved in an order that is neither sorted nor reversed. A comparison by character
// code would put "Apricot" and "Blueberry" ahead of "apple", since capitals have lower codes.
void TestRepository::templatesSortByNameIgnoringCase()
{
    TempStore store;
    Repository repository(*store.storage);
    for (const char *name : {"cherry", "Blueberry", "apple", "banana", "Apricot"}) {
        Template t = makeTemplate(QString::fromLatin1(name));
        await(repository.saveTemplate(t));
    }
    QStringList names;
    for (const Template &t : await(repository.loadTemplates()))
        names.append(t.name);
    QCOMPARE(names,
             (QStringList {QStringLiteral("apple"), QStringLiteral("Apricot"), QStringLiteral("banana"),
                           QStringLiteral("Blueberry"), QStringLiteral("cherry")}));
}

void TestRepository::saveTemplateStampsAndWritesCompactJson()
{
    TempStore store;
    Repository repository(*store.storage);
    Template t = makeTemplate(QStringLiteral("Ünïcode ⚓ form"));
    // An old stamp that the save has to replace; the time taken on the next line is the lower
    // bound for the new one.
    t.updatedAt = day(1);
    const DateTime before = DateTime::now();
    await(repository.saveTemplate(t));
    QVERIFY(t.updatedAt >= before);
    const QByteArray stored = readWhole(store.file(QStringLiteral("template__%1.json").arg(t.id)));
    // The stored bytes are compared with t as it stands after the call, so the new stamp must be
    // both in the caller's object and in the file.
    QCOMPARE(stored, writeJsonCompact(t.toJson()));
    QVERIFY(stored.contains("\"name\":\"Ünïcode ⚓ form\""));
    QVERIFY(!stored.contains('\n'));

    const DateTime first = t.updatedAt;
    await(repository.saveTemplate(t));
    // The comparison is strict: two saves in quick succession must still get different stamps.
    QVERIFY(t.updatedAt > first);
}

void TestRepository::exportThenImportGivesFreshIdentifiers()
{
    TempStore store;
    Repository repository(*store.storage);
    Template source = makeTemplate(QStringLiteral("Exchange"));
    // No photo is stored under this identifier. The import is expected to carry it over unchanged,
    // unlike the identifiers of the template and its parts.
    source.logoPhotoId = QStringLiteral("logo-id");
    source.createdAt = day(2);
    await(repository.saveTemplate(source));
    // Kept from before the import, to show at the end that the import added a file and did not
    // rewrite the source's.
    const QByteArray sourceFile = readWhole(store.file(QStringLiteral("template__%1.json").arg(source.id)));

    const QString text = repository.exportTemplateJson(source);
    // Pins the layout people see in an exported file: two blanks of indent, with the identifier
    // first and the name second.
    QVERIFY(text.startsWith(QStringLiteral("{\n  \"id\": \"%1\",\n  \"name\": \"Exchange\"").arg(source.id)));
    QCOMPARE(text, QString::fromUtf8(writeJsonIndented(source.toJson())));

    const Template imported = await(repository.importTemplateJson(text));
    // Putting the source's identifiers into the import leaves a plain equality test for all other
    // content. The identifiers themselves are checked separately below.
    QCOMPARE(withIdsOf(imported, source), source); // same content: name, rules, lookups, logo, createdAt
    const QStringList newIds = idsOf(imported);
    for (const QString &id : newIds) {
        QVERIFY(isUuid(id));
        QVERIFY(!idsOf(source).contains(id));
    }
    // A set drops duplicates, so equal sizes mean that no new identifier was given out twice.
    QCOMPARE(QSet<QString>(newIds.begin(), newIds.end()).size(), newIds.size());

    const QList<Template> stored = await(repository.loadTemplates());
    QCOMPARE(stored.size(), 2);
    QCOMPARE(readWhole(store.file(QStringLiteral("template__%1.json").arg(source.id))), sourceFile);
}

// The fixtures are decoded to text because importTemplateJson takes a string, not bytes. The last
// row covers a string with nothing in it.
void TestRepository::importRefusesUnreadableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << QString::fromUtf8(fixture(QStringLiteral("template_not_json.json")));
    QTest::newRow("an array") << QString::fromUtf8(fixture(QStringLiteral("template_not_object.json")));
    QTest::newRow("no id") << QString::fromUtf8(fixture(QStringLiteral("template_no_id.json")));
    QTest::newRow("a number as name")
        << QString::fromUtf8(fixture(QStringLiteral("template_wrong_type.json")));
    QTest::newRow("empty") << QString();
}

// A refusal has to come before anything is written: after the exception the store holds no file at
// all, not even a temporary one.
void TestRepository::importRefusesUnreadableText()
{
    QFETCH(QString, text);
    TempStore store;
    Repository repository(*store.storage);
    QVERIFY_THROWS_EXCEPTION(FormatError, await(repository.importTemplateJson(text)));
    QCOMPARE(filesBelow(store.root()), QStringList());
}

// Uses try and catch instead of the throwing macro because the exact message matters. It must
// quote the offending identifier and say what it belongs to.
void TestRepository::importRefusesATemplateFromAnotherComputerOverTheLimits()
{
    TempStore store;
    Repository repository(*store.storage);
    try {
        await(repository.importTemplateJson(
            QString::fromUtf8(fixture(QStringLiteral("hostile.hmtemplate.json")))));
        // Reached only when the import went through; QFAIL records the failure and returns.
        QFAIL("imported");
    } catch (const FormatError &refused) {
        QCOMPARE(refused.message(),
                 QStringLiteral("The identifier \"../../x\" of the template is not a valid identifier."));
    }
    QCOMPARE(filesBelow(store.root()), QStringList());
}

void TestRepository::duplicateWithAHostileLogoStaysInsideTheStore()
{
    TempStore store;
    Repository repository(*store.storage);
    // This file lies in the temporary directory but not among the store's own files, as a target
    // for the identifier with ".." in it.
    writeWhole(store.dir.filePath(QStringLiteral("evil")), "outside");
    Template source = makeTemplate(QStringLiteral("Source"));
    source.logoPhotoId = QStringLiteral("..\\..\\evil");
    await(repository.saveTemplate(source));

    // The logo identifier names no photo: the duplicate keeps it, nothing outside is read.
    QCOMPARE(await(repository.loadPhoto(*source.logoPhotoId)), std::nullopt);
    const Template copy = await(repository.duplicateTemplate(source, QStringLiteral("Copy")));
    QCOMPARE(copy.logoPhotoId, source.logoPhotoId);
    QCOMPARE(readWhole(store.dir.filePath(QStringLiteral("evil"))), QByteArray("outside"));
    // The three files are "evil", the source template and its duplicate. A fourth would mean that
    // a photo had been written for the copy.
    QCOMPARE(filesBelow(store.dir.path()).size(), 3);
}

void TestRepository::duplicateOwnsItsLogo()
{
    TempStore store;
    Repository repository(*store.storage);
    // The length is given explicitly and must match the literal: two bytes that are not text, then
    // the 11 characters of " logo bytes", 13 in all.
    const QByteArray logo("\xff\xd8 logo bytes", 13);
    Template source = makeTemplate(QStringLiteral("Source"));
    source.logoPhotoId = await(repository.savePhoto(logo));
    source.createdAt = day(3);
    await(repository.saveTemplate(source));

    const Template copy = await(repository.duplicateTemplate(source, QStringLiteral("Copy of Source")));
    QCOMPARE(copy.name, QStringLiteral("Copy of Source"));
    QCOMPARE(copy.createdAt, source.createdAt);
    // The first half makes sure there is a value before the second half dereferences it.
    QVERIFY(copy.logoPhotoId && *copy.logoPhotoId != *source.logoPhotoId);
    for (const QString &id : idsOf(copy))
        QVERIFY(!idsOf(source).contains(id));
    // A duplicate may differ in its identifiers, its name and its logo. These three are set back
    // to the source's, and whatever remains has to be equal.
    Template expected = withIdsOf(copy, source);
    expected.name = source.name;
    expected.logoPhotoId = source.logoPhotoId;
    QCOMPARE(expected, source);

    QCOMPARE(readWhole(store.photoFile(QStringLiteral("photo__%1.jpg").arg(*copy.logoPhotoId))), logo);
    // Deleting the copy's logo proves that the two templates do not share a photo. The source's
    // logo is then checked twice, because loadPhoto can answer from the cache while readWhole
    // looks at the file itself.
    await(repository.deletePhoto(*copy.logoPhotoId));
    QCOMPARE(await(repository.loadPhoto(*source.logoPhotoId)), std::optional<QByteArray>(logo));
    QCOMPARE(readWhole(store.photoFile(QStringLiteral("photo__%1.jpg").arg(*source.logoPhotoId))), logo);
    QCOMPARE(await(repository.loadTemplates()).size(), 2);
}

// The logo identifier is well formed but no photo was saved under it. The duplicate must neither
// fail nor drop the identifier, and no photo file may appear. The source is not saved either:
// duplicateTemplate works from the object it is given.
void TestRepository::duplicateWithMissingLogoKeepsItsIdentifier()
{
    TempStore store;
    Repository repository(*store.storage);
    Template source = makeTemplate(QStringLiteral("Source"));
    source.logoPhotoId = newId();
    const Template copy = await(repository.duplicateTemplate(source, QStringLiteral("Copy")));
    QCOMPARE(copy.logoPhotoId, source.logoPhotoId);
    QCOMPARE(filesBelow(store.root() + QStringLiteral("/photos")), QStringList());
}

void TestRepository::inspectionsLoadNewestFirstAndSkipUnreadable()
{
    TempStore store;
    Repository repository(*store.storage);
    const Template t = makeTemplate(QStringLiteral("Form"));
    QStringList expected;
    // Days are deliberately out of order, and expected first collects the identifiers in this same
    // order.
    for (int d : {5, 9, 1, 7}) {
        Inspection i = makeInspection(t, day(d));
        // Stored by hand: saveInspection would stamp the time now.
        await(store.storage->writeBytes(Repository::inspectionKey(i.id), writeJsonCompact(i.toJson())));
        expected.append(i.id);
    }
    // Rearranges by day, newest first. Positions 0 to 3 hold days 5, 9, 1 and 7, so the order 1,
    // 3, 0, 2 gives days 9, 7, 5 and 1.
    expected = {expected[1], expected[3], expected[0], expected[2]};
    const QString bad = QStringLiteral("inspection_number_in_header.json");
    writeWhole(store.file(QStringLiteral("inspection__") + bad), fixture(bad));

    QStringList ids;
    for (const Inspection &i : await(repository.loadInspections()))
        ids.append(i.id);
    QCOMPARE(ids, expected);
    QCOMPARE(readWhole(store.file(QStringLiteral("inspection__") + bad)), fixture(bad));
}

// The caller may go on editing an inspection while its save is pending. The file must hold the
// state at the moment of the call.
void TestRepository::saveInspectionWritesASnapshot()
{
    TempStore store;
    Repository repository(*store.storage);
    Inspection i = makeInspection(makeTemplate(QStringLiteral("Form")), day(1));
    i.answerFor(i.tmpl.sections[0].topics[0].id).value = QStringLiteral("Yes");
    const QFuture<void> saved = repository.saveInspection(i);
    // Copied after the call and before the next edit, so it includes the stamp that saveInspection
    // has already put into i. Taken before the call, it would lack that stamp and differ from the
    // stored inspection.
    const Inspection atCall = i;
    i.answerFor(i.tmpl.sections[0].topics[0].id).value = QStringLiteral("No"); // changed before the write ran
    await(saved);
    QVERIFY(atCall.updatedAt > day(1));
    const QList<Inspection> loaded = await(repository.loadInspections());
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded[0], atCall);
}

// Deletion moves files into a folder, here blocked by a plain file of the same name. It must fail
// as a whole: the inspection and the photo of its answer both stay in place.
void TestRepository::deleteInspectionThatCannotMoveKeepsEverything()
{
    TempStore store;
    Repository repository(*store.storage);
    Inspection i = makeInspection(makeTemplate(QStringLiteral("Form")), day(1));
    const QString photo = await(repository.savePhoto("answer"));
    i.answerFor(i.tmpl.sections[0].topics[1].id).photoIds = {photo};
    await(repository.saveInspection(i));
    // Listed before the obstacle is written, so the obstacle can be added to the expected list by
    // name.
    const QStringList files = filesBelow(store.root());

    // A file stands where the folder of deleted items goes.
    writeWhole(store.file(QStringLiteral("deleted")), "not a folder");
    QVERIFY_THROWS_EXCEPTION(StoreError, await(repository.deleteInspection(i)));
    QStringList expected = files + QStringList {QStringLiteral("deleted")};
    // Appending put "deleted" at the end, whereas filesBelow returns a sorted list.
    expected.sort();
    QCOMPARE(filesBelow(store.root()), expected);
    QCOMPARE(await(repository.loadInspections()).size(), 1);
    QCOMPARE(await(repository.loadPhoto(photo)), std::optional<QByteArray>("answer"));
}

void TestRepository::fleetRoundTripAndUnreadableFleets_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("an object") << fixture(QStringLiteral("fleet_object.json"));
    QTest::newRow("a text element") << fixture(QStringLiteral("fleet_text_element.json"));
    QTest::newRow("not JSON") << QByteArray("[{\"name\":");
    QTest::newRow("a number as name") << QByteArray("[{\"name\":5}]");
}

// Runs once per row. A fleet file that is absent or unreadable loads as an empty fleet, and
// reading leaves the unreadable bytes untouched. Only an explicit save replaces them.
void TestRepository::fleetRoundTripAndUnreadableFleets()
{
    QFETCH(QByteArray, stored);
    TempStore store;
    Repository repository(*store.storage);
    QVERIFY(await(repository.loadFleet()).isEmpty()); // no file yet

    writeWhole(store.file(QStringLiteral("fleet.json")), stored);
    QVERIFY(await(repository.loadFleet()).isEmpty());
    QCOMPARE(readWhole(store.file(QStringLiteral("fleet.json"))), stored);

    // Neither the vessels nor the particulars are in alphabetical order: Zeta precedes Alpha and
    // "imo" precedes "flag". The expected bytes keep this order, so sorting on either level would
    // fail the test.
    QList<Vessel> fleet(2);
    fleet[0].name = QStringLiteral("Zeta");
    fleet[0].particulars.insert(QStringLiteral("imo"), QStringLiteral("9661974"));
    fleet[0].particulars.insert(QStringLiteral("flag"), QStringLiteral("Malta"));
    fleet[1].name = QStringLiteral("Alpha");
    await(repository.saveFleet(fleet));
    QCOMPARE(readWhole(store.file(QStringLiteral("fleet.json"))),
             QByteArray(R"([{"name":"Zeta","particulars":{"imo":"9661974","flag":"Malta"}},)"
                        R"({"name":"Alpha","particulars":{}}])"));
    QCOMPARE(await(repository.loadFleet()), fleet);
}

void TestRepository::photoCacheIsFirstInFirstOut()
{
    TempStore store;
    Repository repository(*store.storage);
    QStringList ids;
    // One photo more than the cache holds, so the last save pushes out ids[0]. The content is the
    // number itself, which makes "2" the cached content of ids[2]. The checks below need a limit
    // of at least 2.
    for (int n = 0; n < Repository::photoCacheLimit + 1; ++n)
        ids.append(await(repository.savePhoto(QByteArray::number(n))));
    QVERIFY(!repository.isPhotoCached(ids[0]));
    QVERIFY(repository.isPhotoCached(ids[1]));
    QVERIFY(repository.isPhotoCached(ids.last()));

    // Changed behind the repository's back: a cached photo is answered from memory, the
    // evicted one is read from its file again and cached at the end, evicting the oldest.
    writeWhole(store.photoFile(QStringLiteral("photo__%1.jpg").arg(ids[0])), "zero on disk");
    writeWhole(store.photoFile(QStringLiteral("photo__%1.jpg").arg(ids[2])), "two on disk");
    // "2" can only come from memory, as the file now says "two on disk".
    QCOMPARE(await(repository.loadPhoto(ids[2])), std::optional<QByteArray>("2"));
    QCOMPARE(await(repository.loadPhoto(ids[0])), std::optional<QByteArray>("zero on disk"));
    QVERIFY(repository.isPhotoCached(ids[0]));
    QVERIFY(!repository.isPhotoCached(ids[1])); // the oldest, although ids[2] was read since
    QVERIFY(repository.isPhotoCached(ids[2]));
    // A miss is an empty result, not an error, and must not take up a place in the cache.
    QCOMPARE(await(repository.loadPhoto(QStringLiteral("no-such-photo"))), std::nullopt);
    QVERIFY(!repository.isPhotoCached(QStringLiteral("no-such-photo")));
}

void TestRepository::deletePhotoForgetsIt()
{
    TempStore store;
    Repository repository(*store.storage);
    // Saved through a second, short-lived repository on the same storage. The cache of the one
    // under test stays empty, so its load has to read the file.
    const QString id = await(Repository(*store.storage).savePhoto("bytes"));
    // A load requested before the deletion (a read, the cache being empty) must not leave the
    // photo in the cache.
    const QFuture<std::optional<QByteArray>> load = repository.loadPhoto(id);
    await(repository.deletePhoto(id));
    // The load was requested first, so it still gets the bytes although the deletion has finished
    // by now.
    QCOMPARE(await(load), std::optional<QByteArray>("bytes"));
    QVERIFY(!repository.isPhotoCached(id));
    QCOMPARE(await(repository.loadPhoto(id)), std::nullopt);
    QVERIFY(!QFile::exists(store.photoFile(QStringLiteral("photo__%1.jpg").arg(id))));
    await(repository.deletePhoto(id)); // missing: no error
}

// A write that fails part way must leave the earlier file whole. The name is changed first so that
// old and new contents can be told apart.
void TestRepository::failedSaveKeepsTheStoredTemplate()
{
    TempStore store;
    Repository repository(*store.storage);
    Template t = makeTemplate(QStringLiteral("Kept"));
    await(repository.saveTemplate(t));
    const QByteArray stored = readWhole(store.file(QStringLiteral("template__%1.json").arg(t.id)));

    t.name = QStringLiteral("Lost");
    // The hook is asked about the steps of an atomic write; answering true makes that step fail,
    // here the writing of the temporary file.
    store.storage->setFaultHook([](AtomicWriteStep step) { return step == AtomicWriteStep::writeTemp; });
    QVERIFY_THROWS_EXCEPTION(StoreError, await(repository.saveTemplate(t)));
    // Clears the hook, so that nothing after this point is made to fail.
    store.storage->setFaultHook({});
    QCOMPARE(readWhole(store.file(QStringLiteral("template__%1.json").arg(t.id))), stored);
    // value(0) gives a default template if the list is empty, which fails the comparison instead
    // of indexing out of range.
    QCOMPARE(await(repository.loadTemplates()).value(0).name, QStringLiteral("Kept"));
}

// The futures are declared outside the inner block so that they outlive the repository. Its
// destructor, at the closing brace, has to finish the duplicate and the deletion.
void TestRepository::destroyingWaitsForPendingWork()
{
    TempStore store;
    QFuture<Template> duplicate;
    QFuture<void> deletion;
    QString sourceLogo;
    {
        Repository repository(*store.storage);
        Template source = makeTemplate(QStringLiteral("Source"));
        sourceLogo = await(repository.savePhoto("logo"));
        source.logoPhotoId = sourceLogo;
        Inspection inspection = makeInspection(source, day(1));
        // The topic identifier comes from source but is also valid in the inspection, whose
        // template is a copy of it.
        inspection.answerFor(source.sections[0].topics[0].id).photoIds = {await(repository.savePhoto("a"))};
        await(repository.saveInspection(inspection));
        // Chains of several steps, still running when the repository goes.
        duplicate = repository.duplicateTemplate(source, QStringLiteral("Copy"));
        deletion = repository.deleteInspection(inspection);
    }
    // Checked before result() is called, because result() would itself wait for an unfinished
    // future and hide a destructor that had not waited.
    QVERIFY(duplicate.isFinished() && deletion.isFinished());
    const Template copy = duplicate.result();
    // What should remain outside the deleted folder: the copy's own logo, the source's logo and
    // the copy's template. The source has no file because it was never saved. Its logo must
    // survive the deletion even though the inspection's template names it too.
    QStringList expected {QStringLiteral("photos/photo__%1.jpg").arg(*copy.logoPhotoId),
                          QStringLiteral("photos/photo__%1.jpg").arg(sourceLogo),
                          QStringLiteral("template__%1.json").arg(copy.id)};
    expected.sort();
    QStringList files = filesBelow(store.root());
    // The inspection and its photo "a" were moved below this folder, so their entries are left out
    // of the comparison.
    files.removeIf([](const QString &file) { return file.startsWith(deletedFolder + QLatin1Char('/')); });
    QCOMPARE(files, expected);
}

// Creates a main with a core application only, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and must be complete by then.
QTEST_GUILESS_MAIN(TestRepository)
#include "test_repository.moc"
