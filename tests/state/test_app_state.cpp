// The operations of AppState: templates, inspections and the fleet, and their change signals.

#include "state_fixture.h"

#include "core/json_reader.h"
#include "core/json_writer.h"
#include "state/app_state.h"
#include "state/inspection_controller.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QSignalSpy>
#include <QTest>

using namespace statefixture;

namespace {

using App = LoadedApp;

// The names keep the order in which the state lists them, so comparing the result checks the
// sorting too.
QStringList names(const AppState &state)
{
    QStringList out;
    for (const auto &t : state.templates())
        out.append(t->name);
    return out;
}

// Without the second argument the vessel has a name and no particulars.
Vessel vessel(const QString &name, std::initializer_list<std::pair<QString, QString>> particulars = {})
{
    Vessel v;
    v.name = name;
    for (const auto &[key, value] : particulars)
        v.particulars.insert(key, value);
    return v;
}

// Reads the fleet back from its stored file. Comparing it with the fleet in memory shows that both
// hold the same vessels in the same order.
QList<Vessel> storedFleet(MemoryStorage &storage)
{
    QList<Vessel> fleet;
    // The parsed value needs a name of its own: as_array returns a reference into it, which would
    // dangle in the loop if the value were a temporary.
    const boost::json::value stored = parseJson(storage.file(Repository::fleetKey));
    for (const boost::json::value &v : stored.as_array())
        fleet.append(Vessel::fromJson(v.as_object()));
    return fleet;
}

} // namespace

// Every slot that runs checks starts its own App over its own storage. Spies are mostly created
// after the setup, so they count just the calls under test.
class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saveTemplateReplacesOrAppendsInNameOrder();
    void newBlankTemplate();
    void copyImportAndDeleteTemplates();
    void failedImportChangesNothing();
    void startInspectionFillsVesselTopics();
    void startInspectionWithoutVessel();
    void changingOneLeavesItsTwin();
    void deleteInspectionAndLists();
    void deleteThenRestoreListsTheRecordAgain_data();
    void deleteThenRestoreListsTheRecordAgain();
    void inspectionChangedSortsNewestFirst();
    void fleetIsInNameOrderFromTheStart_data();
    void fleetIsInNameOrderFromTheStart();
    void fleetOperations();
    void writeFailureReachesTheCaller();
    void eachChangeNotifiesItsOwnSignal_data();
    void eachChangeNotifiesItsOwnSignal();
};

void TestAppState::saveTemplateReplacesOrAppendsInNameOrder()
{
    MemoryStorage storage;
    App app(storage);
    QSignalSpy changed(&app.state, &AppState::templatesChanged);

    // Stamped with the time of the save, whatever it held before.
    auto tmpl = std::make_shared<Template>(templateWith(QStringLiteral("alpha checks"), {}));
    // A date far in the past, so that a save which left the stamp alone would fall outside the
    // range checked below.
    tmpl->updatedAt = DateTime::local(QDate(2001, 2, 3), 4, 5, 6);
    const DateTime before = DateTime::now();
    await(app.state.saveTemplate(tmpl));
    const DateTime after = DateTime::now();
    QCOMPARE(names(app.state),
             (QStringList {QStringLiteral("alpha checks"), QStringLiteral("Hullmark Form F.17.1")}));
    // The bounds are inclusive because the clock may not have moved between the readings. On
    // failure the stamp is printed with its milliseconds.
    QVERIFY2(before <= tmpl->updatedAt && tmpl->updatedAt <= after,
             qPrintable(tmpl->updatedAt.toQDateTime().toString(Qt::ISODateWithMs)));
    // The new stamp was set on the caller's own object, and the file must hold the very same
    // state, stamp included.
    QCOMPARE(Template::fromJson(parseJsonObject(storage.file(Repository::templateKey(tmpl->id)))), *tmpl);
    QCOMPARE(changed.size(), 1);

    // Edited in place and saved under a new name: moves to its place, stays one entry.
    tmpl->name = QStringLiteral("Zulu checks");
    await(app.state.saveTemplate(tmpl));
    QCOMPARE(names(app.state),
             (QStringList {QStringLiteral("Hullmark Form F.17.1"), QStringLiteral("Zulu checks")}));
    // This compares pointers: the list still holds the object that was passed in, not a copy of
    // it.
    QCOMPARE(app.state.templates().last(), tmpl);

    // A name starting with a capital B comes after one starting with a small a.
    await(app.state.saveTemplate(std::make_shared<Template>(templateWith(QStringLiteral("Bravo"), {}))));
    await(app.state.saveTemplate(std::make_shared<Template>(templateWith(QStringLiteral("able"), {}))));
    // Names sort without regard to case. By character code "Bravo" would come first, since capital
    // letters precede small ones. Only the first two entries matter here.
    QCOMPARE(names(app.state).mid(0, 2), (QStringList {QStringLiteral("able"), QStringLiteral("Bravo")}));
}

