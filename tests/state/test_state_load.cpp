// Start-up load of AppState over prepared stores, and the upgrades of older stores.

#include "state_fixture.h"

#include "core/ids.h"
#include "core/inspection_summary.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "state/admin_settings.h"
#include "state/app_state.h"
#include "state/inspection_index.h"
#include "state/store_loader.h"
#include "state/template_upgrades.h"
#include "store/f171_form.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "store/seed_data.h"
#include "store/settings_store.h"
#include "store/store_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace statefixture;

namespace {

// HULLMARK_SOURCE_DIR is a macro holding a string literal, so the compiler joins it with the path
// that follows. The asset paths thus point into the source tree and do not depend on the folder
// the test is run from.
const QString formFile = QStringLiteral(HULLMARK_SOURCE_DIR "/assets/f171_form.txt");
const QString categoriesFile = QStringLiteral(HULLMARK_SOURCE_DIR "/assets/findings_categories.txt");
// A path that is expected not to exist. Handed over as an asset file it makes the load take its
// branch for a missing asset, which the tests tell apart by the template name or the categories
// that result.
const QString missingFile = QStringLiteral("/nonexistent/hullmark-asset.txt");
// The name of the template built from the form asset. The sample is called "Hullmark Form F.17.1"
// instead, so the name alone shows which of the two a load has listed.
const QString builtFormName = QStringLiteral("Hullmark Report (F.17.1)");

// A file that cannot be opened gives an empty array and no error, so a comparison with expected
// bytes fails in the calling test, where the line reported is of use.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps the order of the state's list, so a comparison with an expected list checks the sorting as
// well as the content.
QStringList names(const AppState &state)
{
    QStringList out;
    for (const auto &t : state.templates())
        out.append(t->name);
    return out;
}

// Returns the first template of exactly this name, letter case included, or null when there is
// none. Callers that dereference the result rely on the name being listed.
std::shared_ptr<Template> byName(const AppState &state, const QString &name)
{
    for (const auto &t : state.templates()) {
        if (t->name == name)
            return t;
    }
    return nullptr;
}

// Header fields are searched before the sections, so they win if an id occurs in both. The pointer
// leads into tmpl itself: it is good only while that template lives and its lists are not changed.
const TopicDef *findTopic(const Template &tmpl, const QString &id)
{
    for (const TopicDef &field : tmpl.initialFields) {
        if (field.id == id)
            return &field;
    }
    for (const SectionDef &section : tmpl.sections) {
        for (const TopicDef &t : section.topics) {
            if (t.id == id)
                return &t;
        }
    }
    return nullptr;
}

// Reads back what the store holds, not what the state has in memory. Parsing it first lets a test
// compare templates by content, without depending on how the JSON is laid out.
Template storedTemplate(MemoryStorage &storage, const QString &id)
{
    return Template::fromJson(parseJsonObject(storage.file(Repository::templateKey(id))));
}

// A state over a store in memory, with chosen asset files.
struct MemoryApp
{
    // The order of these three matters: each is built over the one before it, and members are
    // destroyed in reverse, so the state goes before the repository it refers to and the
    // repository before the storage.
    MemoryStorage storage;
    Repository repository {storage};
    AppState state {repository};

    explicit MemoryApp(const QString &form = formFile, const QString &categories = categoriesFile)
    {
        // The asset files are set here, before any test can call load(), because the load is what
        // reads them.
        state.setAssetFiles(form, categories);
    }
    // Writes straight into the storage and past the repository. Tests then expect writeCount to be
    // 0 for a template the load leaves alone, so preparing a store this way must not count as a
    // write.
    void putTemplate(const Template &tmpl)
    {
        storage.put(Repository::templateKey(tmpl.id), writeJsonCompact(tmpl.toJson()));
    }
    // Blocks until the load has finished; an exception from the load comes out of await and ends
    // the test.
    void load() { await(state.load()); }
};

// A copy of tests/data/state/older_store in a temporary folder, with a state over it.
struct OlderStore
{
    // dir has to stand before root, whose initial value is a path inside it. Standing first also
    // makes it the last member destroyed, so the temporary folder is removed only after the state,
    // repository and storage over it are gone.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<IoStorage> storage;
    std::unique_ptr<Repository> repository;
    std::unique_ptr<AppState> state;

    explicit OlderStore(const QString &form)
        : root(dir.filePath(QStringLiteral("hullmark")))
    {
        QDir().mkpath(root);
        // Without a subdirectories flag the iterator yields only the files directly in the folder,
        // which is all that is copied. The tests work on the copy because the load rewrites and
        // deletes files, and the test data must stay as it is for the next run.
        QDirIterator files(QStringLiteral(HULLMARK_TEST_DATA "/state/older_store"), QDir::Files);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile::copy(path, root + QLatin1Char('/') + QFileInfo(path).fileName());
        }
        // The cache folder lies beside root and not inside it, so what is put there cannot turn up
        // among the data files that the tests list and compare.
        storage = std::make_unique<IoStorage>(root, dir.filePath(QStringLiteral("cache")));
        repository = std::make_unique<Repository>(*storage);
        state = std::make_unique<AppState>(*repository);
        state->setAssetFiles(form, categoriesFile);
    }
    QString file(const QString &name) const { return root + QLatin1Char('/') + name; }
};

// Inspections of two templates, some completed, some with answers and findings, and one file
// that is not an inspection; the seed is current, so load only reads.
void putInspections(MemoryApp &app)
{
    // Hull has two topics and tank one. The different sizes matter below, where the number of
    // answers is cut to the number of topics.
    const Template hull = templateWith(
        QStringLiteral("Hull"),
        {topic(QStringLiteral("1"), QStringLiteral("A")), topic(QStringLiteral("2"), QStringLiteral("B"))});
    const Template tank
        = templateWith(QStringLiteral("Tank"), {topic(QStringLiteral("1"), QStringLiteral("C"))});
    app.putTemplate(hull);
    app.putTemplate(tank);
    app.storage.put(SettingsStore::seedVersionKey, "7");
    // Numbers 2 and 5 use the tank template, the other four the hull. The remainders by 2, 3 and 4
    // mix the properties, so that the six summaries differ in template, answers, findings, jobs
    // and completion.
    for (int i = 0; i < 6; ++i) {
        Inspection inspection;
        inspection.id = QStringLiteral("insp-%1").arg(i);
        inspection.tmpl = (i % 3 == 2 ? tank : hull).copy();
        inspection.templateId = inspection.tmpl.id;
        // Answers i % 3 topics, but no more than there are: numbers 0 and 3 get none, 1 and 4 get
        // one of two. For 2 and 5 the remainder is 2 while the tank has a single topic, so the
        // second condition stops after one and keeps the index in range.
        for (int a = 0; a < i % 3 && a < inspection.tmpl.topicCount(); ++a)
            inspection.answerFor(inspection.tmpl.sections[0].topics[a].id).value = QStringLiteral("Yes");
        // Runs once for odd numbers and not at all for even ones, so inspections 1, 3 and 5 have
        // one finding each, due on 2, 4 and 6 April.
        for (int f = 0; f < i % 2; ++f) {
            Finding finding;
            finding.id = QStringLiteral("f%1").arg(i);
            // The register's lines ride in the summary cache.
            finding.topicId = inspection.tmpl.sections[0].topics[0].id;
            finding.title = QStringLiteral("Finding %1").arg(i);
            finding.category = QStringLiteral("Hull");
            finding.dueDate = DateTime::local(QDate(2026, 4, i + 1));
            inspection.findings.append(finding);
        }
        // Only numbers 0 and 3 get a job; that of 0 is open and that of 3 completed, so both
        // states of a job pass through the summaries.
        if (i % 3 == 0) {
            Job job;
            job.id = QStringLiteral("j%1").arg(i);
            job.title = QStringLiteral("Job %1").arg(i);
            job.completed = i == 3;
            inspection.jobs.append(job);
        }
        // True for numbers 1 and 5 only. Number 3 stays open, which the case that changes insp-3
        // uses when it sets the flag.
        inspection.completed = i % 4 == 1;
        // Gives numbers 0 to 5 the March days 1, 6, 5, 4, 3 and 2. No two are equal and their
        // order is not that of the ids, so a list sorted by date can be told from one in the order
        // of the file names, and no tie leaves the order open.
        inspection.updatedAt = DateTime::local(QDate(2026, 3, 1 + (i * 5) % 6), 12);
        app.storage.put(Repository::inspectionKey(inspection.id), writeJsonCompact(inspection.toJson()));
    }
    // JSON cut off before its closing brace, so parsing fails. The file lies under a regular
    // inspection key and is therefore found by the load like the others.
    app.storage.put(Repository::inspectionKey(QStringLiteral("broken")), "{\"id\": 3");
}

