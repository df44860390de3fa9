// What other programs (a sync tool, a copy by hand) do to the data folder while the program
// runs: taken in without a restart, and never written over.

#include "state_fixture.h"

#include "core/json_writer.h"
#include "state/app_state.h"
#include "state/folder_watcher.h"
#include "state/inspection_controller.h"
#include "state/inspection_saver.h"
#include "state/template_editor.h"
#include "store/io_storage.h"
#include "store/repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace statefixture;

namespace {

// Given as both asset files, so that load runs without them. The test still takes a first template
// from the state afterwards, so loading has to provide one regardless.
const QString missingFile = QStringLiteral("/nonexistent/hullmark-asset.txt");

// An inspection of the first template, started and so written here.
std::shared_ptr<Inspection> started(LoadedApp &app)
{
    return await(app.state.startInspection(app.state.templates().first(), {}));
}

// Templates are put into the storage as plain compact JSON, the way another program would leave
// them, without going through the repository.
QByteArray templateBytes(const Template &tmpl)
{
    return writeJsonCompact(tmpl.toJson());
}

// The inspection as another program changed it: the first topic answered "theirs".
Inspection changedElsewhere(const Inspection &inspection)
{
    // A separate copy that keeps the id, so its bytes belong under the same key as the inspection
    // held in memory.
    Inspection theirs = inspection;
    theirs.answerFor(theirs.tmpl.sections[0].topics[0].id).remarks = QStringLiteral("theirs");
    return theirs;
}

} // namespace

// The tests play the other program by writing to the storage behind the app's back, then either
// let the app write or ask it to look at the folder. The rule throughout is that a record without
// unsaved edits takes the other version, while one with edits keeps its own and sets the other's
// file aside. Most tests use the store in memory; the two about watching need a real folder,
// because the file system must send the notices.
class TestFolderChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeKeepsTheOtherVersion();
    void filesAddedAndRemovedAreListed();
    void recordWithoutEditsIsReloaded();
    void recordWithEditsKeepsBothVersions();
    void watcherTellsOnceAfterABurst();
    void fileSyncedInWhileRunningIsListed();
    void unreadableFileFoundWhileRunningIsListed();
};

void TestFolderChanges::writeKeepsTheOtherVersion()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> inspection = started(app);
    const QString key = Repository::inspectionKey(inspection->id);
    // Taken before the edit below, so the stored file and the record in memory each hold a change
    // the other lacks.
    const QByteArray theirs = Repository::inspectionBytes(changedElsewhere(*inspection));
    storage.put(key, theirs);

    // The spy has to be in place before the flush, as the signal is sent in the course of that
    // write.
    QSignalSpy kept(&app.state, &AppState::otherVersionKept);
    InspectionController controller(app.state, inspection, app.repository);
    controller.setValue(inspection->tmpl.sections[0].topics[0], QStringLiteral("Yes"));
    await(app.state.flushInspections());

    QCOMPARE(Repository::inspectionFromBytes(storage.file(key)), *inspection);
    const QString keptAs = keyFileName(key);
    // The other version is kept byte for byte under the key's file name, while the key itself now
    // holds ours. The two are not merged.
    QCOMPARE(storage.setAsideFiles().value(keptAs), theirs);
    QTRY_COMPARE(kept.size(), 1);
    QCOMPARE(kept.first(), (QList<QVariant> {key, keptAs}));
}