void TestAppState::newBlankTemplate()
{
    MemoryStorage storage;
    App app(storage);
    // The returned template is already stored and listed, so the caller needs no extra save.
    const auto tmpl = await(app.state.newBlankTemplate(QStringLiteral("Bunker survey")));
    QCOMPARE(tmpl->name, QStringLiteral("Bunker survey"));
    QCOMPARE(tmpl->sections.size(), 1);
    QCOMPARE(tmpl->sections[0].number, 1);
    QCOMPARE(tmpl->sections[0].title, QStringLiteral("Section 1"));
    QVERIFY(tmpl->sections[0].topics.isEmpty());
    QVERIFY(tmpl->initialFields.isEmpty());
    QCOMPARE(tmpl->settings, TemplateSettings());
    QCOMPARE(tmpl->lookups, Lookups());
    // The search compares pointers, so the returned object has to be the listed one itself.
    QVERIFY(app.state.templates().contains(tmpl));
    QVERIFY(storage.contains(Repository::templateKey(tmpl->id)));
}

void TestAppState::copyImportAndDeleteTemplates()
{
    MemoryStorage storage;
    App app(storage);
    const auto source = app.state.templates().first();

    const auto copy = await(app.state.copyTemplate(source, QStringLiteral("A copy")));
    QCOMPARE(names(app.state), (QStringList {QStringLiteral("A copy"), source->name}));
    // The id goes into the storage key. A copy that kept the source's id would overwrite the
    // source's file.
    QVERIFY(copy->id != source->id);
    QVERIFY(storage.contains(Repository::templateKey(copy->id)));

    // The source's own export is the hard case for an import: only a new id keeps the result from
    // taking the source's place.
    const auto imported = await(app.state.importTemplate(app.repository.exportTemplateJson(*source)));
    QCOMPARE(imported->name, source->name);
    QVERIFY(imported->id != source->id);
    // The original, the copy and the import make three. Two of them have the same name, so names
    // need not be unique.
    QCOMPARE(app.state.templates().size(), 3);

    QSignalSpy changed(&app.state, &AppState::templatesChanged);
    await(app.state.deleteTemplate(copy));
    QCOMPARE(app.state.templates().size(), 2);
    QVERIFY(!app.state.templates().contains(copy));
    QVERIFY(!storage.contains(Repository::templateKey(copy->id)));
    QCOMPARE(changed.size(), 1);
}

void TestAppState::failedImportChangesNothing()
{
    MemoryStorage storage;
    App app(storage);
    // Starting the App may write files of its own, so the test compares with the count at this
    // point and not with zero.
    const int writes = int(storage.writes().size());
    QSignalSpy changed(&app.state, &AppState::templatesChanged);
    // Two kinds of bad input are tried: well-formed JSON that holds nothing but a name, and then
    // text that breaks off inside an array. Both must end in the same exception type.
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             await(app.state.importTemplate(QStringLiteral(R"({"name":"no id"})"))));
    QVERIFY_THROWS_EXCEPTION(FormatError, await(app.state.importTemplate(QStringLiteral("[1, 2"))));
    QCOMPARE(app.state.templates().size(), 1);
    QCOMPARE(storage.writes().size(), writes);
    QCOMPARE(changed.size(), 0);
}