// A data folder on disk as a sync tool may leave it: a template, an inspection whose answers
// and finding name three photos, and whatever else a case puts beside them. The state over
// it can be started again, as after a restart.
struct SyncedFolder
{
    // As the first member, the temporary folder outlives the storage, repository and state that
    // work in it, and it is there when root is computed from it.
    QTemporaryDir dir;
    QString root;
    Template tmpl;
    Inspection inspection;
    std::unique_ptr<IoStorage> storage;
    std::unique_ptr<Repository> repository;
    std::unique_ptr<AppState> state;

    SyncedFolder()
        : root(dir.filePath(QStringLiteral("hullmark")))
    {
        // mkpath creates missing parents too, so this one call makes both the data folder and its
        // photos folder.
        QDir().mkpath(root + QStringLiteral("/photos"));
        tmpl = templateWith(QStringLiteral("Hull"),
                            {topic(QStringLiteral("1"), QStringLiteral("A")),
                             topic(QStringLiteral("2"), QStringLiteral("B"))});
        inspection.id = newId();
        inspection.tmpl = tmpl.copy();
        inspection.templateId = tmpl.id;
        // Two photos hang on an answer and, below, a third on a finding. Code that collects photos
        // from only one of the two places would lose some, and allPhotosExist() would show it.
        inspection.answerFor(tmpl.sections[0].topics[0].id).photoIds = {newId(), newId()};
        Finding finding;
        finding.id = newId();
        finding.photoIds = {newId()};
        inspection.findings.append(finding);
        // The bytes are no real picture. The tests ask only whether the files exist, never what is
        // in them.
        for (const QString &photo : inspection.allPhotoIds())
            put(QStringLiteral("photos/photo__%1.jpg").arg(photo), "jpeg");
        // On disk a record's key is written with "__" in place of "/", so the key
        // template/<id>.json becomes the file template__<id>.json directly in the data folder.
        // Photos are the exception here, as they have a folder of their own.
        put(QStringLiteral("template__%1.json").arg(tmpl.id), writeJsonCompact(tmpl.toJson()));
        put(QStringLiteral("inspection__%1.json").arg(inspection.id), writeJsonCompact(inspection.toJson()));
        // With the current generation stored, no start replaces or upgrades the template, so
        // whatever changes in the folder comes from what the test does.
        put(QStringLiteral("seed_version"), "7");
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        // Creates the parent folder first, since a name such as conflicts/x.json may point into a
        // folder that is not there yet. A file already of this name is overwritten.
        QDir().mkpath(QFileInfo(file(name)).path());
        QFile out(file(name));
        // In a helper QVERIFY records the failure and returns from put() only. The test function
        // runs on, but is reported as failed.
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QString file(const QString &name) const { return root + QLatin1Char('/') + name; }
    bool exists(const QString &name) const { return QFileInfo::exists(file(name)); }
    // Looks for the photos named by the inspection the folder was built with, not by what the
    // state lists. The answer therefore stays meaningful after that inspection has been deleted.
    bool allPhotosExist() const
    {
        const QStringList photos = inspection.allPhotoIds();
        return std::all_of(photos.cbegin(), photos.cend(), [this](const QString &photo) {
            return exists(QStringLiteral("photos/photo__%1.jpg").arg(photo));
        });
    }
    // The names in the conflicts folder, sorted by name. If the folder does not exist the list is
    // empty, so tests need not check for it first.
    QStringList setAside() const
    {
        return QDir(file(QStringLiteral("conflicts"))).entryList(QDir::Files, QDir::Name);
    }
    // Starts (again) over the folder, as the program does.
    void start()
    {
        // The old state and repository must go before the storage is replaced. Each refers to the
        // next one down, and assigning the new storage destroys the old one while they could still
        // use it.
        state.reset();
        repository.reset();
        // Every start is given the same cache folder, so a later start finds the cache the earlier
        // one left, as on a real restart.
        storage = std::make_unique<IoStorage>(root, dir.filePath(QStringLiteral("cache")));
        repository = std::make_unique<Repository>(*storage);
        state = std::make_unique<AppState>(*repository);
        state->setAssetFiles(missingFile, missingFile);
        await(state->load());
    }
    // Holds the ids of the regular inspections in list order. Copies found beside them are kept in
    // a list of their own and do not appear here.
    QStringList inspectionIds() const
    {
        QStringList ids;
        for (const auto &entry : state->inspections())
            ids.append(entry->id());
        return ids;
    }
};

} // namespace

// Each private slot is one test, and a slot whose name ends in _data fills the table for the test
// named before that ending, which then runs once per row. The class has no members: each test
// builds its own store, so none depends on what another left behind, and they can be run singly.
// Tests of the load compare what the state lists with what the store holds afterwards, while the
// last group calls the upgrade functions directly.
class TestStateLoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyStore_data();
    void emptyStore();
    void emptyStoreReadsTheCompiledInAssets();
    void olderStoreGetsTheBuiltFormAndUpgrades();
    void olderStoreWithoutFormAssetKeepsAndUpgradesTheSample();
    void largeTemplateReceivesCategories_data();
    void largeTemplateReceivesCategories();
    void seedVersion_data();
    void seedVersion();
    void fleet_data();
    void fleet();
    void adminSettings_data();
    void adminSettings();
    void loadingEndsWithOneNotification();
    void inspectionSummaries_data();
    void inspectionSummaries();
    void openReadsTheWholeRecord();
    void failedStoreFailsTheLoad();
    void brokenStoreStartsDegraded_data();
    void brokenStoreStartsDegraded();

    void dataFolderFiles_data();
    void dataFolderFiles();
    void templateOverALimitIsSkippedAndKept_data();
    void templateOverALimitIsSkippedAndKept();
    void deletingTheOriginalKeepsPhotosACopyNames();
    void copyActions_data();
    void copyActions();

    // From here on the functions in templateupgrades are called on templates in memory, with no
    // store or state. Each returns whether it changed anything, and the tests call it until it
    // returns false.
    void dropMandatoryRemarks();
    void migrateHeaderFields();
    void migrateFindingTypes_data();
    void migrateFindingTypes();
    void migrateDateTimeTopics();
    void unchangedTemplatesAreNotUpgraded();
};

void TestStateLoad::inspectionSummaries_data()
{
    QTest::addColumn<QString>("before"); // what happens between a first start and the one checked
    QTest::addColumn<QStringList>("reread"); // the inspection files the second start reads
    // Includes the broken file: without a usable cache the loader cannot know that it is
    // unreadable and has to try it again.
    const QStringList all {QStringLiteral("insp-0"), QStringLiteral("insp-1"), QStringLiteral("insp-2"),
                           QStringLiteral("insp-3"), QStringLiteral("insp-4"), QStringLiteral("insp-5"),
                           QStringLiteral("broken")};
    // An empty list here means that not even the broken file is read again. The cache must
    // therefore also remember files that gave no inspection, or each start would read them anew.
    QTest::newRow("nothing: the cache answers") << QString() << QStringList {};
    QTest::newRow("cache deleted") << QStringLiteral("delete cache") << all;
    QTest::newRow("cache not JSON") << QStringLiteral("garbage cache") << all;
    QTest::newRow("one file changed")
        << QStringLiteral("change insp-3") << QStringList {QStringLiteral("insp-3")};
    // A deleted file makes no other file stale. Its entry simply has to vanish from the list, and
    // nothing is read.
    QTest::newRow("one file deleted") << QStringLiteral("delete insp-4") << QStringList {};
}

