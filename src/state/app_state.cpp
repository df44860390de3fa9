/*
 * Holds the templates, inspections and fleet in memory and keeps them in step with the data
 * folder. load() fills the lists and notes a stamp for each record file; afterwards, edits reach
 * the disk through one saver per record, and changes made by others come in through the folder
 * watcher and refreshFromFolder(). Records are shared with editors and savers, so outside changes
 * are moved into the object already held. After waiting, coroutines search the lists again by id
 * or key, because the lists may have changed meanwhile.
 */
#include "state/app_state.h"

#include "core/ids.h"
#include "state/admin_settings.h"
#include "state/auto_backup.h"
#include "state/error_text.h"
#include "state/folder_watcher.h"
#include "state/future_coroutine.h"
#include "state/image_picker.h"
#include "state/inspection_entry.h"
#include "state/inspection_saver.h"
#include "state/question_asker.h"
#include "state/signature_asker.h"
#include "state/store_loader.h"
#include "state/template_saver.h"
#include "store/f171_form.h"
#include "store/repository.h"
#include "store/settings_store.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Ignores case, so "bravo" comes before "Charlie"; names that differ only in case keep the order
// they had.
template<typename T> void sortByName(QList<T> &list, auto nameOf)
{
    std::stable_sort(list.begin(), list.end(),
                     [&](const T &a, const T &b) { return nameOf(a).toLower() < nameOf(b).toLower(); });
}

// The fleet is shown in name order, whatever order its file or the built-in fleet holds.
void sortFleet(QList<Vessel> &fleet)
{
    sortByName(fleet, [](const Vessel &v) -> const QString & { return v.name; });
}