void TestAppState::startInspectionFillsVesselTopics()
{
    MemoryStorage storage;
    App app(storage);
    TopicDef flag = topic(QStringLiteral("1.1"), QStringLiteral("Flag"), FieldType::text);
    flag.vesselKey = QStringLiteral("flag");
    // The copy keeps the same vesselKey, so one particular has to fill two topics. It needs its
    // own id because answers are kept by topic id.
    TopicDef flagAgain = flag;
    flagAgain.id = QStringLiteral("flag-again");
    TopicDef grt = topic(QStringLiteral("1.2"), QStringLiteral("GRT"), FieldType::text);
    grt.vesselKey = QStringLiteral("grt");
    TopicDef name = topic(QStringLiteral("1.3"), QStringLiteral("Name"), FieldType::text);
    name.vesselKey = QStringLiteral("name");
    auto tmpl = std::make_shared<Template>(templateWith(QStringLiteral("T"), {flag, grt, name, flagAgain}));
    await(app.state.saveTemplate(tmpl));

    OrderedMap<QString, QString> header;
    header.insert(QStringLiteral("h-vessel"), QStringLiteral("Silver Tern"));
    // Taken before the start, as the lower bound for the time stamps of the filled answers.
    const DateTime start = DateTime::now();
    const auto inspection = await(app.state.startInspection(
        tmpl, header,
        vessel(QStringLiteral("Silver Tern"), {{QStringLiteral("flag"), QStringLiteral("Malta")}})));

    QCOMPARE(inspection->templateId, tmpl->id);
    QCOMPARE(inspection->tmpl.sections, tmpl->sections);
    QCOMPARE(inspection->initialData, header);
    // Only topics whose key is among the particulars get an answer. The vessel has no "grt", and
    // its name is a separate field and not a particular, so "name" stays unanswered as well.
    QCOMPARE(inspection->answers.keys(), (QList<QString> {flag.id, flagAgain.id}));
    for (const QString &id : {flag.id, flagAgain.id}) {
        // The comparison of the keys above would have ended the test if an answer were missing, so
        // the pointer can be used without a check.
        const Answer *answer = inspection->existingAnswer(id);
        QCOMPARE(answer->value, QStringLiteral("Malta"));
        QVERIFY(answer->answeredAt && !(*answer->answeredAt < start));
    }
    // The list entry must hand out the same object that startInspection returned, so later edits
    // to it are seen through the list.
    QCOMPARE(app.state.inspections().first()->record(), inspection);
    QCOMPARE(app.state.drafts().first()->record(), inspection);
    QVERIFY(app.state.finished().isEmpty());
    // The filled answers must already be in the file, with no further save.
    QCOMPARE(Inspection::fromJson(parseJsonObject(storage.file(Repository::inspectionKey(inspection->id)))),
             *inspection);

    // The copy is frozen: editing the template later does not reach it.
    tmpl->sections[0].topics[0].label = QStringLiteral("Changed");
    QCOMPARE(inspection->tmpl.sections[0].topics[0].label, QStringLiteral("Flag"));
}

void TestAppState::startInspectionWithoutVessel()
{
    MemoryStorage storage;
    App app(storage);
    // Neither header data nor a vessel is given. The inspection is still created and stored, only
    // without answers.
    const auto inspection = await(app.state.startInspection(app.state.templates().first(), {}));
    QVERIFY(inspection->answers.isEmpty());
    QVERIFY(storage.contains(Repository::inspectionKey(inspection->id)));
}