// Starts twice over one storage, changes something in between, and checks two things about the
// second start: which inspection files it read, and that its list equals the one made from the
// full records. The first alone would pass with stale summaries, the second alone with a cache
// that is never used.
void TestStateLoad::inspectionSummaries()
{
    QFETCH(QString, before);
    QFETCH(QStringList, reread);
    MemoryApp app;
    putInspections(app);
    app.load();
    // Checks that the first start has written the cache. Otherwise the cases below would not be
    // about the cache at all.
    QVERIFY(app.storage.contains(InspectionIndex::cacheKey));

    if (before == QStringLiteral("delete cache"))
        app.storage.remove(InspectionIndex::cacheKey);
    else if (before == QStringLiteral("garbage cache"))
        app.storage.put(InspectionIndex::cacheKey, "{\"generation\": 1, \"files\": [1");
    else if (before == QStringLiteral("change insp-3")) {
        const QString key = Repository::inspectionKey(QStringLiteral("insp-3"));
        // Goes through the parsed record so that the result is a valid inspection. Number 3 had no
        // answers and was not completed, so both edits alter its summary and a stale cache entry
        // would fail the comparison at the end.
        Inspection changed = Inspection::fromJson(parseJsonObject(app.storage.file(key)));
        changed.answerFor(changed.tmpl.sections[0].topics[0].id).value = QStringLiteral("No");
        changed.completed = true;
        app.storage.put(key, writeJsonCompact(changed.toJson()));
    } else if (before == QStringLiteral("delete insp-4"))
        app.storage.remove(Repository::inspectionKey(QStringLiteral("insp-4")));
    // The keys are taken after the change, so a deleted file is no longer among them, and the
    // counts are taken before the second start. Since the first start has already read the files,
    // only a rise above these counts shows a new read.
    const QStringList keys = app.storage.keys();
    QHash<QString, int> readsBefore;
    for (const QString &key : keys)
        readsBefore.insert(key, app.storage.readCount(key));
    const QByteArray broken = app.storage.file(Repository::inspectionKey(QStringLiteral("broken")));

    // A fresh repository and state over the same storage act as a restart: nothing the first state
    // had in memory is carried over, and what is known comes from the store and its cache.
    Repository repository(app.storage);
    AppState state(repository);
    await(state.load());

    QStringList read;
    for (const QString &key : keys) {
        // "inspection/" has 11 characters and ".json" has 5, so "inspection/insp-3.json" is cut to
        // "insp-3", the form used in the table. The prefix test keeps templates and the other
        // files out of the list.
        if (key.startsWith(QStringLiteral("inspection/"))
            && app.storage.readCount(key) > readsBefore.value(key))
            read.append(key.mid(11).chopped(5));
    }
    // Both lists are sorted because the order in which the files are read is not part of what is
    // promised.
    read.sort();
    QStringList expectedRead = reread;
    expectedRead.sort();
    QCOMPARE(read, expectedRead);

    // The same list as the full records give, in the same order, untouched records on disk.
    const QList<Inspection> full = await(repository.loadInspections());
    // QCOMPARE leaves the test when the sizes differ, so the index in the loop below is valid for
    // both lists.
    QCOMPARE(state.inspections().size(), full.size());
    for (qsizetype i = 0; i < full.size(); ++i) {
        QCOMPARE(state.inspections()[i]->summary(), InspectionSummary::of(full[i]));
        // No entry may hold a full record yet: a start works from summaries alone, and a record is
        // attached to its entry only when the inspection is opened.
        QVERIFY(!state.inspections()[i]->record());
    }
    QCOMPARE(app.storage.file(Repository::inspectionKey(QStringLiteral("broken"))), broken);
}

void TestStateLoad::openReadsTheWholeRecord()
{
    MemoryApp app;
    putInspections(app);
    app.load();
    // A second start over the same storage, so the entries opened below come from a load that had
    // a cache to use and carry only their summaries.
    Repository repository(app.storage);
    AppState state(repository);
    await(state.load());
    for (const std::shared_ptr<InspectionEntry> &entry : state.inspections()) {
        // Both opens are requested before either is awaited, so the second finds the first
        // possibly still under way.
        const QFuture<std::shared_ptr<Inspection>> first = state.openInspection(entry);
        const QFuture<std::shared_ptr<Inspection>> second = state.openInspection(entry);
        const std::shared_ptr<Inspection> record = await(first);
        QCOMPARE(*record, Inspection::fromJson(parseJsonObject(app.storage.file(entry->key()))));
        // Compares the pointers, not the contents: both calls must hand out the same object, which
        // the entry then holds as well. Two separate records of one inspection would let edits
        // made through one be missed by the other.
        QCOMPARE(await(second), record);
        QCOMPARE(entry->record(), record);
        // The summary must still match once the record is attached, so a list does not change
        // merely because an inspection was opened.
        QCOMPARE(entry->summary(), InspectionSummary::of(*record));
    }
    // A file that became unreadable since the start fails the open and changes nothing.
    const std::shared_ptr<InspectionEntry> entry = std::make_shared<InspectionEntry>(
        Repository::inspectionKey(QStringLiteral("broken")), InspectionSummary {});
    // The entry is made by hand, since the load does not list a file it cannot parse. The
    // exception travels through the future and is thrown again by await.
    QVERIFY_THROWS_EXCEPTION(FormatError, await(state.openInspection(entry)));
    QVERIFY(!entry->record());
}

// ---- Copies found in the data folder ------------------------------------------------------

void TestStateLoad::dataFolderFiles_data()
{
    QTest::addColumn<QString>("name"); // put beside the template and the inspection; {i}, {t}: their ids
    QTest::addColumn<QString>("content"); // "inspection", "template" or "text"
    QTest::addColumn<int>("inspectionCopies");
    QTest::addColumn<int>("templateCopies");
    QTest::newRow("canonical files only") << QString() << QString() << 0 << 0;
    // The rows hold plain literals for QString columns; QTestData turns a const char * into a
    // QString by itself. The braces are filled in by the test, because the ids are created anew
    // for each folder.
    QTest::newRow("conflict copy") << "inspection__{i} (Kapitan-PC conflicted copy 2026-12-01).json"
                                   << "inspection" << 1 << 0;
    QTest::newRow("manual copy") << "inspection__{i} - Copy.json"
                                 << "inspection" << 1 << 0;
    // The name carries the id "other" but the record inside has the original's id. The mismatch
    // makes it a copy, even though nothing in the name says so.
    QTest::newRow("renamed by hand") << "inspection__other.json"
                                     << "inspection" << 1 << 0;
    QTest::newRow("template conflict copy") << "template__{t} (conflicted copy).json"
                                            << "template" << 0 << 1;
    // From here on the content is often a perfectly good inspection, yet nothing may be listed.
    // The name alone has to rule the file out, before its content is considered.
    QTest::newRow("sync temporary .tmp") << "inspection__{i}.json.tmp"
                                         << "inspection" << 0 << 0;
    QTest::newRow("sync temporary .part") << "inspection__{i}.json.part"
                                          << "inspection" << 0 << 0;
    // The name contains "- Copy.json", like the manual copy above, but does not end in it. Only
    // the very end of the name counts.
    QTest::newRow("sync temporary .partial") << "inspection__{i} - Copy.json.partial"
                                             << "inspection" << 0 << 0;
    QTest::newRow("download .crdownload") << "inspection__{i}.json.crdownload"
                                          << "inspection" << 0 << 0;
    QTest::newRow("office lock ~$") << "~$inspection__{i}.json"
                                    << "inspection" << 0 << 0;
    QTest::newRow("lock .~") << ".~inspection__{i}.json"
                             << "inspection" << 0 << 0;
    QTest::newRow("desktop.ini") << "desktop.ini"
                                 << "text" << 0 << 0;
    QTest::newRow(".DS_Store") << ".DS_Store"
                               << "text" << 0 << 0;
    QTest::newRow("Thumbs.db") << "Thumbs.db"
                               << "text" << 0 << 0;
    // Files already set aside must not be offered as copies again, or removing a copy would bring
    // it back at the next start.
    QTest::newRow("in conflicts") << "conflicts/inspection__{i} - Copy.json"
                                  << "inspection" << 0 << 0;
    QTest::newRow("unrelated") << "notes.txt"
                               << "text" << 0 << 0;
    // The prefix of an inspection is not enough; without the .json ending the file is none of the
    // program's and is passed over in silence.
    QTest::newRow("unrelated under the prefix") << "inspection__notes.txt"
                                                << "text" << 0 << 0;
}

void TestStateLoad::dataFolderFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(int, inspectionCopies);
    QFETCH(int, templateCopies);
    SyncedFolder folder;
    // Can be done only once the folder exists, as its constructor creates the two ids.
    name.replace(QStringLiteral("{i}"), folder.inspection.id).replace(QStringLiteral("{t}"), folder.tmpl.id);
    if (!name.isEmpty()) {
        // The file gets the same record as the original, id included, so the state cannot tell the
        // two apart by content and has to go by the file name.
        const QByteArray bytes = content == QStringLiteral("inspection")
            ? writeJsonCompact(folder.inspection.toJson())
            : content == QStringLiteral("template") ? writeJsonCompact(folder.tmpl.toJson())
                                                    : QByteArray("text");
        folder.put(name, bytes);
    }
    // Twice: the second start answers from the summary cache.
    for (int start = 0; start < 2; ++start) {
        folder.start();
        AppState &state = *folder.state;
        // The original is listed once, whatever lies beside it.
        QCOMPARE(folder.inspectionIds(), QStringList {folder.inspection.id});
        // Checked along with the copies, so that a copy of the template neither joins the list nor
        // takes the original's place in it.
        QCOMPARE(state.templates().size(), 1);
        QCOMPARE(state.templates()[0]->id, folder.tmpl.id);
        QCOMPARE(state.inspectionCopies().size(), inspectionCopies);
        QCOMPARE(state.templateCopies().size(), templateCopies);
        // Turns the file name back into the store's key: "inspection__other.json" becomes
        // "inspection/other.json". It is used only in rows that expect a copy.
        QString key = name;
        key.replace(QStringLiteral("__"), QStringLiteral("/"));
        if (inspectionCopies > 0) {
            // The key names the copy's own file, while the id is still the original's. Two records
            // share that id, so only the key identifies a copy, and the actions on copies depend
            // on it.
            QCOMPARE(state.inspectionCopies()[0]->key(), key);
            QCOMPARE(state.inspectionCopies()[0]->id(), folder.inspection.id);
            QVERIFY(state.inspectionCopies()[0]->isCopy());
        }
        if (templateCopies > 0) {
            QCOMPARE(state.templateCopies()[0].key, key);
            QCOMPARE(state.templateCopies()[0].tmpl.id, folder.tmpl.id);
        }
    }
    // Nothing moved or deleted by listing.
    if (!name.isEmpty())
        QVERIFY(folder.exists(name));
}