// Waits for every future, even after one has failed, then gives the first failure.
QFuture<void> awaitEach(QList<QFuture<void>> futures)
{
    // co_await throws a future's failure here, and the loop goes on to the next one. Later
    // failures are dropped, since only one can be passed on.
    std::exception_ptr firstError;
    for (const QFuture<void> &future : futures) {
        try {
            co_await future;
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    }
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace

// m_admin is built on *m_settings, so m_settings has to be declared before it in the class:
// members are initialised in that order, not in the order written here.
AppState::AppState(Repository &repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_settings(std::make_unique<SettingsStore>(repository.storage()))
    , m_admin(std::make_unique<AdminSettings>(*m_settings))
    , m_formAsset(f171FormAsset)
    , m_categoriesAsset(findingCategoriesAsset)
{
    // From the I/O thread: the signal goes out on this one, and not once this is gone.
    repository.storage().setConflictHandler([this](const QString &key, const QString &keptAs) {
        QMetaObject::invokeMethod(
            this,
            [this, key, keptAs] { Q_EMIT otherVersionKept(m_repository.storage().fileNameOf(key), keptAs); },
            Qt::QueuedConnection);
    });
}

AppState::~AppState()
{
    // The handler captures this object, and the storage belongs to the repository, which outlives
    // it; it must be taken out before the members go.
    m_repository.storage().setConflictHandler({});
}

// Takes effect at the next load(), which hands both names to its loader.
void AppState::setAssetFiles(const QString &formFile, const QString &categoriesFile)
{
    m_formAsset = formFile;
    m_categoriesAsset = categoriesFile;
}

void AppState::setImagePicker(std::unique_ptr<ImagePicker> picker)
{
    m_imagePicker = std::move(picker);
}

void AppState::setSignatureAsker(std::unique_ptr<SignatureAsker> asker)
{
    m_signatureAsker = std::move(asker);
}

void AppState::setQuestionAsker(std::unique_ptr<QuestionAsker> asker)
{
    m_questionAsker = std::move(asker);
}

// ---- Load -------------------------------------------------------------------------------

QFuture<void> AppState::load()
{
    // Owned by this coroutine: its steps end with it when this object goes first.
    const auto loader
        = std::make_unique<StoreLoader>(m_repository, *m_settings, m_formAsset, m_categoriesAsset);
    // The members are filled only after the loader has read everything, so a failure here leaves
    // the lists as they were. m_loading is cleared near the end, and until then
    // refreshFromFolder() does nothing.
    StoreContent content = co_await loader->load();
    m_templates = std::move(content.templates);
    m_templateCopies = std::move(content.templateCopies);
    m_fleet = std::move(content.fleet);
    sortFleet(m_fleet);
    m_inspections = std::move(content.inspections);
    m_inspectionCopies = std::move(content.inspectionCopies);
    m_unreadable = std::move(content.unreadable);
    m_readOnlyReason = std::move(content.readOnlyReason);
    m_unreadable.append(co_await m_admin->load());
    // These stamps are what refreshFromFolder() compares the folder with, so they are in place
    // before the watcher can report a change.
    m_recordStamps = co_await recordFileStamps();
    // The storage may describe its place with something other than a folder path; only an existing
    // folder given by an absolute path is watched.
    const QString folder = m_repository.storage().describeLocation();
    if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()) {
        m_watcher = new FolderWatcher(folder, this);
        connect(m_watcher, &FolderWatcher::changed, this, [this] { (void)refreshFromFolder(); });
    }
    // Awaited by nobody: what a failure leaves waits for the next start.
    if (!readOnly())
        purgeDeleted(QDateTime::currentDateTimeUtc());
    // Cleared before the signals, so that whoever answers them finds the state loaded.
    m_loading = false;
    Q_EMIT templatesChanged();
    Q_EMIT inspectionsChanged();
    Q_EMIT fleetChanged();
}

// ---- Backups ------------------------------------------------------------------------------

QFuture<void> AppState::prepareForRestore()
{
    // A controller or an editor shares the saver, or the record, with this state (the entry,
    // and the inspection's saver, each hold the record).
    const bool inspectionOpen = std::any_of(
        m_inspections.cbegin(), m_inspections.cend(), [this](const std::shared_ptr<InspectionEntry> &entry) {
            // The counts tell who else holds the objects. The entry holds the record once and its
            // saver a second time, so with a saver a count of 3 means an open view. The saver
            // itself is held by m_savers and by this local copy, so there too 3 means another
            // holder. A record not yet read counts 0 and never blocks.
            const std::shared_ptr<InspectionSaver> saver = m_savers.value(entry->id());
            const bool saverHolds = saver && saver->inspection() == entry->record();
            return entry->record().use_count() > (saverHolds ? 2 : 1) || (saver && saver.use_count() > 2);
        });
    // The lambda takes the saver by reference and adds no holder, so m_templateSavers alone
    // accounts for 1 and an editor makes it 2.
    const bool templateOpen
        = std::any_of(m_templateSavers.cbegin(), m_templateSavers.cend(),
                      [](const std::shared_ptr<TemplateSaver> &saver) { return saver.use_count() > 1; });
    if (inspectionOpen || templateOpen)
        throw StoreError(QStringLiteral("Close the open inspection or template first."));
    if (m_loading)
        throw StoreError(QStringLiteral("The data is still loading."));
    // Both flushes come before anything is shut down: if a write fails, the exception leaves here
    // with the watcher still running and m_loading still false.
    co_await flushTemplates();
    co_await flushInspections();
    m_loading = true; // refreshFromFolder takes nothing in meanwhile
    delete m_watcher;
    m_watcher = nullptr;
}

// The savers are dropped because they hold record objects that load() is about to replace, and the
// stamps because they describe the files as they were before. The watcher goes too, as load()
// makes a new one. If load() fails, m_loading stays set and outside changes are not taken in.
QFuture<void> AppState::reload()
{
    m_loading = true;
    delete m_watcher;
    m_watcher = nullptr;
    m_savers.clear();
    m_templateSavers.clear();
    m_recordStamps.clear();
    co_await load();
}

void AppState::setAutoBackup(std::unique_ptr<AutoBackup> autoBackup)
{
    m_autoBackup = std::move(autoBackup);
}

// ---- Templates --------------------------------------------------------------------------

void AppState::sortTemplates()
{
    sortByName(m_templates, [](const std::shared_ptr<Template> &t) -> const QString & { return t->name; });
}

// Writes first, then lists the very object that was passed in. A template with the same id is
// replaced, so an id saved twice is still listed once.
QFuture<void> AppState::saveTemplate(std::shared_ptr<Template> tmpl)
{
    co_await m_repository.saveTemplate(*tmpl);
    const auto same = std::find_if(m_templates.begin(), m_templates.end(),
                                   [&](const std::shared_ptr<Template> &t) { return t->id == tmpl->id; });
    if (same != m_templates.end())
        *same = tmpl;
    else
        m_templates.append(tmpl);
    sortTemplates();
    Q_EMIT templatesChanged();
}

QFuture<std::shared_ptr<Template>> AppState::newBlankTemplate(QString name)
{
    auto tmpl = std::make_shared<Template>();
    tmpl->id = newId();
    tmpl->name = name;
    SectionDef section;
    section.id = newId();
    section.number = 1;
    section.title = QStringLiteral("Section 1");
    tmpl->sections.append(section);
    co_await saveTemplate(tmpl);
    co_return tmpl;
}

QFuture<std::shared_ptr<Template>> AppState::copyTemplate(std::shared_ptr<Template> source, QString name)
{
    Template copy = co_await m_repository.duplicateTemplate(*source, name);
    auto tmpl = std::make_shared<Template>(std::move(copy));
    m_templates.append(tmpl);
    sortTemplates();
    Q_EMIT templatesChanged();
    co_return tmpl;
}

QFuture<std::shared_ptr<Template>> AppState::importTemplate(QString json)
{
    Template imported = co_await m_repository.importTemplateJson(json);
    auto tmpl = std::make_shared<Template>(std::move(imported));
    m_templates.append(tmpl);
    sortTemplates();
    Q_EMIT templatesChanged();
    co_return tmpl;
}

QFuture<void> AppState::deleteTemplate(std::shared_ptr<Template> tmpl)
{
    const QString id = tmpl->id;
    // A write still pending or running would bring the file back.
    if (const std::shared_ptr<TemplateSaver> saver = m_templateSavers.value(id)) {
        try {
            co_await saver->close();
        } catch (...) {
            // the file goes anyway
        }
        m_templateSavers.remove(id);
    }
    // If this fails, the template stays listed without a saver; templateSaverFor() makes a new one
    // when it is next asked.
    co_await m_repository.deleteTemplate(id);
    m_templates.removeIf([&](const std::shared_ptr<Template> &t) { return t->id == id; });
    Q_EMIT templatesChanged();
}

// For a template edited in place: its name may have changed, and with it its position in the list.
void AppState::templateChanged()
{
    sortTemplates();
    Q_EMIT templatesChanged();
}

// ---- Inspections ------------------------------------------------------------------------

QFuture<std::shared_ptr<Inspection>> AppState::startInspection(std::shared_ptr<Template> tmpl,
                                                               OrderedMap<QString, QString> headerValues,
                                                               std::optional<Vessel> vessel)
{
    auto inspection = std::make_shared<Inspection>();
    inspection->id = newId();
    inspection->templateId = tmpl->id;
    // The inspection gets its own copy of the template, and the loop below reads the topics from
    // that copy.
    inspection->tmpl = tmpl->copy();
    inspection->initialData = std::move(headerValues);
    if (vessel) {
        // Topics linked to a particular start answered with the vessel's value; header
        // fields come filled in the header values, and the vessel name is not a particular.
        for (const SectionDef &section : inspection->tmpl.sections) {
            for (const TopicDef &topic : section.topics) {
                if (!topic.vesselKey || topic.isVesselSelector())
                    continue;
                // A particular the vessel has no value for is passed over before answerFor() is
                // called, so the topic stays unanswered instead of getting an empty answer with a
                // time.
                const QString value = vessel->value(*topic.vesselKey);
                if (value.isEmpty())
                    continue;
                Answer &answer = inspection->answerFor(topic.id);
                answer.value = value;
                answer.answeredAt = DateTime::now();
            }
        }
    }
    co_await m_repository.saveInspection(*inspection);
    m_inspections.prepend(std::make_shared<InspectionEntry>(inspection));
    Q_EMIT inspectionsChanged();
    co_return inspection;
}

namespace {

// The continuation runs on whichever thread finishes the read and only moves the result into a
// shared object, so all who wait on this future get the same one. A failed read skips it and
// passes its exception on.
QFuture<std::shared_ptr<Inspection>> readRecord(Repository &repository, const QString &key)
{
    return repository.loadInspection(key).then(QtFuture::Launch::Sync, [](Inspection record) {
        return std::make_shared<Inspection>(std::move(record));
    });
}

} // namespace

// Gives the one shared record of the entry, reading its file only when the entry holds no more
// than the summary. A default-constructed QFuture counts as cancelled, so the first open starts a
// read; a read that has finished without leaving a record, as after a failure, is started anew.
QFuture<std::shared_ptr<Inspection>> AppState::openInspection(std::shared_ptr<InspectionEntry> entry)
{
    if (entry->record())
        co_return entry->record();
    // A second open while the file is read waits for the same read.
    if (entry->reading().isCanceled() || entry->reading().isFinished())
        entry->reading() = readRecord(m_repository, entry->key());
    const QFuture<std::shared_ptr<Inspection>> reading = entry->reading();
    std::shared_ptr<Inspection> record = co_await reading;
    // Another waiter, or an inspection received as a file, may have set the record during the
    // wait. That one is kept, so that views and savers go on sharing a single object.
    if (!entry->record())
        entry->setRecord(std::move(record));
    co_return entry->record();
}

QFuture<void> AppState::deleteInspection(std::shared_ptr<InspectionEntry> entry)
{
    // The photos to delete are named in the full record.
    std::shared_ptr<Inspection> inspection = co_await openInspection(entry);
    co_await deleteInspection(std::move(inspection));
}

QFuture<void> AppState::deleteInspection(std::shared_ptr<Inspection> inspection)
{
    const QString id = inspection->id;
    // A save still running (or asked for) would write the file again after the deletion.
    if (const std::shared_ptr<InspectionSaver> saver = m_savers.value(id)) {
        try {
            co_await saver->close();
        } catch (...) {
            // the file goes anyway
        }
        m_savers.remove(id);
    }
    // The entry leaves the list only after this has succeeded; a failure leaves the inspection
    // listed.
    co_await m_repository.deleteInspection(*inspection);
    m_inspections.removeIf([&](const std::shared_ptr<InspectionEntry> &i) { return i->id() == id; });
    Q_EMIT inspectionsChanged();
}

QFuture<QList<Repository::DeletedRecord>> AppState::deletedRecords()
{
    QList<Repository::DeletedRecord> records = co_await m_repository.listDeleted();
    co_return records;
}

QFuture<void> AppState::restoreDeleted(Repository::DeletedRecord record)
{
    co_await m_repository.restoreDeleted(record.item);
    if (record.isTemplate) {
        Template read = co_await m_repository.loadTemplate(record.key);
        // A look at the folder may have listed it already.
        m_templates.removeIf([&](const std::shared_ptr<Template> &t) { return t->id == read.id; });
        m_templates.append(std::make_shared<Template>(std::move(read)));
        sortTemplates();
        Q_EMIT templatesChanged();
        co_return;
    }
    Inspection read = co_await m_repository.loadInspection(record.key);
    // An entry for this key may have been added by refreshFromFolder() once the file was back;
    // removing it first keeps the inspection from being listed twice.
    m_inspections.removeIf([&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == record.key; });
    m_inspections.prepend(std::make_shared<InspectionEntry>(std::make_shared<Inspection>(std::move(read))));
    InspectionEntry::sortNewestFirst(m_inspections);
    Q_EMIT inspectionsChanged();
}

QFuture<void> AppState::purgeDeleted(QDateTime now)
{
    return m_repository.purgeDeleted(now);
}

// ---- Copies found in the data folder ----------------------------------------------------

QFuture<std::shared_ptr<InspectionEntry>> AppState::keepInspectionCopy(std::shared_ptr<InspectionEntry> copy)
{
    const QString key = copy->key();
    // Read anew: a read-only view of the copy may hold the record meanwhile.
    Inspection read = co_await m_repository.loadInspection(key);
    auto record = std::make_shared<Inspection>(std::move(read));
    // The new id gives the kept inspection a file of its own, so the inspection it was a copy of
    // is not overwritten.
    record->id = newId();
    co_await m_repository.saveInspection(*record);
    auto kept = std::make_shared<InspectionEntry>(record);
    m_inspections.prepend(kept);
    InspectionEntry::sortNewestFirst(m_inspections);
    try {
        // The copy is set aside only after the new file is written, so a failure at either step
        // leaves the content in at least one file.
        co_await m_repository.setAsideCopy(key);
    } catch (...) {
        // The kept inspection is stored: it stays listed, and so does the copy.
        Q_EMIT inspectionsChanged();
        throw;
    }
    m_inspectionCopies.removeIf([&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; });
    Q_EMIT inspectionsChanged();
    co_return kept;
}

QFuture<void> AppState::removeInspectionCopy(std::shared_ptr<InspectionEntry> copy)
{
    const QString key = copy->key();
    co_await m_repository.setAsideCopy(key);
    m_inspectionCopies.removeIf([&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; });
    Q_EMIT inspectionsChanged();
}

// Works as keepInspectionCopy() does: read the copy, give it a new id, store it, and only then set
// the copy's file aside.
QFuture<std::shared_ptr<Template>> AppState::keepTemplateCopy(QString key)
{
    Template read = co_await m_repository.loadTemplate(key);
    auto tmpl = std::make_shared<Template>(std::move(read));
    tmpl->id = newId();
    co_await m_repository.saveTemplate(*tmpl);
    m_templates.append(tmpl);
    sortTemplates();
    try {
        co_await m_repository.setAsideCopy(key);
    } catch (...) {
        // The template is stored and listed by now, so the screens are told before the failure is
        // passed on.
        Q_EMIT templatesChanged();
        throw;
    }
    m_templateCopies.removeIf([&](const Repository::TemplateCopy &c) { return c.key == key; });
    Q_EMIT templatesChanged();
    co_return tmpl;
}

QFuture<void> AppState::removeTemplateCopy(QString key)
{
    co_await m_repository.setAsideCopy(key);
    m_templateCopies.removeIf([&](const Repository::TemplateCopy &c) { return c.key == key; });
    Q_EMIT templatesChanged();
}

// For an inspection edited in place, whose position in the newest-first order may have changed.
void AppState::inspectionChanged()
{
    InspectionEntry::sortNewestFirst(m_inspections);
    Q_EMIT inspectionsChanged();
}

QList<std::shared_ptr<InspectionEntry>> AppState::drafts() const
{
    QList<std::shared_ptr<InspectionEntry>> out;
    std::copy_if(m_inspections.cbegin(), m_inspections.cend(), std::back_inserter(out),
                 [](const std::shared_ptr<InspectionEntry> &i) { return !i->completed(); });
    return out;
}

QList<std::shared_ptr<InspectionEntry>> AppState::finished() const
{
    QList<std::shared_ptr<InspectionEntry>> out;
    std::copy_if(m_inspections.cbegin(), m_inspections.cend(), std::back_inserter(out),
                 [](const std::shared_ptr<InspectionEntry> &i) { return i->completed(); });
    return out;
}

// Gives the same saver for the same record object, so that its writes run through one place.
// Another object under the same id gets a new saver, and the old one lives on only while someone
// else holds it.
std::shared_ptr<InspectionSaver> AppState::saverFor(const std::shared_ptr<Inspection> &inspection)
{
    // Creates an empty place for an unknown id, which the next lines fill. The reference points
    // into the container, so nothing may be added to or removed from m_savers before the return.
    std::shared_ptr<InspectionSaver> &saver = m_savers[inspection->id];
    if (!saver || saver->inspection() != inspection) {
        saver = std::make_shared<InspectionSaver>(*this, m_repository, inspection);
        // Queued, so that the retries start from the event loop and not inside the saver that is
        // still announcing its own save.
        connect(saver.get(), &SerialSaver::saved, this, &AppState::retryFailedSaves, Qt::QueuedConnection);
    }
    return saver;
}

QFuture<void> AppState::flushInspections()
{
    // Every saver starts its last write first, then each is awaited in turn.
    QList<QFuture<void>> flushes;
    for (const std::shared_ptr<InspectionSaver> &saver : std::as_const(m_savers))
        flushes.append(saver->flush());
    return awaitEach(std::move(flushes));
}

QList<std::shared_ptr<Inspection>> AppState::unsavedInspections() const
{
    QList<std::shared_ptr<Inspection>> unsaved;
    for (const std::shared_ptr<InspectionSaver> &saver : m_savers) {
        if (saver->hasUnsavedChanges())
            unsaved.append(saver->inspection());
    }
    return unsaved;
}

// The counterpart of saverFor() for templates; it also passes the saver's failures on as this
// object's own signal.
std::shared_ptr<TemplateSaver> AppState::templateSaverFor(const std::shared_ptr<Template> &tmpl)
{
    std::shared_ptr<TemplateSaver> &saver = m_templateSavers[tmpl->id];
    if (!saver || saver->tmpl() != tmpl) {
        saver = std::make_shared<TemplateSaver>(*this, tmpl);
        connect(saver.get(), &TemplateSaver::failed, this, &AppState::templateSaveFailed);
        connect(saver.get(), &SerialSaver::saved, this, &AppState::retryFailedSaves, Qt::QueuedConnection);
    }
    return saver;
}

// Runs after any saver reports a save: a write that went through suggests that the folder can be
// written again, so savers that failed earlier get another try without waiting for the next edit.
void AppState::retryFailedSaves()
{
    for (const std::shared_ptr<InspectionSaver> &saver : std::as_const(m_savers))
        saver->retryIfFailed();
    for (const std::shared_ptr<TemplateSaver> &saver : std::as_const(m_templateSavers))
        saver->retryIfFailed();
}

QFuture<void> AppState::flushTemplates()
{
    QList<QFuture<void>> flushes;
    for (const std::shared_ptr<TemplateSaver> &saver : std::as_const(m_templateSavers))
        flushes.append(saver->flush());
    return awaitEach(std::move(flushes));
}

// ---- Fleet ------------------------------------------------------------------------------

QFuture<void> AppState::upsertVessel(Vessel vessel, std::optional<QString> previousName)
{
    // A renamed vessel is found under its old name: with previousName "Alfa" and the new name
    // "Bravo", the "Alfa" entry is overwritten in place. When no entry has the key, the vessel is
    // appended.
    const QString key = previousName ? *previousName : vessel.name;
    // All changes go into a copy, which storeFleet() puts in place of m_fleet once it is written.
    QList<Vessel> fleet = m_fleet;
    const auto same
        = std::find_if(fleet.begin(), fleet.end(), [&](const Vessel &v) { return v.name == key; });
    if (same != fleet.end())
        *same = std::move(vessel);
    else
        fleet.append(std::move(vessel));
    sortFleet(fleet);
    return storeFleet(std::move(fleet));
}

QFuture<void> AppState::deleteVessel(Vessel vessel)
{
    QList<Vessel> fleet = m_fleet;
    fleet.removeIf([&](const Vessel &v) { return v.name == vessel.name; });
    return storeFleet(std::move(fleet));
}

QFuture<void> AppState::storeFleet(QList<Vessel> fleet)
{
    // The list in memory changes only once the file holds it: a failed write leaves both as
    // they were.
    co_await m_repository.saveFleet(fleet);
    m_fleet = std::move(fleet);
    Q_EMIT fleetChanged();
}

QStringList AppState::vesselNames() const
{
    QStringList names;
    names.reserve(m_fleet.size());
    for (const Vessel &vessel : m_fleet)
        names.append(vessel.name);
    return names;
}

std::optional<Vessel> AppState::vesselByName(const QString &name) const
{
    for (const Vessel &vessel : m_fleet) {
        if (vessel.name == name)
            return vessel;
    }
    return std::nullopt;
}

// ---- Changes from outside -----------------------------------------------------------------

namespace {

const QString templatePrefix = QStringLiteral("template/");
const QString inspectionPrefix = QStringLiteral("inspection/");

// The record's identifier in its own file's key.
QString idOfKey(const QString &key, const QString &prefix)
{
    // "template/abc.json" loses the 9 characters of "template/" and the last 5, which leaves
    // "abc". The key must hold at least 5 characters after the prefix, as chopped() requires. For
    // a copy's file the result is only the file name, which need not be the id inside.
    return key.mid(prefix.size()).chopped(5); // less ".json"
}

// A record's saver at one moment. A file read after it may become the record in memory only
// when, afterwards, the saver is the same, has begun no write and holds nothing unwritten;
// otherwise that write keeps the file's version in the conflicts folder, and memory stays.
struct SaverMark
{
    // Holding the saver keeps its address from being used again, so comparing pointers later does
    // tell whether it is the same one.
    std::shared_ptr<SerialSaver> saver;
    int writes = 0;

    // The count is read through the member, not the moved-from parameter, so saver has to stay
    // declared before writes.
    explicit SaverMark(std::shared_ptr<SerialSaver> at)
        : saver(std::move(at))
        , writes(saver ? saver->writesStarted() : 0)
    { }

    bool untouchedBy(const std::shared_ptr<SerialSaver> &now) const
    {
        // With no saver now, nothing here can have written the record. A mark taken at 3 writes
        // fails once the count is 4, and a saver that appeared after the mark fails as well, since
        // it is not the one held.
        return !now || (now == saver && now->writesStarted() == writes && !now->hasUnsavedChanges());
    }
};

} // namespace

QFuture<QHash<QString, QByteArray>> AppState::recordFileStamps()
{
    // Both kinds share one hash; their prefixes keep the keys apart.
    QHash<QString, QByteArray> stamps;
    const QList<Storage::KeyStamp> templates = co_await m_repository.storage().listKeyStamps(templatePrefix);
    const QList<Storage::KeyStamp> inspections
        = co_await m_repository.storage().listKeyStamps(inspectionPrefix);
    for (const QList<Storage::KeyStamp> *files : {&templates, &inspections}) {
        for (const Storage::KeyStamp &file : *files)
            stamps.insert(file.key, file.stamp);
    }
    co_return stamps;
}

// Compares the folder's stamps with those of the last look and takes in what was added, changed or
// removed. The flags gather over all rounds whether templates or inspections changed, so sorting
// and signals come once at the end. Only one run is active at a time; a call during it sets
// m_refreshAgain and returns at once, without waiting for the extra round.
QFuture<void> AppState::refreshFromFolder()
{
    if (m_loading)
        co_return;
    // One look at a time; a change told meanwhile makes one more.
    if (m_refreshing) {
        m_refreshAgain = true;
        co_return;
    }
    m_refreshing = true;
    bool templates = false;
    bool inspections = false;
    do {
        // Cleared before the listing, so a change reported while this round is waiting causes
        // another one.
        m_refreshAgain = false;
        QHash<QString, QByteArray> now;
        try {
            now = co_await recordFileStamps();
        } catch (...) {
            // m_recordStamps still holds the earlier look, so nothing is lost: the next listing
            // shows the same differences. Changes from rounds already finished are still announced
            // below.
            break; // the folder cannot be listed now: the next change looks again
        }
        QStringList added; // or changed
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = m_recordStamps.constFind(it.key());
            // An empty stamp cannot show that a file is unchanged, so such a file is looked at
            // every time.
            if (before == m_recordStamps.cend() || *before != it.value() || it.value().isEmpty())
                added.append(it.key());
        }
        QStringList gone;
        for (auto it = m_recordStamps.cbegin(); it != m_recordStamps.cend(); ++it) {
            if (!now.contains(it.key()))
                gone.append(it.key());
        }
        // Replaced before the files are read: one that changes during the reading has a different
        // stamp at the next listing and is looked at again.
        m_recordStamps = std::move(now);
        // The hash gives its keys in no fixed order; sorting makes the order of the work
        // repeatable.
        added.sort();
        for (const QString &key : std::as_const(added)) {
            std::optional<QString> problem;
            try {
                // The call stands to the left of the || on purpose: the other way round, once the
                // flag is true no further file would be taken in.
                if (key.startsWith(templatePrefix))
                    templates = co_await takeInTemplateFile(key) || templates;
                else
                    inspections = co_await takeInInspectionFile(key) || inspections;
            } catch (...) {
                // Not a readable record (perhaps not yet, while a sync tool writes it): listed,
                // and looked at again when it changes.
                problem = errorText(std::current_exception());
            }
            // After a successful read problem is empty, which takes an earlier entry for this file
            // off the list.
            noteUnreadable(key, problem);
        }
        for (const QString &key : std::as_const(gone)) {
            // A file that no longer exists cannot be unreadable, so its entry goes in any case,
            // even when the record itself stays.
            noteUnreadable(key, std::nullopt);
            if (dropGoneFile(key))
                (key.startsWith(templatePrefix) ? templates : inspections) = true;
        }
    } while (m_refreshAgain);
    m_refreshing = false;
    if (templates) {
        sortTemplates();
        Q_EMIT templatesChanged();
    }
    if (inspections) {
        InspectionEntry::sortNewestFirst(m_inspections);
        InspectionEntry::sortNewestFirst(m_inspectionCopies);
        Q_EMIT inspectionsChanged();
    }
}

// Sets or clears the reason for one file, keeping at most one entry per key. Nothing is signalled
// when nothing changes: no entry and no reason, or the same reason again. A new reason replaces
// the old entry and moves it to the end.
void AppState::noteUnreadable(const QString &key, const std::optional<QString> &reason)
{
    const auto listed = std::find_if(m_unreadable.begin(), m_unreadable.end(),
                                     [&](const UnreadableFile &file) { return file.key == key; });
    if (listed == m_unreadable.end() && !reason)
        return;
    if (listed != m_unreadable.end() && reason && listed->reason == *reason)
        return;
    if (listed != m_unreadable.end())
        m_unreadable.erase(listed);
    if (reason)
        m_unreadable.append({key, *reason});
    Q_EMIT unreadableFilesChanged();
}

QFuture<bool> AppState::takeInTemplateFile(QString key)
{
    // Taken before the file is read, so that a write begun during the wait shows up in the
    // comparison further down.
    const SaverMark before(m_templateSavers.value(idOfKey(key, templatePrefix)));
    const std::optional<Storage::Found> found = co_await m_repository.storage().peek(key);
    if (!found || found->seen)
        co_return false; // gone meanwhile, or as this program wrote it
    // Bytes that are no template throw here, before any list is touched; refreshFromFolder()
    // catches this and lists the file as unreadable.
    Template read = Repository::templateFromBytes(found->bytes);
    // A copy goes to its own list and is found by its key, since the id inside it may also belong
    // to a listed template.
    if (Repository::isTemplateCopy(key, read.id)) {
        const auto same = std::find_if(m_templateCopies.begin(), m_templateCopies.end(),
                                       [&](const Repository::TemplateCopy &copy) { return copy.key == key; });
        if (same != m_templateCopies.end())
            same->tmpl = std::move(read);
        else
            m_templateCopies.append({key, std::move(read)});
        std::sort(m_templateCopies.begin(), m_templateCopies.end(),
                  [](const Repository::TemplateCopy &a, const Repository::TemplateCopy &b) {
                      return a.key < b.key;
                  });
        co_return true;
    }
    // No co_await stands between this search and the use of its result, so the iterator stays
    // valid.
    const auto same = std::find_if(m_templates.begin(), m_templates.end(),
                                   [&](const std::shared_ptr<Template> &t) { return t->id == read.id; });
    if (same == m_templates.end()) {
        m_templates.append(std::make_shared<Template>(std::move(read)));
        (void)m_repository.storage().markSeen(key, found->stamp);
        co_return true;
    }
    // The saver is looked up again, as it may have come, gone or been replaced while the file was
    // read. If it has written or holds unwritten edits, memory wins and the file is not marked as
    // seen.
    if (!before.untouchedBy(m_templateSavers.value(read.id)))
        co_return false;
    const std::shared_ptr<Template> tmpl = *same;
    (void)m_repository.storage().markSeen(key, found->stamp);
    // A file rewritten with the same content is marked as seen, but causes no signal, so open
    // editors are not reloaded for nothing.
    if (*tmpl == read)
        co_return false;
    *tmpl = std::move(read);
    // The new content was moved into the existing object, so editors and the saver keep a valid
    // pointer; this tells them to read it again.
    Q_EMIT recordReloaded(tmpl->id);
    co_return true;
}

// Follows takeInTemplateFile(), but an inspection may be listed by its summary alone. Its full
// record is replaced here only when it is already in memory; otherwise the entry gets a new
// summary and openInspection() reads the file when needed.
QFuture<bool> AppState::takeInInspectionFile(QString key)
{
    const SaverMark before(m_savers.value(idOfKey(key, inspectionPrefix)));
    const std::optional<Storage::Found> found = co_await m_repository.storage().peek(key);
    if (!found || found->seen)
        co_return false;
    Inspection read = Repository::inspectionFromBytes(found->bytes);
    const bool copy = Repository::isInspectionCopy(key, read.id);
    // A copy and the inspection it came from may carry the same id, so the search goes through the
    // matching list and compares file keys.
    QList<std::shared_ptr<InspectionEntry>> &list = copy ? m_inspectionCopies : m_inspections;
    const auto same = std::find_if(
        list.begin(), list.end(), [&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; });
    if (same == list.end()) {
        list.append(std::make_shared<InspectionEntry>(key, InspectionSummary::of(read)));
        if (!copy)
            (void)m_repository.storage().markSeen(key, found->stamp);
        co_return true;
    }
    // Holds the entry itself, so that an assignment below reaches everyone who shares it, whatever
    // happens to the list.
    const std::shared_ptr<InspectionEntry> entry = *same;
    const std::shared_ptr<Inspection> record = entry->record();
    // For a copy this also drops a record that was already read. A view that holds the old object
    // keeps it, and the next open reads the changed file.
    if (!record || copy) {
        // Known by its summary only: the next open reads the file.
        *entry = InspectionEntry(key, InspectionSummary::of(read));
        co_return true;
    }
    // From here the record is in memory and may be under edit, so the rule for templates applies:
    // a write begun or pending since the mark keeps memory as it is.
    if (!before.untouchedBy(m_savers.value(read.id)))
        co_return false;
    (void)m_repository.storage().markSeen(key, found->stamp);
    if (*record == read)
        co_return false;
    *record = std::move(read);
    Q_EMIT recordReloaded(record->id);
    co_return true;
}

// Takes a record whose file has vanished off its list and tells whether anything was removed, so
// that the caller signals only real changes. Copies are tried first, by key, as nothing here edits
// them.
bool AppState::dropGoneFile(const QString &key)
{
    if (key.startsWith(templatePrefix)) {
        if (m_templateCopies.removeIf([&](const Repository::TemplateCopy &copy) { return copy.key == key; })
            > 0)
            return true;
        // One that was edited here stays: the object is shared with its editors, and its next
        // write brings the file back.
        const QString id = idOfKey(key, templatePrefix);
        if (m_templateSavers.contains(id))
            return false;
        return m_templates.removeIf([&](const std::shared_ptr<Template> &t) { return t->id == id; }) > 0;
    }
    if (m_inspectionCopies.removeIf(
            [&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; })
        > 0)
        return true;
    // As with templates, an inspection with a saver stays listed, because its object may be open
    // and its next write creates the file again.
    return m_inspections.removeIf([&](const std::shared_ptr<InspectionEntry> &e) {
        return e->key() == key && !m_savers.contains(e->id());
    }) > 0;
}

// ---- Inspections received as files ---------------------------------------------------------

void AppState::takeInReceivedInspection(std::shared_ptr<Inspection> record)
{
    // Takes a received inspection into memory in one of three ways: an unknown id gets a new
    // entry, a record already read is overwritten inside its shared object, and an entry with only
    // a summary is given the record. Nothing is written to disk here.
    const auto same
        = std::find_if(m_inspections.begin(), m_inspections.end(),
                       [&](const std::shared_ptr<InspectionEntry> &e) { return e->id() == record->id; });
    if (same == m_inspections.end()) {
        m_inspections.prepend(std::make_shared<InspectionEntry>(record));
    } else if (const std::shared_ptr<Inspection> held = (*same)->record()) {
        // The object is shared with its saver and its open views.
        *held = std::move(*record);
        // Tells open views that the object they hold has new content. The other two cases need no
        // such signal, as no record object was in use there.
        Q_EMIT recordReloaded(held->id);
    } else {
        (*same)->setRecord(record);
    }
    // The received content may carry another date than the entry had, so the order is restored in
    // all three cases.
    InspectionEntry::sortNewestFirst(m_inspections);
    Q_EMIT inspectionsChanged();
}