void TestAppState::changingOneLeavesItsTwin()
{
    // Two inspections stored with the same template copy, byte for byte.
    MemoryStorage storage;
    const Template tmpl
        = templateWith(QStringLiteral("Hull"), {topic(QStringLiteral("1"), QStringLiteral("A"))});
    for (const QString &id : {QStringLiteral("one"), QStringLiteral("two")}) {
        Inspection inspection;
        inspection.id = id;
        inspection.tmpl = tmpl;
        // Both files must be in place before the App is built, because it picks up the stored
        // inspections when it loads.
        storage.put(Repository::inspectionKey(id), writeJsonCompact(inspection.toJson()));
    }
    App app(storage);
    const QByteArray twinFile = storage.file(Repository::inspectionKey(QStringLiteral("two")));
    std::shared_ptr<Inspection> one;
    std::shared_ptr<Inspection> two;
    // The id decides which pointer is filled, so the test does not rely on the order of the list.
    for (const auto &entry : app.state.inspections())
        (entry->id() == QStringLiteral("one") ? one : two) = await(app.state.openInspection(entry));
    // A copy of the value, not another pointer. A second pointer would follow any unwanted change
    // and the comparison would prove nothing.
    const Inspection twinBefore = *two;

    InspectionController controller(app.state, one, app.repository);
    controller.setValue(tmpl.sections[0].topics[0], QStringLiteral("No"));
    // Changes the template copy inside the one inspection directly. If both shared their template
    // data, the new label would show up in the twin.
    one->tmpl.sections[0].topics[0].label = QStringLiteral("Changed");
    // The save must be complete before the twin's file is compared, or a wrong write could come
    // after the check.
    await(controller.saveNow());

    QCOMPARE(*two, twinBefore);
    QCOMPARE(two->tmpl.sections[0].topics[0].label, QStringLiteral("A"));
    QCOMPARE(storage.file(Repository::inspectionKey(QStringLiteral("two"))), twinFile);
    // Saving puts the edited inspection first and brings its summary up to date, with one answer.
    // The twin stays last with none.
    QCOMPARE(app.state.inspections().first()->summary().answered, 1);
    QCOMPARE(app.state.inspections().last()->summary().answered, 0);
}

void TestAppState::deleteInspectionAndLists()
{
    MemoryStorage storage;
    App app(storage);
    const auto tmpl = app.state.templates().first();
    const auto first = await(app.state.startInspection(tmpl, {}));
    const auto second = await(app.state.startInspection(tmpl, {}));
    // Set on the object alone, without a save or a notice to the state. The lists below must sort
    // it into the finished ones by asking the record itself.
    second->completed = true;
    // The inspection started last is listed first.
    QCOMPARE(records(app.state.inspections()), (QList<std::shared_ptr<Inspection>> {second, first}));
    QCOMPARE(records(app.state.drafts()), QList<std::shared_ptr<Inspection>> {first});
    QCOMPARE(records(app.state.finished()), QList<std::shared_ptr<Inspection>> {second});

    // The photo id is added in memory and never saved, so the deletion can learn of the photo only
    // from the record it is given.
    first->answerFor(tmpl->sections[0].topics[0].id).photoIds = {QStringLiteral("p1")};
    storage.put(Repository::photoKey(QStringLiteral("p1")), "jpeg");
    await(app.state.deleteInspection(first));
    QCOMPARE(records(app.state.inspections()), QList<std::shared_ptr<Inspection>> {second});
    // The photo's file goes together with the inspection's. Otherwise it would stay in the storage
    // with no record pointing to it.
    QVERIFY(!storage.contains(Repository::inspectionKey(first->id)));
    QVERIFY(!storage.contains(Repository::photoKey(QStringLiteral("p1"))));
}

void TestAppState::deleteThenRestoreListsTheRecordAgain_data()
{
    QTest::addColumn<bool>("isTemplate");
    // Both kinds share the steps up to the restore. The flag picks what is deleted and which
    // signal and list are checked.
    QTest::newRow("inspection") << false;
    QTest::newRow("template") << true;
}