void TestStateLoad::templateOverALimitIsSkippedAndKept_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a logo leaving the folder") << QStringLiteral("logo");
    QTest::newRow("501 options") << QStringLiteral("options");
}

// Skipped like an unreadable file: not listed, its file left as it was.
void TestStateLoad::templateOverALimitIsSkippedAndKept()
{
    QFETCH(QString, change);
    SyncedFolder folder;
    // A template that would load as it stands; each row then pushes exactly one thing over its
    // limit, so a skipped file can be put down to that.
    Template over = templateWith(QStringLiteral("Over"), {topic(QStringLiteral("1"), QStringLiteral("A"))});
    // Photo ids become part of a file name, so an id with ".." and slashes would point outside the
    // data folder. The whole template is refused for it.
    if (change == QStringLiteral("logo"))
        over.logoPhotoId = QStringLiteral("../../../../tmp/x");
    // The row is tested in the loop condition, so for the logo row the body never runs. For the
    // other it runs with i from 0 to 500, which appends 501 options.
    for (int i = 0; change == QStringLiteral("options") && i <= 500; ++i)
        over.sections[0].topics[0].options.append(QString::number(i));
    const QString name = QStringLiteral("template__%1.json").arg(over.id);
    const QByteArray bytes = writeJsonCompact(over.toJson());
    folder.put(name, bytes);

    folder.start();
    // The good template beside it is still listed: one refused file does not stop the load.
    QCOMPARE(names(*folder.state), QStringList {QStringLiteral("Hull")});
    QCOMPARE(readFile(folder.file(name)), bytes);
}

void TestStateLoad::deletingTheOriginalKeepsPhotosACopyNames()
{
    SyncedFolder folder;
    const QString copyName = QStringLiteral("inspection__%1 - Copy.json").arg(folder.inspection.id);
    // The copy names the same three photos as the original, and there is only one set of photo
    // files for both.
    folder.put(copyName, writeJsonCompact(folder.inspection.toJson()));
    folder.start();
    await(folder.state->deleteInspection(folder.state->inspections()[0]));
    QVERIFY(folder.state->inspections().isEmpty());
    QVERIFY(!folder.exists(QStringLiteral("inspection__%1.json").arg(folder.inspection.id)));
    // The copy still names the photos, so deleting the original must leave them, although no
    // inspection in the regular list uses them any more.
    QVERIFY(folder.allPhotosExist());
    QCOMPARE(folder.state->inspectionCopies().size(), 1);

    // Once the copy is kept as an inspection of its own, deleting that one leaves the photos
    // too: the first deleted inspection, which may come back, names them. The purge of both
    // takes them: no stored record names them any more (what is set aside in conflicts is the
    // user's).
    await(folder.state->keepInspectionCopy(folder.state->inspectionCopies()[0]));
    // The list was empty before the copy was kept, so the entry at index 0 is the kept one.
    await(folder.state->deleteInspection(folder.state->inspections()[0]));
    QVERIFY(folder.state->inspections().isEmpty());
    QVERIFY(folder.allPhotosExist());
    // The time passed in lies the full keeping period ahead, so inspections deleted a moment ago
    // already count as old enough and the test need not wait.
    await(folder.state->purgeDeleted(QDateTime::currentDateTimeUtc().addDays(Repository::deletedKeepDays)));
    for (const QString &photo : folder.inspection.allPhotoIds())
        QVERIFY(!folder.exists(QStringLiteral("photos/photo__%1.jpg").arg(photo)));
    // A restart shows that nothing comes back from disk: neither the purged inspections nor the
    // copy lying in the conflicts folder.
    folder.start();
    QVERIFY(folder.state->inspections().isEmpty());
    QVERIFY(folder.state->inspectionCopies().isEmpty());
}

void TestStateLoad::copyActions_data()
{
    QTest::addColumn<QString>("kind"); // "inspection" or "template"
    QTest::addColumn<bool>("keep"); // keep as a separate record, or remove the copy
    QTest::addColumn<bool>("nameTaken"); // conflicts already holds a file of the copy's name
    QTest::newRow("keep inspection") << "inspection" << true << false;
    QTest::newRow("remove inspection copy") << "inspection" << false << false;
    QTest::newRow("remove inspection copy, name taken") << "inspection" << false << true;
    QTest::newRow("keep template") << "template" << true << false;
    QTest::newRow("remove template copy, name taken") << "template" << false << true;
}

// Puts one copy beside its original, keeps or removes it, and follows the result through the
// folder, the lists and a restart. The same steps serve inspections and templates, so differences
// between the two kinds are confined to the few branches on kind.
void TestStateLoad::copyActions()
{
    QFETCH(QString, kind);
    QFETCH(bool, keep);
    QFETCH(bool, nameTaken);
    SyncedFolder folder;
    const bool inspection = kind == QStringLiteral("inspection");
    const QString id = inspection ? folder.inspection.id : folder.tmpl.id;
    // Both values go into one arg() call, which fills the two places in a single pass, so text
    // from the first value is never searched for a place marker.
    const QString copyName
        = QStringLiteral("%1__%2 (Kapitan-PC conflicted copy 2026-12-01).json").arg(kind, id);
    const QByteArray copyBytes
        = inspection ? writeJsonCompact(folder.inspection.toJson()) : writeJsonCompact(folder.tmpl.toJson());
    // The bytes are kept so that the file can later be compared exactly. Writing the record out
    // again would not show whether the move had altered it.
    folder.put(copyName, copyBytes);
    if (nameTaken)
        folder.put(QStringLiteral("conflicts/") + copyName, "older");
    folder.start();
    // This reference is good only until folder.start() is called again, which destroys the state
    // behind it. The code after the restart therefore goes through folder.state.
    AppState &state = *folder.state;
    // The spy is created after the start, so the notifications of the load are not counted and
    // exactly one remains to be expected from the action. Both signals have the same type, which
    // is what allows the choice in one expression.
    QSignalSpy changed(&state, inspection ? &AppState::inspectionsChanged : &AppState::templatesChanged);
    QCOMPARE(state.inspectionCopies().size() + state.templateCopies().size(), 1);

    // Stays empty when the copy is removed. Inspection copies are handed over as entries, template
    // copies by their key.
    QString keptId;
    if (inspection && keep)
        keptId = await(state.keepInspectionCopy(state.inspectionCopies()[0]))->id();
    else if (inspection)
        await(state.removeInspectionCopy(state.inspectionCopies()[0]));
    else if (keep)
        keptId = await(state.keepTemplateCopy(state.templateCopies()[0].key))->id;
    else
        await(state.removeTemplateCopy(state.templateCopies()[0].key));
    QCOMPARE(changed.size(), 1);

    // The copy went into conflicts, whole, under a name of its own; nothing was overwritten.
    QVERIFY(!folder.exists(copyName));
    // chopped(5) takes off ".json", so a name ending in "12-01).json" becomes one ending in
    // "12-01) (2).json". The number goes before the ending, and the moved file remains a .json
    // file.
    const QString movedName = nameTaken ? copyName.chopped(5) + QStringLiteral(" (2).json") : copyName;
    QStringList setAside = nameTaken ? QStringList {copyName, movedName} : QStringList {copyName};
    // Needed because the numbered name sorts first: after the closing bracket it has a space,
    // which comes before the dot of the plain name. setAside() returns its names sorted too.
    setAside.sort();
    QCOMPARE(folder.setAside(), setAside);
    QCOMPARE(readFile(folder.file(QStringLiteral("conflicts/") + movedName)), copyBytes);
    if (nameTaken)
        QCOMPARE(readFile(folder.file(QStringLiteral("conflicts/") + copyName)), QByteArray("older"));
    // Must hold for removal as well: the copy named the same photos as the original, which is
    // still there and needs them.
    QVERIFY(folder.allPhotosExist());
    if (keep) {
        // A kept copy gets a new id. With the old one it would clash with the original and be
        // taken for a copy again at the next start.
        QVERIFY(!keptId.isEmpty() && keptId != id);
        QVERIFY(folder.exists(QStringLiteral("%1__%2.json").arg(kind, keptId)));
    }

    // Before and after a restart the lists show exactly what was chosen, and no copy.
    QStringList expected {id};
    if (keep)
        expected.append(keptId);
    expected.sort();
    // Captures the folder and not the state, so that after a restart the same lambda reads the new
    // state's lists.
    const auto listedIds = [&folder, inspection] {
        QStringList ids;
        if (inspection) {
            for (const auto &entry : folder.state->inspections())
                ids.append(entry->id());
        } else {
            for (const auto &t : folder.state->templates())
                ids.append(t->id);
        }
        ids.sort();
        return ids;
    };
    // The first round checks the lists as the action left them in memory, the second after
    // everything was loaded again from disk. A difference would mean that the action updated only
    // one of the two.
    for (int start = 0; start < 2; ++start) {
        if (start == 1)
            folder.start();
        QVERIFY(folder.state->inspectionCopies().isEmpty());
        QVERIFY(folder.state->templateCopies().isEmpty());
        QCOMPARE(listedIds(), expected);
    }
    if (inspection && keep) {
        // The kept inspection is the copy's content under its own id: photos and answers.
        const std::shared_ptr<InspectionEntry> kept
            = *std::find_if(folder.state->inspections().cbegin(), folder.state->inspections().cend(),
                            [&](const auto &e) { return e->id() == keptId; });
        const std::shared_ptr<Inspection> record = await(folder.state->openInspection(kept));
        // The ids are the same as in the original, so the kept inspection refers to the same photo
        // files and no photo is duplicated.
        QCOMPARE(record->allPhotoIds(), folder.inspection.allPhotoIds());
    }
}