void TestFolderChanges::filesAddedAndRemovedAreListed()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> mine = started(app);
    const Template &form = *app.state.templates().first();

    // From the other computer: a new inspection, a new template, a conflict copy of ours.
    Inspection arrived = *mine;
    arrived.id = QStringLiteral("arrived");
    storage.put(Repository::inspectionKey(arrived.id), Repository::inspectionBytes(arrived));
    const Template newTemplate = form.copy(QStringLiteral("tnew"), QStringLiteral("Arrived form"));
    storage.put(Repository::templateKey(newTemplate.id), templateBytes(newTemplate));
    // The record inside still has our inspection's id; only the key differs. It must therefore be
    // listed as a copy under its own key, and not appear as a second inspection with the same id.
    const QString copyKey = QStringLiteral("inspection/%1 (conflicted copy).json").arg(mine->id);
    storage.put(copyKey, Repository::inspectionBytes(changedElsewhere(*mine)));

    QSignalSpy inspections(&app.state, &AppState::inspectionsChanged);
    QSignalSpy templates(&app.state, &AppState::templatesChanged);
    QSignalSpy reloaded(&app.state, &AppState::recordReloaded);
    await(app.state.refreshFromFolder());
    // Two inspection files arrived, yet the list announces itself once per look at the folder, not
    // once per file.
    QCOMPARE(inspections.size(), 1);
    QCOMPARE(templates.size(), 1);
    QCOMPARE(reloaded.size(), 0); // our own file is as we wrote it
    QStringList ids;
    for (const auto &entry : app.state.inspections())
        ids.append(entry->id());
    QStringList expected {QStringLiteral("arrived"), mine->id};
    ids.sort();
    expected.sort();
    QCOMPARE(ids, expected);
    QCOMPARE(app.state.inspectionCopies().size(), 1);
    QCOMPARE(app.state.inspectionCopies().first()->key(), copyKey);
    QVERIFY(std::any_of(app.state.templates().cbegin(), app.state.templates().cend(),
                        [](const auto &t) { return t->name == QLatin1String("Arrived form"); }));

    // Another look finds nothing new.
    await(app.state.refreshFromFolder());
    // Still 1: a look that finds nothing new sends no signal.
    QCOMPARE(inspections.size(), 1);

    // Gone from the folder: gone from the lists, but for one edited here.
    await(storage.remove(Repository::inspectionKey(arrived.id)));
    await(storage.remove(copyKey));
    // Our own file is removed as well. The saver requested next is what marks this inspection as
    // edited here, and it must exist before the refresh; the arrived inspection has none and is
    // dropped.
    await(storage.remove(Repository::inspectionKey(mine->id)));
    (void)app.state.saverFor(mine);
    await(app.state.refreshFromFolder());
    QCOMPARE(app.state.inspections().size(), 1);
    // The entry must still hold the very same object, not a record read again.
    QCOMPARE(app.state.inspections().first()->record(), mine);
    QVERIFY(app.state.inspectionCopies().isEmpty());
}

void TestFolderChanges::recordWithoutEditsIsReloaded()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> inspection = started(app);
    InspectionController controller(app.state, inspection, app.repository);
    // Both records are changed and written here first. That leaves no unsaved edits, which is the
    // condition for a reload, and gives the app a last written version that the files put below
    // differ from.
    controller.setValue(inspection->tmpl.sections[0].topics[0], QStringLiteral("Yes"));
    await(app.state.flushInspections());
    const std::shared_ptr<Template> tmpl = app.state.templates().first();
    TemplateEditor editor(app.state, tmpl);
    await(editor.rename(QStringLiteral("Renamed here")));

    const Inspection theirs = changedElsewhere(*inspection);
    storage.put(Repository::inspectionKey(inspection->id), Repository::inspectionBytes(theirs));
    Template theirTemplate = *tmpl;
    theirTemplate.name = QStringLiteral("Renamed there");
    storage.put(Repository::templateKey(tmpl->id), templateBytes(theirTemplate));

    QSignalSpy controllerChanged(&controller, &InspectionController::changed);
    QSignalSpy editorChanged(&editor, &TemplateEditor::changed);
    QSignalSpy reloaded(&app.state, &AppState::recordReloaded);
    await(app.state.refreshFromFolder());
    // Compared through the pointer taken at the start: the reload has to fill the existing object,
    // since the controller and the editor go on using it.
    QCOMPARE(*inspection, theirs); // the same object, which every page shows
    QCOMPARE(*tmpl, theirTemplate);
    // One for the inspection and one for the template.
    QCOMPARE(reloaded.size(), 2);
    QCOMPARE(controllerChanged.size(), 1);
    QCOMPARE(editorChanged.size(), 1);

    // What is in memory now is theirs: the next write keeps no copy of it.
    controller.setValue(inspection->tmpl.sections[0].topics[1], QStringLiteral("No"));
    await(app.state.flushInspections());
    QVERIFY(storage.setAsideFiles().isEmpty());
}

void TestFolderChanges::recordWithEditsKeepsBothVersions()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> inspection = started(app);
    InspectionController controller(app.state, inspection, app.repository);
    // The edit here is on the second topic and theirs on the first. Even so the versions are not
    // combined: ours stays at the key and theirs is set aside whole.
    const TopicDef &topic = inspection->tmpl.sections[0].topics[1];
    // Typed, not yet written.
    controller.setValue(topic, QStringLiteral("typed here"), false);
    const QString key = Repository::inspectionKey(inspection->id);
    const QByteArray theirs = Repository::inspectionBytes(changedElsewhere(*inspection));
    storage.put(key, theirs);

    QSignalSpy reloaded(&app.state, &AppState::recordReloaded);
    await(app.state.refreshFromFolder());
    // An inspection with typing still to be written is passed over by the refresh, otherwise the
    // typed text would be lost.
    QCOMPARE(reloaded.size(), 0);
    QCOMPARE(inspection->answerFor(topic.id).value, QStringLiteral("typed here"));

    await(app.state.flushInspections());
    QCOMPARE(Repository::inspectionFromBytes(storage.file(key)).answerFor(topic.id).value,
             QStringLiteral("typed here"));
    QCOMPARE(storage.setAsideFiles().value(keyFileName(key)), theirs);
}