void TestAppState::deleteThenRestoreListsTheRecordAgain()
{
    QFETCH(bool, isTemplate);
    MemoryStorage storage;
    App app(storage);
    const auto tmpl = await(app.state.copyTemplate(app.state.templates().first(), QStringLiteral("Copy")));
    const auto inspection = await(app.state.startInspection(tmpl, {}));
    inspection->answerFor(tmpl->sections[0].topics[0].id).photoIds = {QStringLiteral("p1")};
    // Saved this time, because the restored record is compared with this object and so the photo
    // id has to be in the file.
    await(app.repository.saveInspection(*inspection));
    storage.put(Repository::photoKey(QStringLiteral("p1")), "jpeg");

    if (isTemplate)
        await(app.state.deleteTemplate(tmpl));
    else
        await(app.state.deleteInspection(inspection));
    const QList<Repository::DeletedRecord> deleted = await(app.state.deletedRecords());
    // Exactly one record is expected: the inspection's photo must not show up as a deleted record
    // of its own.
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted[0].isTemplate, isTemplate);

    // The spies start after the deletion, which sends a signal itself, so they count the restore
    // alone.
    QSignalSpy templatesChanged(&app.state, &AppState::templatesChanged);
    QSignalSpy inspectionsChanged(&app.state, &AppState::inspectionsChanged);
    await(app.state.restoreDeleted(deleted[0]));
    QVERIFY(await(app.state.deletedRecords()).isEmpty());
    // The template row ends inside this branch; the checks below it concern only the inspection.
    if (isTemplate) {
        QCOMPARE(templatesChanged.size(), 1);
        QVERIFY(names(app.state).contains(QStringLiteral("Copy")));
        return;
    }
    QCOMPARE(inspectionsChanged.size(), 1);
    QCOMPARE(app.state.inspections().size(), 1);
    const auto restored = await(app.state.openInspection(app.state.inspections().first()));
    // Compared by value, since what matters is that the content comes back complete.
    QCOMPARE(*restored, *inspection);
    QCOMPARE(storage.file(Repository::photoKey(QStringLiteral("p1"))), QByteArray("jpeg"));
}

void TestAppState::inspectionChangedSortsNewestFirst()
{
    MemoryStorage storage;
    App app(storage);
    const auto tmpl = app.state.templates().first();
    const auto older = await(app.state.startInspection(tmpl, {}));
    const auto newer = await(app.state.startInspection(tmpl, {}));
    // Saving through the repository goes past the state. The older inspection now has the latest
    // save, but the list does not know it yet, as the next check shows.
    await(app.repository.saveInspection(*older));
    QCOMPARE(app.state.inspections().first()->record(), newer);
    QSignalSpy changed(&app.state, &AppState::inspectionsChanged);
    // This call is what makes the state sort again. Code that saves through the repository has to
    // follow up with it, or the list keeps its old order.
    app.state.inspectionChanged();
    QCOMPARE(app.state.inspections().first()->record(), older);
    QCOMPARE(changed.size(), 1);
}

void TestAppState::fleetIsInNameOrderFromTheStart_data()
{
    QTest::addColumn<QStringList>("storedNames"); // empty: no fleet file, the built-in fleet

    // The empty list means that no file is put into the storage, so the App falls back to its
    // built-in vessels.
    QTest::newRow("built-in fleet") << QStringList();
    QTest::newRow("stored fleet")
        << QStringList {QStringLiteral("delta"), QStringLiteral("Alpha"), QStringLiteral("charlie"),
                        QStringLiteral("bravo")};
}

void TestAppState::fleetIsInNameOrderFromTheStart()
{
    QFETCH(QStringList, storedNames);
    MemoryStorage storage;
    QByteArray stored;
    if (!storedNames.isEmpty()) {
        boost::json::array array;
        for (const QString &name : storedNames)
            array.emplace_back(vessel(name).toJson());
        // The exact bytes are kept for the comparison at the end. The names are stored out of
        // order on purpose.
        stored = writeJsonCompact(array);
        storage.put(Repository::fleetKey, stored);
    }
    App app(storage);

    const QStringList shown = app.state.vesselNames();
    QVERIFY(!shown.isEmpty());
    QStringList sorted = shown;
    // The expected order is worked out by the test itself, ignoring case. A stable sort leaves
    // names that differ only in case as they were shown, so such a tie cannot fail the test.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.toLower() < b.toLower(); });
    QCOMPARE(shown, sorted);
    if (!storedNames.isEmpty()) {
        QCOMPARE(shown.size(), storedNames.size());
        // The sorting happens in memory only. The file keeps its order until the fleet is really
        // changed.
        QCOMPARE(storage.file(Repository::fleetKey), stored); // read, not written again
    }
}