void TestStateLoad::emptyStore_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("firstCategory");

    QTest::newRow("both assets") << formFile << categoriesFile << builtFormName
                                 << QStringLiteral("1. Certification and Documentation");
    // Without the category asset the form is still built, but its categories come from the
    // built-in list, whose names have no leading number.
    QTest::newRow("no category asset")
        << formFile << missingFile << builtFormName << QStringLiteral("Certification and Documentation");
    // Without the form asset the sample template takes its place, with categories of its own: the
    // category asset is present in this row and has no effect.
    QTest::newRow("no form asset") << missingFile << categoriesFile << QStringLiteral("Hullmark Form F.17.1")
                                   << QStringLiteral("Fire Safety");
}

void TestStateLoad::emptyStore()
{
    QFETCH(QString, form);
    QFETCH(QString, categories);
    QFETCH(QString, expectedName);
    QFETCH(QString, firstCategory);

    MemoryApp app(form, categories);
    app.load();

    QCOMPARE(names(app.state), QStringList {expectedName});
    const Template &tmpl = *app.state.templates().first();
    // value(0) gives an empty string for an empty list, so missing categories fail the comparison
    // and do not crash the test.
    QCOMPARE(tmpl.lookups.categories.value(0), firstCategory);
    // Stored once, and no upgrade touched it: the sample keeps its older header fields.
    QCOMPARE(app.storage.writeCount(Repository::templateKey(tmpl.id)), 1);
    QCOMPARE(storedTemplate(app.storage, tmpl.id), tmpl);
    if (expectedName != builtFormName) {
        const bool keepsPort
            = std::any_of(tmpl.initialFields.cbegin(), tmpl.initialFields.cend(),
                          [](const TopicDef &f) { return f.label == QStringLiteral("Port / Anchorage"); });
        QVERIFY(keepsPort);
    } else {
        // The built form has to count as large, because a large template in the store is what
        // keeps a later load from putting another built form beside it.
        QVERIFY(tmpl.topicCount() >= StoreLoader::largeTemplateTopics);
    }
    // The generation is stored together with the new template, so the next start treats the store
    // as current.
    QCOMPARE(app.storage.file(SettingsStore::seedVersionKey), QByteArray("7"));
    QCOMPARE(app.state.fleet().size(), 23);
    // The built-in fleet is written to the store too, and not only shown.
    QVERIFY(app.storage.contains(Repository::fleetKey));
    QVERIFY(app.state.inspections().isEmpty());
}

void TestStateLoad::emptyStoreReadsTheCompiledInAssets()
{
    // MemoryApp is not used here because its constructor always sets asset files, and this test is
    // about the defaults.
    MemoryStorage storage;
    Repository repository(storage);
    AppState state(repository); // default asset names: the resources of the store library
    await(state.load());
    QCOMPARE(names(state), QStringList {builtFormName});
    QCOMPARE(state.templates().first()->lookups.categories.value(0),
             QStringLiteral("1. Certification and Documentation"));
}

void TestStateLoad::olderStoreGetsTheBuiltFormAndUpgrades()
{
    OlderStore store(formFile);
    // The bytes are taken before the load, as the baseline for files that must not be written
    // again, not even with equal content in another layout.
    const QByteArray currentBefore = readFile(store.file(QStringLiteral("template__current.json")));
    const QByteArray brokenTemplate = readFile(store.file(QStringLiteral("template__broken.json")));
    const QByteArray brokenInspection = readFile(store.file(QStringLiteral("inspection__insp-broken.json")));
    await(store.state->load());
    const AppState &state = *store.state;

    // The old sample is gone from disk and list; the built form stands first.
    QVERIFY(!QFile::exists(store.file(QStringLiteral("template__old-sample.json"))));
    // The parentheses round the list are needed: the preprocessor would otherwise take the commas
    // between the braces as separating further arguments of QCOMPARE.
    QCOMPARE(
        names(state),
        (QStringList {builtFormName, QStringLiteral("already current"), QStringLiteral("Custom checks")}));

    // The user's template went through every upgrade and was saved.
    const auto custom = byName(state, QStringLiteral("Custom checks"));
    // Stops the test here if the template is missing, before the pointer is dereferenced below.
    QVERIFY(custom);
    const auto stored
        = Template::fromJson(parseJsonObject(readFile(store.file(QStringLiteral("template__custom.json")))));
    QCOMPARE(stored, *custom);
    QStringList headerLabels;
    for (const TopicDef &f : custom->initialFields)
        headerLabels.append(f.label);
    // "Place" is the upgraded label of "Port / Anchorage", and the last field shows that a header
    // field too can become a date with time.
    QCOMPARE(headerLabels,
             (QStringList {QStringLiteral("Vessel"), QStringLiteral("Flag"), QStringLiteral("Place"),
                           QStringLiteral("Date and time of arrival")}));
    QCOMPARE(custom->initialFields.last().type, FieldType::dateTime);
    // Once the demand for remarks is taken out, these rules demand nothing at all, so the whole
    // rule goes. The next one keeps its demand for a photo and therefore survives.
    QVERIFY(findTopic(*custom, QStringLiteral("c-remarks-only"))->rules.isEmpty());
    QVERIFY(findTopic(*custom, QStringLiteral("c-empty-rule"))->rules.isEmpty());
    const QList<ValidationRule> photoOnly = findTopic(*custom, QStringLiteral("c-remarks-photo"))->rules;
    QCOMPARE(photoOnly.size(), 1);
    QVERIFY(!photoOnly[0].requireRemarks && photoOnly[0].requirePhoto && !photoOnly[0].requireFinding);
    // Only a topic of type date whose label speaks of date and time is changed. The text topic and
    // the plain survey date keep their types.
    QCOMPARE(findTopic(*custom, QStringLiteral("c-boarding"))->type, FieldType::dateTime);
    QCOMPARE(findTopic(*custom, QStringLiteral("c-boarding-text"))->type, FieldType::text);
    QCOMPARE(findTopic(*custom, QStringLiteral("c-survey"))->type, FieldType::date);
    QCOMPARE(custom->lookups.findingTypes.size(), 5);
    QCOMPARE(custom->settings.exportIssueInfo, QStringLiteral("Issue B date: 31/12/2018"));
    QCOMPARE(custom->settings.exportRevision, QStringLiteral("Rev.02 dd 31.05.2023"));
    // The findings-only texts are not among the upgraded ones.
    QCOMPARE(custom->settings.exportRevisionFindings, QStringLiteral("Rev.03 dd 27.07.2026"));

    // A template needing nothing, and the built form, were not written again.
    QCOMPARE(readFile(store.file(QStringLiteral("template__current.json"))), currentBefore);
    // Read back under its own id, so the file on disk is known to hold the same form as the list.
    const auto form = state.templates().first();
    QCOMPARE(Template::fromJson(
                 parseJsonObject(readFile(store.file(QStringLiteral("template__%1.json").arg(form->id))))),
             *form);

    // Unreadable files are skipped and left as they were.
    QCOMPARE(readFile(store.file(QStringLiteral("template__broken.json"))), brokenTemplate);
    QCOMPARE(readFile(store.file(QStringLiteral("inspection__insp-broken.json"))), brokenInspection);
    // The folder also holds a broken inspection, which must not appear as an empty entry.
    QCOMPARE(state.inspections().size(), 1);
    QCOMPARE(state.inspections().first()->id(), QStringLiteral("insp-1"));

    QCOMPARE(readFile(store.file(QStringLiteral("seed_version"))), QByteArray("7"));
    // A fleet file holding an object cannot be read: it is kept aside and the built-in
    // fleet takes its place.
    QCOMPARE(state.fleet().size(), 23);
    // The new file begins as a list, where the old one held an object.
    QVERIFY(readFile(store.file(QStringLiteral("fleet.json"))).startsWith('['));
    // The name under which the old fleet file is kept has a varying ending, so it is found by a
    // pattern. The comparison with the test data then shows that its bytes were kept unchanged.
    const QStringList setAside
        = QDir(store.root).entryList({QStringLiteral("fleet.json.unreadable-*")}, QDir::Files);
    QCOMPARE(setAside.size(), 1);
    QCOMPARE(readFile(store.file(setAside.first())),
             readFile(QStringLiteral(HULLMARK_TEST_DATA "/state/older_store/fleet.json")));
    QVERIFY(!state.admin().hideButton()); // "TRUE" is not "true"
    QVERIFY(!state.loading());
}