void TestFolderChanges::watcherTellsOnceAfterABurst()
{
    QTemporaryDir folder;
    FolderWatcher watcher(folder.path());
    QSignalSpy changed(&watcher, &FolderWatcher::changed);
    for (const char *name : {"a.json", "b.json", "c.json"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The notice comes from the operating system at a time of its own, so the test waits for the
    // timer to start. It then fires the timer by hand, which spares it the wait for the folder to
    // settle.
    QTRY_VERIFY(watcher.settleTimer().isActive());
    // Starting the timer alone tells nobody; the signal comes when it fires, once for all three
    // files.
    QVERIFY(changed.isEmpty());
    QVERIFY(fireTimer(watcher.settleTimer()));
    QCOMPARE(changed.size(), 1);
}

void TestFolderChanges::fileSyncedInWhileRunningIsListed()
{
    QTemporaryDir folder;
    // Data and cache are separate folders under the temporary one, so cache files written by the
    // app don't land among the watched data.
    IoStorage storage(folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("cache")));
    Repository repository(storage);
    AppState state(repository);
    state.setAssetFiles(missingFile, missingFile);
    await(state.load());
    QVERIFY(state.folderWatcher() != nullptr);
    QVERIFY(state.inspections().isEmpty());

    // As a sync tool delivers a file: written beside, then renamed into place.
    Inspection arrived;
    arrived.id = QStringLiteral("arrived");
    arrived.tmpl = *state.templates().first();
    arrived.templateId = arrived.tmpl.id;
    // On disk the record with the id "arrived" has this name, with two underscores where its key
    // has a slash.
    const QString file = folder.filePath(QStringLiteral("data/inspection__arrived.json"));
    QFile partial(file + QStringLiteral(".part"));
    QVERIFY(partial.open(QIODevice::WriteOnly));
    partial.write(Repository::inspectionBytes(arrived));
    partial.close();
    QVERIFY(QFile::rename(partial.fileName(), file));

    // The event loop has not run since the rename, so no notice can have been handled yet and the
    // spy misses nothing.
    QSignalSpy listed(&state, &AppState::inspectionsChanged);
    QTRY_VERIFY(state.folderWatcher()->settleTimer().isActive());
    QVERIFY(fireTimer(state.folderWatcher()->settleTimer()));
    QTRY_COMPARE(listed.size(), 1);
    QCOMPARE(state.inspections().size(), 1);
    QCOMPARE(state.inspections().first()->id(), QStringLiteral("arrived"));
}

void TestFolderChanges::unreadableFileFoundWhileRunningIsListed()
{
    MemoryStorage storage;
    LoadedApp app(storage);
    const std::shared_ptr<Inspection> mine = started(app);
    QVERIFY(app.state.unreadableFiles().isEmpty());
    QSignalSpy changed(&app.state, &AppState::unreadableFilesChanged);

    // Half written by a sync tool: listed with its reason, left as it is.
    const QString key = Repository::inspectionKey(QStringLiteral("arrived"));
    Inspection arrived = *mine;
    arrived.id = QStringLiteral("arrived");
    const QByteArray whole = Repository::inspectionBytes(arrived);
    // Cutting the bytes in half leaves JSON that cannot be parsed, as a transfer in progress
    // would.
    storage.put(key, whole.left(whole.size() / 2));
    await(app.state.refreshFromFolder());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(app.state.unreadableFiles().size(), 1);
    QCOMPARE(app.state.unreadableFiles().first().key, key);
    QVERIFY(!app.state.unreadableFiles().first().reason.isEmpty());
    // The app must not repair or replace the file, because the rest of it may still be on its way.
    QCOMPARE(storage.file(key), whole.left(whole.size() / 2));
    QCOMPARE(app.state.inspections().size(), 1);

    // Whole at the next change: taken in and off the list.
    storage.put(key, whole);
    await(app.state.refreshFromFolder());
    QCOMPARE(changed.size(), 2);
    QVERIFY(app.state.unreadableFiles().isEmpty());
    QCOMPARE(app.state.inspections().size(), 2);

    // Broken again, then gone: off the list once gone.
    storage.put(key, QByteArray("{"));
    await(app.state.refreshFromFolder());
    QCOMPARE(app.state.unreadableFiles().size(), 1);
    await(storage.remove(key));
    await(app.state.refreshFromFolder());
    QVERIFY(app.state.unreadableFiles().isEmpty());
    // One signal for each change of the list: broken, whole, broken again, gone.
    QCOMPARE(changed.size(), 4);
}

QTEST_GUILESS_MAIN(TestFolderChanges)
#include "test_folder_changes.moc"