void TestAppState::fleetOperations()
{
    MemoryStorage storage;
    App app(storage);
    // The storage is empty, so this is the built-in fleet. The later sizes are counted from here.
    QCOMPARE(app.state.fleet().size(), 23);
    const int size = 23;

    // A previous name not in the fleet appends; the fleet stays in name order.
    await(app.state.upsertVessel(
        vessel(QStringLiteral("aaa first"), {{QStringLiteral("imo"), QStringLiteral("1")}}),
        QStringLiteral("not there")));
    QCOMPARE(app.state.fleet().size(), size + 1);
    QCOMPARE(app.state.fleet().first().name, QStringLiteral("aaa first"));

    // Renaming replaces the entry found by the previous name.
    await(app.state.upsertVessel(vessel(QStringLiteral("Zz renamed")), QStringLiteral("aaa first")));
    // The size has not changed, so the renamed vessel took the place of the old entry and was then
    // moved to the end by its new name.
    QCOMPARE(app.state.fleet().size(), size + 1);
    QCOMPARE(app.state.fleet().last().name, QStringLiteral("Zz renamed"));
    QVERIFY(!app.state.vesselByName(QStringLiteral("aaa first")));
    QVERIFY(app.state.vesselByName(QStringLiteral("Zz renamed")));
    QVERIFY(!app.state.vesselByName(QStringLiteral("zz renamed"))); // exact
    // The file must follow every change, in the same order as the list in memory.
    QCOMPARE(storedFleet(storage), app.state.fleet());

    // Deleting removes every vessel of that name.
    await(app.state.upsertVessel(vessel(QStringLiteral("Twin"))));
    // The previous name is not in the fleet, so this appends a second "Twin" beside the first.
    // Names of vessels need not be unique.
    await(app.state.upsertVessel(
        vessel(QStringLiteral("Twin"), {{QStringLiteral("flag"), QStringLiteral("Malta")}}),
        QStringLiteral("no such")));
    QCOMPARE(app.state.vesselNames().count(QStringLiteral("Twin")), 2);
    QSignalSpy changed(&app.state, &AppState::fleetChanged);
    // The vessel passed in has no flag while one of the twins does, and still both go: the match
    // is by name and not by the whole vessel.
    await(app.state.deleteVessel(vessel(QStringLiteral("Twin"))));
    QCOMPARE(app.state.vesselNames().count(QStringLiteral("Twin")), 0);
    QCOMPARE(storedFleet(storage), app.state.fleet());
    // Two entries were removed in one operation, so there is one signal.
    QCOMPARE(changed.size(), 1);
}

void TestAppState::writeFailureReachesTheCaller()
{
    MemoryStorage storage;
    App app(storage);
    // Switched on only after the App has started, so that loading works normally and just the
    // operations below fail.
    storage.failWrites(true);
    QSignalSpy templatesChanged(&app.state, &AppState::templatesChanged);
    QSignalSpy inspectionsChanged(&app.state, &AppState::inspectionsChanged);
    QSignalSpy fleetChanged(&app.state, &AppState::fleetChanged);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(app.state.newBlankTemplate(QStringLiteral("x"))));
    // The template exists and is valid, so the failing write is the only thing that can stop this
    // start.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(app.state.startInspection(app.state.templates().first(), {})));
    QVERIFY_THROWS_EXCEPTION(StoreError, await(app.state.upsertVessel(vessel(QStringLiteral("New")))));
    // The error reaches the caller and the lists stay as they were. A screen must not show a
    // record that was never stored, so no signal is sent either.
    QCOMPARE(app.state.templates().size(), 1);
    QVERIFY(app.state.inspections().isEmpty());
    QCOMPARE(app.state.fleet().size(), 23);
    QCOMPARE(templatesChanged.size(), 0);
    QCOMPARE(inspectionsChanged.size(), 0);
    QCOMPARE(fleetChanged.size(), 0);
}