void TestStateLoad::olderStoreWithoutFormAssetKeepsAndUpgradesTheSample()
{
    OlderStore store(missingFile);
    await(store.state->load());
    const AppState &state = *store.state;

    // "already current" stands before "Custom checks", so the list is sorted without regard to
    // letter case; by plain character codes the capital C would come first.
    QCOMPARE(names(state),
             (QStringList {QStringLiteral("already current"), QStringLiteral("Custom checks"),
                           QStringLiteral("Hullmark Form F.17.1")}));
    const auto sample = byName(state, QStringLiteral("Hullmark Form F.17.1"));
    QStringList headerLabels;
    for (const TopicDef &f : sample->initialFields)
        headerLabels.append(f.label);
    // The sample cannot be replaced without the form asset, so it is upgraded in place like a
    // template of the user.
    QCOMPARE(headerLabels, (QStringList {QStringLiteral("Vessel"), QStringLiteral("Place")}));
    const QList<ValidationRule> rules = findTopic(*sample, QStringLiteral("t-cond"))->rules;
    // The rule asked for remarks and a finding. Only the demand for remarks was dropped, so the
    // rule itself remains.
    QCOMPARE(rules.size(), 1);
    QVERIFY(!rules[0].requireRemarks && rules[0].requireFinding);
    QVERIFY(QFile::exists(store.file(QStringLiteral("template__old-sample.json"))));
    // The generation is raised although no form could be built. The next start therefore counts
    // the store as current and leaves the sample alone.
    QCOMPARE(readFile(store.file(QStringLiteral("seed_version"))), QByteArray("7"));
}

void TestStateLoad::largeTemplateReceivesCategories_data()
{
    QTest::addColumn<QString>("categories");
    QTest::addColumn<bool>("filled");
    QTest::newRow("category asset") << categoriesFile << true;
    QTest::newRow("no category asset") << missingFile << false;
}

void TestStateLoad::largeTemplateReceivesCategories()
{
    QFETCH(QString, categories);
    QFETCH(bool, filled);

    MemoryApp app(formFile, categories);
    // 400 topics just reach the limit for a large template, and the 399 further down just miss it.
    // The template with 450 is large as well, but already has subcategories, which marks its lists
    // as filled.
    Template empty = largeTemplate(QStringLiteral("Large without subcategories"), 400);
    empty.lookups.categories = {QStringLiteral("Old category")};
    Template withMap = largeTemplate(QStringLiteral("Large with subcategories"), 450);
    withMap.lookups.categories = {QStringLiteral("Kept")};
    withMap.lookups.subcategories.insert(QStringLiteral("Kept"), {QStringLiteral("Kept too")});
    // Carries the sample's name on purpose: without a large template in the store the built form
    // would take its place.
    Template small = largeTemplate(QStringLiteral("Hullmark Form F.17.1"), 399); // not large
    // No seed version is stored, so the load treats the store as old and considers every one of
    // these templates.
    for (const Template &t : {empty, withMap, small})
        app.putTemplate(t);
    app.load();

    // A large template exists, so the sample is not replaced by the built form.
    QCOMPARE(app.state.templates().size(), 3);
    QVERIFY(!byName(app.state, builtFormName));
    // The expected lists come from the same parser the program uses, so the test follows changes
    // to the asset and checks only that its content arrives in the template.
    const FindingCategories parsed = parseFindingCategories(QString::fromUtf8(readFile(categoriesFile)));
    const auto target = byName(app.state, empty.name);
    if (filled) {
        QCOMPARE(target->lookups.categories, parsed.categories);
        QCOMPARE(target->lookups.subcategories, parsed.subcategories);
        QCOMPARE(storedTemplate(app.storage, empty.id), *target);
    } else {
        // Without the asset there is nothing to fill in, so the old category must stay and the
        // file must not be written.
        QCOMPARE(target->lookups, empty.lookups);
        QCOMPARE(app.storage.writeCount(Repository::templateKey(empty.id)), 0);
    }
    QCOMPARE(byName(app.state, withMap.name)->lookups, withMap.lookups);
    QCOMPARE(app.storage.writeCount(Repository::templateKey(withMap.id)), 0);
    QCOMPARE(app.storage.writeCount(Repository::templateKey(small.id)), 0);
}

void TestStateLoad::seedVersion_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("upgrades");

    // The separate column present tells a missing file from an empty one. Both lead to the
    // upgrades, but only in the second case is there a file to replace.
    QTest::newRow("absent") << QByteArray() << false << true;
    QTest::newRow("6") << QByteArray("6") << true << true;
    QTest::newRow("7") << QByteArray("7") << true << false;
    // A higher generation than the program's own is left alone and not set back to 7.
    QTest::newRow("12") << QByteArray("12") << true << false;
    // A leading plus sign still gives the number 7, so the store is current, and the stored text
    // is not tidied up to "7".
    QTest::newRow("+7") << QByteArray("+7") << true << false;
    // The reading is strict: a line break, a blank or a decimal part makes the value no number,
    // and what is no number counts as an old store. The same holds for digits that do not fit an
    // integer.
    QTest::newRow("7 with line break") << QByteArray("7\n") << true << true;
    QTest::newRow("blank before 7") << QByteArray(" 7") << true << true;
    QTest::newRow("7.0") << QByteArray("7.0") << true << true;
    QTest::newRow("seven") << QByteArray("seven") << true << true;
    QTest::newRow("empty") << QByteArray("") << true << true;
    QTest::newRow("-7") << QByteArray("-7") << true << true;
    QTest::newRow("too large for an integer") << QByteArray("99999999999999999999999") << true << true;
}

void TestStateLoad::seedVersion()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, present);
    QFETCH(bool, upgrades);

    MemoryApp app;
    // The sample serves as the marker. An old store has it replaced by the built form, a current
    // one keeps it, so the list shows whether the upgrades ran.
    Template sample = buildSampleTemplate();
    app.putTemplate(sample);
    if (present)
        app.storage.put(SettingsStore::seedVersionKey, stored);
    app.load();

    if (upgrades) {
        QCOMPARE(names(app.state), QStringList {builtFormName});
        QVERIFY(!app.storage.contains(Repository::templateKey(sample.id)));
    } else {
        QCOMPARE(names(app.state), QStringList {sample.name});
        QCOMPARE(*app.state.templates().first(), sample);
        QCOMPARE(app.storage.writeCount(Repository::templateKey(sample.id)), 0);
    }
    // Written only when it changes: a synced folder sees no write at every start.
    QCOMPARE(app.storage.file(SettingsStore::seedVersionKey), upgrades ? QByteArray("7") : stored);
    QCOMPARE(app.storage.writeCount(SettingsStore::seedVersionKey), upgrades ? 1 : 0);
}

void TestStateLoad::fleet_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("expectedSize");

    // A null array means that no file is put into the store, unlike an empty one. The test tells
    // them apart with isNull().
    QTest::newRow("no file") << QByteArray() << 23;
    // An empty list is readable but counts as no fleet, so it is replaced by the 23 built-in
    // vessels.
    QTest::newRow("empty list") << QByteArray("[]") << 23;
    QTest::newRow("an object") << QByteArray(R"({"name":"Silver Tern","particulars":{}})") << 23;
    QTest::newRow("not JSON") << QByteArray("[{\"name\":") << 23;
    QTest::newRow("one vessel") << QByteArray(R"([{"name":"Silver Tern","particulars":{"flag":"Malta"}}])")
                                << 1;
}