void TestAppState::eachChangeNotifiesItsOwnSignal_data()
{
    // The screens follow only the signal of what they show: a change that notified another
    // one would leave them stale.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("notified"); // templatesChanged, inspectionsChanged, fleetChanged
    QTest::newRow("save a template") << QStringLiteral("saveTemplate") << QList<int> {1, 0, 0};
    QTest::newRow("copy a template") << QStringLiteral("copyTemplate") << QList<int> {1, 0, 0};
    QTest::newRow("import a template") << QStringLiteral("importTemplate") << QList<int> {1, 0, 0};
    QTest::newRow("delete a template") << QStringLiteral("deleteTemplate") << QList<int> {1, 0, 0};
    QTest::newRow("start an inspection") << QStringLiteral("startInspection") << QList<int> {0, 1, 0};
    // This one writes nothing. It is the notice given after an inspection was saved elsewhere, and
    // it must still reach the inspection screens.
    QTest::newRow("an inspection saved") << QStringLiteral("inspectionChanged") << QList<int> {0, 1, 0};
    QTest::newRow("delete an inspection") << QStringLiteral("deleteInspection") << QList<int> {0, 1, 0};
    QTest::newRow("add a vessel") << QStringLiteral("upsertVessel") << QList<int> {0, 0, 1};
    QTest::newRow("delete a vessel") << QStringLiteral("deleteVessel") << QList<int> {0, 0, 1};
}

void TestAppState::eachChangeNotifiesItsOwnSignal()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, notified);
    MemoryStorage storage;
    App app(storage);
    const std::shared_ptr<Template> tmpl = app.state.templates().first();
    // Started before the spies exist, because it sends inspectionsChanged itself. It also provides
    // the inspection that the delete row needs.
    const std::shared_ptr<Inspection> inspection = await(app.state.startInspection(tmpl, {}));
    QSignalSpy templates(&app.state, &AppState::templatesChanged);
    QSignalSpy inspections(&app.state, &AppState::inspectionsChanged);
    QSignalSpy fleet(&app.state, &AppState::fleetChanged);

    // A name that matches no branch ends in QFAIL. Without that, a misspelt row would be reported
    // as a wrong signal count.
    if (operation == QStringLiteral("saveTemplate"))
        await(app.state.saveTemplate(tmpl));
    else if (operation == QStringLiteral("copyTemplate"))
        await(app.state.copyTemplate(tmpl, QStringLiteral("Copy")));
    else if (operation == QStringLiteral("importTemplate"))
        await(app.state.importTemplate(app.repository.exportTemplateJson(*tmpl)));
    else if (operation == QStringLiteral("deleteTemplate"))
        await(app.state.deleteTemplate(tmpl));
    else if (operation == QStringLiteral("startInspection"))
        await(app.state.startInspection(tmpl, {}));
    else if (operation == QStringLiteral("inspectionChanged"))
        app.state.inspectionChanged();
    else if (operation == QStringLiteral("deleteInspection"))
        await(app.state.deleteInspection(inspection));
    else if (operation == QStringLiteral("upsertVessel"))
        await(app.state.upsertVessel(vessel(QStringLiteral("New"))));
    else if (operation == QStringLiteral("deleteVessel"))
        await(app.state.deleteVessel(app.state.fleet().first()));
    else
        QFAIL("unknown operation");
    // The order of the counts must match that of the column. The outer parentheses keep the macro
    // from splitting its arguments at the commas inside the braces.
    QCOMPARE((QList<int> {int(templates.size()), int(inspections.size()), int(fleet.size())}), notified);
}

// The state is tested without any screen. The spies stand in for the screens, so no GUI is needed.
QTEST_GUILESS_MAIN(TestAppState)
#include "test_app_state.moc"