void TestStateLoad::fleet()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, expectedSize);

    MemoryApp app;
    if (!stored.isNull())
        app.storage.put(Repository::fleetKey, stored);
    app.load();

    QCOMPARE(app.state.fleet().size(), expectedSize);
    // Of the rows only the one with a single vessel has a usable file, and that must not be
    // written again. In the others the built-in fleet is saved once.
    QCOMPARE(app.storage.writeCount(Repository::fleetKey), expectedSize == 23 ? 1 : 0);
    // A file that could not be read is kept under another name before it is replaced.
    QStringList setAside;
    for (const QString &key : app.storage.keys()) {
        if (key.startsWith(SettingsStore::unreadableFleetKey))
            setAside.append(key);
    }
    // True for the object and the text that is no JSON. "[]" is left out because it was read
    // without trouble: it is replaced too, but there is nothing in it worth keeping aside.
    const bool unreadable = !stored.isNull() && stored != "[]" && expectedSize == 23;
    QCOMPARE(setAside.size(), unreadable ? 1 : 0);
    if (unreadable)
        QCOMPARE(app.storage.file(setAside.first()), stored);
    if (expectedSize == 1)
        QCOMPARE(app.state.fleet().first().value(QStringLiteral("flag")), QStringLiteral("Malta"));
}

void TestStateLoad::adminSettings_data()
{
    QTest::addColumn<QByteArray>("hidden");
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<bool>("expectHidden");
    QTest::addColumn<bool>("expectLocked");

    // Null arrays stand for files that are not stored at all, which the last row contrasts with a
    // stored but empty PIN.
    QTest::newRow("nothing stored") << QByteArray() << QByteArray() << false << false;
    QTest::newRow("hidden") << QByteArray("true") << QByteArray("1234") << true << true;
    // Only the exact bytes "true" hide the button; capitals or a line break after the word count
    // as not hidden.
    QTest::newRow("capitals") << QByteArray("TRUE") << QByteArray() << false << false;
    QTest::newRow("line break") << QByteArray("true\n") << QByteArray() << false << false;
    // An empty PIN file does not lock anything, yet it does count as a record, as the last check
    // of the test shows.
    QTest::newRow("false, empty PIN") << QByteArray("false") << QByteArray("") << false << false;
}

void TestStateLoad::adminSettings()
{
    QFETCH(QByteArray, hidden);
    QFETCH(QByteArray, pin);
    QFETCH(bool, expectHidden);
    QFETCH(bool, expectLocked);

    MemoryApp app;
    if (!hidden.isNull())
        app.storage.put(SettingsStore::adminHiddenKey, hidden);
    if (!pin.isNull())
        app.storage.put(SettingsStore::adminPinKey, pin);
    app.load();

    QCOMPARE(app.state.admin().hideButton(), expectHidden);
    QCOMPARE(app.state.admin().locked(), expectLocked);
    QCOMPARE(app.state.admin().pinRecord().has_value(), !pin.isNull());
}

void TestStateLoad::loadingEndsWithOneNotification()
{
    MemoryApp app;
    // The spies are set up before load() is called, so a notification sent at any point of the
    // load is counted.
    QSignalSpy templates(&app.state, &AppState::templatesChanged);
    QSignalSpy inspections(&app.state, &AppState::inspectionsChanged);
    QSignalSpy fleet(&app.state, &AppState::fleetChanged);
    QSignalSpy admin(&app.state.admin(), &AdminSettings::adminChanged);
    // A state counts as loading from the moment it is made, before load() has been called, so an
    // interface need not treat the time before as a loaded but empty store.
    QVERIFY(app.state.loading());
    QFuture<void> load = app.state.load();
    // load() returns while the state is still loading; only after the future has been awaited does
    // the flag fall.
    QVERIFY(app.state.loading());
    await(load);
    QVERIFY(!app.state.loading());
    // One notification each, however many records were read, so listeners rebuild their views once
    // per load.
    for (const QSignalSpy *changed : {&templates, &inspections, &fleet, &admin})
        QCOMPARE(changed->size(), 1);
}

void TestStateLoad::failedStoreFailsTheLoad()
{
    // A data folder that is a file cannot even be listed: there is nothing to show.
    QTemporaryDir dir;
    // The path where the data folder would be is taken by an ordinary file, which has to be
    // created and closed before the storage is built over it.
    const QString root = dir.filePath(QStringLiteral("hullmark"));
    QFile file(root);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    IoStorage storage(root);
    Repository repository(storage);
    AppState state(repository);
    QVERIFY_THROWS_EXCEPTION(StoreError, await(state.load()));
    // After a failed load the state goes on counting as loading. Its empty lists must not be taken
    // for an empty store.
    QVERIFY(state.loading());
    QVERIFY(state.templates().isEmpty());
    QVERIFY(QFileInfo(root).isFile());
}

void TestStateLoad::brokenStoreStartsDegraded_data()
{
    // What is broken; the files reported as unreadable; whether the store is read-only.
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QStringList>("unreadable");
    QTest::addColumn<bool>("readOnly");
    const QString inspection = QStringLiteral("inspection/insp-1.json");
    QTest::newRow("an inspection file of mode 000") << inspection << QStringList {inspection} << false;
    // Each of these rows makes a single key unreadable. That key is reported, while the store as a
    // whole stays writable.
    QTest::newRow("a template file of mode 000")
        << QStringLiteral("template/tmpl-b.json") << QStringList {QStringLiteral("template/tmpl-b.json")}
        << false;
    QTest::newRow("the fleet file") << QStringLiteral("fleet.json")
                                    << QStringList {QStringLiteral("fleet.json")} << false;
    QTest::newRow("the generation file")
        << QStringLiteral("seed_version") << QStringList {QStringLiteral("seed_version")} << false;
    QTest::newRow("the PIN record") << QStringLiteral("admin_pin")
                                    << QStringList {QStringLiteral("admin_pin")} << false;
    // "init" and "writes" are no keys but words the test looks for to break the storage as a
    // whole. No single file is to blame then, so none is reported and the store becomes read-only.
    QTest::newRow("a folder that cannot be set up") << QStringLiteral("init") << QStringList {} << true;
    QTest::newRow("a full disk") << QStringLiteral("writes") << QStringList {} << true;
}

void TestStateLoad::brokenStoreStartsDegraded()
{
    QFETCH(QString, broken);
    QFETCH(QStringList, unreadable);
    QFETCH(bool, readOnly);

    MemoryApp app;
    Template a = templateWith(QStringLiteral("A"), {topic(QStringLiteral("1"), QStringLiteral("One"))});
    // The ids are fixed, unlike in other tests, because the table names the files to break by
    // their keys.
    a.id = QStringLiteral("tmpl-a");
    Template b = templateWith(QStringLiteral("B"), {topic(QStringLiteral("1"), QStringLiteral("One"))});
    b.id = QStringLiteral("tmpl-b");
    app.putTemplate(a);
    app.putTemplate(b);
    // There are two inspections so that one good record remains when the other is made unreadable.
    for (const QString &id : {QStringLiteral("insp-1"), QStringLiteral("insp-2")}) {
        Inspection inspection;
        inspection.id = id;
        inspection.tmpl = a.copy();
        inspection.templateId = a.id;
        app.storage.put(Repository::inspectionKey(id), writeJsonCompact(inspection.toJson()));
    }
    app.storage.put(SettingsStore::seedVersionKey, "7");
    app.storage.put(Repository::fleetKey, "[{\"name\":\"Sea Wind\"}]");
    app.storage.put(SettingsStore::adminPinKey, "1234");
    // Taken after the last put and before anything is broken, so it holds what the user had stored
    // and nothing the load adds.
    QHash<QString, QByteArray> before;
    for (const QString &key : app.storage.keys())
        before.insert(key, app.storage.file(key));

    // The fault is set after the store has been filled, since the filling itself needs a storage
    // that works.
    if (broken == QLatin1String("init"))
        app.storage.failInit(QStringLiteral("Read-only file system"));
    else if (broken == QLatin1String("writes"))
        app.storage.failWrites(true);
    else
        app.storage.makeUnreadable(broken);
    // Must come back without an exception in every row: unlike a folder that cannot be listed,
    // these faults leave something to show.
    app.load();

    QStringList reported;
    for (const UnreadableFile &file : app.state.unreadableFiles()) {
        reported.append(file.key);
        QCOMPARE(file.reason, QStringLiteral("Permission denied"));
    }
    QCOMPARE(reported, unreadable);
    QCOMPARE(app.state.readOnly(), readOnly);
    if (readOnly)
        QVERIFY(!app.state.readOnlyReason().isEmpty());

    // The good records are there and open; nothing stored was changed.
    QStringList ids;
    for (const auto &entry : app.state.inspections())
        ids.append(entry->id());
    ids.sort();
    QCOMPARE(ids.size(), broken == QLatin1String("inspection/insp-1.json") ? 1 : 2);
    QVERIFY(ids.contains(QStringLiteral("insp-2")));
    // Whichever entry stands last, it was read at the start and has to open, also from a store
    // that is read-only.
    QVERIFY(await(app.state.openInspection(app.state.inspections().constLast())));
    QCOMPARE(app.state.templates().size(), broken.startsWith(QLatin1String("template/")) ? 1 : 2);
    QVERIFY(!app.state.fleet().isEmpty());
    // A PIN that cannot be read is not the same as no PIN: the settings stay locked, so a fault in
    // the store does not open them.
    if (broken == QLatin1String("admin_pin"))
        QVERIFY(app.state.admin().locked());
    // Covers the files that were there before the load; new ones, such as a cache, are allowed. In
    // the row for the generation file it also shows that an unreadable file is not overwritten
    // with the current number.
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        QCOMPARE(app.storage.file(file.key()), file.value());
}

// ---- Upgrades ---------------------------------------------------------------------------

void TestStateLoad::dropMandatoryRemarks()
{
    const QString no = QStringLiteral("No");
    // The flags of a rule stand for remarks, finding and photo, in that order. The three topics
    // cover a rule that becomes empty, one that keeps another demand, and one that demanded
    // nothing to begin with.
    Template tmpl
        = templateWith(QStringLiteral("T"),
                       {topic(QStringLiteral("1"), QStringLiteral("remarks only"), FieldType::choice,
                              {rule(no, true, false, false)}),
                        topic(QStringLiteral("2"), QStringLiteral("remarks and photo"), FieldType::choice,
                              {rule(no, true, false, true), rule(QStringLiteral("N/A"), false, true, false)}),
                        topic(QStringLiteral("3"), QStringLiteral("demands nothing"), FieldType::choice,
                              {rule(std::nullopt, false, false, false), rule(no, false, true, false)})});
    TopicDef header
        = topic(QString(), QStringLiteral("header"), FieldType::text, {rule(no, true, false, false)});
    tmpl.initialFields.append(header);

    // Returns true because rules were changed, which is how a caller can tell that a template
    // needs saving.
    QVERIFY(templateupgrades::dropMandatoryRemarks(tmpl));
    const QList<TopicDef> &topics = tmpl.sections[0].topics;
    QVERIFY(topics[0].rules.isEmpty());
    QCOMPARE(topics[1].rules,
             (QList<ValidationRule> {rule(no, false, false, true),
                                     rule(QStringLiteral("N/A"), false, true, false)}));
    // The rule without any demand is removed, although it never asked for remarks, and the one
    // asking for a finding stays.
    QCOMPARE(topics[2].rules, QList<ValidationRule> {rule(no, false, true, false)});
    QCOMPARE(tmpl.initialFields[0].rules, header.rules); // header fields are not looked at

    QVERIFY(!templateupgrades::dropMandatoryRemarks(tmpl)); // nothing left to change
}

void TestStateLoad::migrateHeaderFields()
{
    Template tmpl = templateWith(QStringLiteral("T"), {});
    // The label is set to the key, so the labels left over tell directly which fields were
    // removed: imo, managedBy and pi go, flag and name stay.
    for (const char *key : {"imo", "flag", "managedBy", "pi", "name"}) {
        TopicDef field = topic(QString(), QString::fromLatin1(key), FieldType::text);
        field.vesselKey = QString::fromLatin1(key);
        tmpl.initialFields.append(field);
    }
    tmpl.initialFields.append(topic(QString(), QStringLiteral("Port / Anchorage"), FieldType::text));
    // Differs from the line before only in letter case and must keep its label, since only the
    // exact older text is renamed.
    tmpl.initialFields.append(topic(QString(), QStringLiteral("port / anchorage"), FieldType::text));
    tmpl.settings.exportIssueInfo = QStringLiteral("Issue A date: 31/12/2018");
    // A text the user wrote is not one of the known older ones, so it stays, while the older issue
    // text above is replaced.
    tmpl.settings.exportRevision = QStringLiteral("Our own revision");

    QVERIFY(templateupgrades::migrateHeaderFields(tmpl));
    QStringList labels;
    for (const TopicDef &f : tmpl.initialFields)
        labels.append(f.label);
    QCOMPARE(labels,
             (QStringList {QStringLiteral("flag"), QStringLiteral("name"), QStringLiteral("Place"),
                           QStringLiteral("port / anchorage")}));
    QCOMPARE(tmpl.settings.exportIssueInfo, QStringLiteral("Issue B date: 31/12/2018"));
    QCOMPARE(tmpl.settings.exportRevision, QStringLiteral("Our own revision"));

    // A second pass finds nothing left to do. Without this a template would be reported as
    // changed, and written, over and over.
    QVERIFY(!templateupgrades::migrateHeaderFields(tmpl));
}

void TestStateLoad::migrateFindingTypes_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<bool>("replaced");
    const QString obs = QStringLiteral("Observation"), nc = QStringLiteral("Non-conformity"),
                  major = QStringLiteral("Major non-conformity"), rec = QStringLiteral("Recommendation");
    // Only this exact list, in this order, is replaced. Any difference in order, length or letter
    // case means that the list was edited and belongs to the user, and so does an empty one.
    QTest::newRow("the older four") << QStringList {obs, nc, major, rec} << true;
    QTest::newRow("another order") << QStringList {nc, obs, major, rec} << false;
    QTest::newRow("a fifth entry") << QStringList {obs, nc, major, rec, QStringLiteral("Other")} << false;
    QTest::newRow("other letter case") << QStringList {obs.toLower(), nc, major, rec} << false;
    QTest::newRow("empty") << QStringList {} << false;
}

void TestStateLoad::migrateFindingTypes()
{
    QFETCH(QStringList, types);
    QFETCH(bool, replaced);
    Template tmpl = templateWith(QStringLiteral("T"), {});
    tmpl.lookups.findingTypes = types;
    QCOMPARE(templateupgrades::migrateFindingTypes(tmpl), replaced);
    // Compares the list in both outcomes, so a function that returned false but still altered the
    // list would be caught.
    QCOMPARE(tmpl.lookups.findingTypes, replaced ? builtInFindingTypes() : types);
}

void TestStateLoad::migrateDateTimeTopics()
{
    // The four topics separate the two conditions: the label has to begin with date and time
    // wording, and the type has to be date. The second fails on its type, the third and fourth on
    // their labels, where "Time and date" shows that the order of the words counts.
    Template tmpl = templateWith(
        QStringLiteral("T"),
        {topic(QStringLiteral("1"), QStringLiteral("Date and time of arrival"), FieldType::date),
         topic(QStringLiteral("2"), QStringLiteral("Date and time of arrival"), FieldType::text),
         topic(QStringLiteral("3"), QStringLiteral("Date of survey"), FieldType::date),
         topic(QStringLiteral("4"), QStringLiteral("Time and date"), FieldType::date)});
    // The short label "Date/Time" is recognised too, and header fields are covered here, unlike in
    // dropMandatoryRemarks.
    tmpl.initialFields.append(topic(QString(), QStringLiteral("Date/Time"), FieldType::date));

    QVERIFY(templateupgrades::migrateDateTimeTopics(tmpl));
    const QList<TopicDef> &topics = tmpl.sections[0].topics;
    QCOMPARE(topics[0].type, FieldType::dateTime);
    QCOMPARE(topics[1].type, FieldType::text);
    QCOMPARE(topics[2].type, FieldType::date);
    QCOMPARE(topics[3].type, FieldType::date);
    QCOMPARE(tmpl.initialFields[0].type, FieldType::dateTime);
    QVERIFY(!templateupgrades::migrateDateTimeTopics(tmpl));
}

void TestStateLoad::unchangedTemplatesAreNotUpgraded()
{
    // The built form passes through every upgrade without a change.
    Template form = buildF171Template(QString::fromUtf8(readFile(formFile)),
                                      QString::fromUtf8(readFile(categoriesFile)));
    // A copy for the comparison at the end, which also catches a function that returns false but
    // has changed something.
    const Template before = form;
    // If the form asset were edited so that an upgrade applied to it, this test would fail, and a
    // newly built form would be due for rewriting as soon as it was upgraded.
    QVERIFY(!templateupgrades::dropMandatoryRemarks(form));
    QVERIFY(!templateupgrades::migrateHeaderFields(form));
    QVERIFY(!templateupgrades::migrateFindingTypes(form));
    QVERIFY(!templateupgrades::migrateDateTimeTopics(form));
    QCOMPARE(form, before);
}

// Makes a main() with a QCoreApplication and no graphical part, so the tests run without a
// display. The moc file is included below because the class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestStateLoad)
#include "test_state_load.moc"
