#include "state/app_state.h"

#include "core/ids.h"
#include "core/json_reader.h"
#include "state/admin_pin.h"
#include "state/future_coroutine.h"
#include "state/image_picker.h"
#include "state/inspection_entry.h"
#include "state/inspection_index.h"
#include "state/inspection_saver.h"
#include "state/template_saver.h"
#include "state/template_upgrades.h"
#include "store/f171_form.h"
#include "store/pool_task.h"
#include "store/repository.h"
#include "store/sample_fleet.h"
#include "store/seed_data.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The stored generation of the built-in content. Absent text, or text that is not a decimal
// integer as it stands (no blanks or line breaks around it), counts as 0.
int parseSeedVersion(const std::optional<QString> &text)
{
    static const QRegularExpression integer(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!text || !integer.match(*text).hasMatch())
        return 0;
    bool ok = false;
    const qlonglong value = text->toLongLong(&ok);
    if (!ok)
        return 0;
    return int(
        std::clamp<qlonglong>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool isEmptyJsonList(const QByteArray &bytes)
{
    try {
        const boost::json::value value = parseJson(bytes);
        return value.is_array() && value.as_array().empty();
    } catch (const FormatError &) {
        return false;
    }
}

bool isLarge(const Template &tmpl)
{
    return tmpl.topicCount() >= AppState::largeTemplateTopics;
}

template<typename T> void sortByName(QList<T> &list, auto nameOf)
{
    std::stable_sort(list.begin(), list.end(),
                     [&](const T &a, const T &b) { return nameOf(a).toLower() < nameOf(b).toLower(); });
}

// Argon2id takes tens of milliseconds: never on the user-interface thread.
QFuture<QString> hashPinOffThread(const QString &pin)
{
    return runInPool(*QThreadPool::globalInstance(), [pin] { return adminpin::hash(pin); });
}

QFuture<bool> matchPinOffThread(const QString &record, const QString &entered)
{
    return runInPool(*QThreadPool::globalInstance(),
                     [record, entered] { return adminpin::matches(record, entered); });
}

QList<std::shared_ptr<Template>> shared(QList<Template> templates)
{
    QList<std::shared_ptr<Template>> out;
    out.reserve(templates.size());
    for (Template &t : templates)
        out.append(std::make_shared<Template>(std::move(t)));
    return out;
}

// Waits for every future, even after one has failed, then gives the first failure.
QFuture<void> awaitEach(QList<QFuture<void>> futures)
{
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

AppState::AppState(Repository &repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_formAsset(f171FormAsset)
    , m_categoriesAsset(findingCategoriesAsset)
{ }

AppState::~AppState() = default;

void AppState::setAssetFiles(const QString &formFile, const QString &categoriesFile)
{
    m_formAsset = formFile;
    m_categoriesAsset = categoriesFile;
}

void AppState::setImagePicker(std::unique_ptr<ImagePicker> picker)
{
    m_imagePicker = std::move(picker);
}

// ---- Load -------------------------------------------------------------------------------

QFuture<void> AppState::load()
{
    Storage &storage = m_repository.storage();
    co_await m_repository.init();
    Repository::TemplateFiles stored = co_await m_repository.loadTemplateFiles();
    m_templates = shared(std::move(stored.templates));
    m_templateCopies = std::move(stored.copies);
    const std::optional<QString> seedText = co_await storage.readString(seedVersionKey);
    const int storedSeed = parseSeedVersion(seedText);

    if (m_templates.isEmpty()) {
        // An empty store (or one whose templates were all deleted) gets a form; it is new
        // and needs no upgrade.
        std::optional<Template> form = co_await buildRealForm();
        auto tmpl = std::make_shared<Template>(form ? std::move(*form) : buildSampleTemplate());
        co_await m_repository.saveTemplate(*tmpl);
        m_templates = {tmpl};
    } else if (storedSeed < seedVersion) {
        if (std::any_of(m_templates.cbegin(), m_templates.cend(), [](const auto &t) { return isLarge(*t); }))
            co_await fillLargeTemplateCategories();
        else
            co_await replaceSampleTemplate();
        co_await upgradeTemplates(&templateupgrades::dropMandatoryRemarks);
        co_await upgradeTemplates(&templateupgrades::migrateHeaderFields);
        co_await upgradeTemplates(&templateupgrades::migrateFindingTypes);
        co_await upgradeTemplates(&templateupgrades::migrateDateTimeTopics);
    }
    co_await storage.writeString(seedVersionKey, QString::number(seedVersion));

    QList<Vessel> fleet = co_await m_repository.loadFleet();
    m_fleet = std::move(fleet);
    if (m_fleet.isEmpty()) {
        co_await setAsideUnreadableFleet();
        m_fleet = buildSampleFleet();
        co_await m_repository.saveFleet(m_fleet);
    }

    std::optional<QString> pin = co_await storage.readString(adminPinKey);
    m_adminPin = std::move(pin);
    const std::optional<QString> hidden = co_await storage.readString(adminHiddenKey);
    m_hideAdminButton = hidden == QStringLiteral("true");

    // Summaries only: a record is read when its inspection is opened.
    QList<std::shared_ptr<InspectionEntry>> inspections = co_await InspectionIndex::load(m_repository);
    m_inspections.clear();
    m_inspectionCopies.clear();
    for (std::shared_ptr<InspectionEntry> &entry : inspections)
        (entry->isCopy() ? m_inspectionCopies : m_inspections).append(std::move(entry));

    m_loading = false;
    Q_EMIT changed();
}

QFuture<void> AppState::setAsideUnreadableFleet()
{
    // The built-in fleet replaces an empty fleet; a fleet file that cannot be read is kept
    // under another name first, so that no vessel the user entered is lost.
    const std::optional<QByteArray> bytes = co_await m_repository.storage().readBytes(Repository::fleetKey);
    if (!bytes || isEmptyJsonList(*bytes))
        co_return;
    const QString key
        = unreadableFleetKey + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    co_await m_repository.storage().writeBytes(key, *bytes);
}

QFuture<std::optional<QString>> AppState::loadAsset(QString file)
{
    // Never fails: an asset that cannot be read counts as absent.
    return runInPool(*QThreadPool::globalInstance(), [file]() -> std::optional<QString> {
        QFile asset(file);
        if (!asset.open(QIODevice::ReadOnly))
            return std::nullopt;
        const QByteArray bytes = asset.readAll();
        if (asset.error() != QFileDevice::NoError)
            return std::nullopt;
        return QString::fromUtf8(bytes);
    });
}

QFuture<std::optional<Template>> AppState::buildRealForm()
{
    const std::optional<QString> form = co_await loadAsset(m_formAsset);
    if (!form)
        co_return std::nullopt;
    const std::optional<QString> categories = co_await loadAsset(m_categoriesAsset);
    co_return std::optional<Template>(buildF171Template(*form, categories));
}

QFuture<void> AppState::fillLargeTemplateCategories()
{
    const std::optional<QString> text = co_await loadAsset(m_categoriesAsset);
    if (!text)
        co_return;
    const FindingCategories parsed = parseFindingCategories(*text);
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (!isLarge(*tmpl) || !tmpl->lookups.subcategories.isEmpty())
            continue;
        tmpl->lookups.categories = parsed.categories;
        tmpl->lookups.subcategories = parsed.subcategories;
        co_await m_repository.saveTemplate(*tmpl);
    }
}

QFuture<void> AppState::replaceSampleTemplate()
{
    std::optional<Template> built = co_await buildRealForm();
    if (!built)
        co_return;
    auto form = std::make_shared<Template>(std::move(*built));
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (tmpl->name != sampleTemplateName)
            continue;
        co_await m_repository.storage().remove(Repository::templateKey(tmpl->id));
        m_templates.removeOne(tmpl);
    }
    co_await m_repository.saveTemplate(*form);
    m_templates.prepend(form);
}

QFuture<void> AppState::upgradeTemplates(bool (*upgrade)(Template &))
{
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (upgrade(*tmpl))
            co_await m_repository.saveTemplate(*tmpl);
    }
}

// ---- Templates --------------------------------------------------------------------------

void AppState::sortTemplates()
{
    sortByName(m_templates, [](const std::shared_ptr<Template> &t) -> const QString & { return t->name; });
}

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
    Q_EMIT changed();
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
    Q_EMIT changed();
    co_return tmpl;
}

QFuture<std::shared_ptr<Template>> AppState::importTemplate(QString json)
{
    Template imported = co_await m_repository.importTemplateJson(json);
    auto tmpl = std::make_shared<Template>(std::move(imported));
    m_templates.append(tmpl);
    sortTemplates();
    Q_EMIT changed();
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
    co_await m_repository.deleteTemplate(id);
    m_templates.removeIf([&](const std::shared_ptr<Template> &t) { return t->id == id; });
    Q_EMIT changed();
}

void AppState::templateChanged()
{
    sortTemplates();
    Q_EMIT changed();
}

// ---- Inspections ------------------------------------------------------------------------

QFuture<std::shared_ptr<Inspection>> AppState::startInspection(std::shared_ptr<Template> tmpl,
                                                               OrderedMap<QString, QString> headerValues,
                                                               std::optional<Vessel> vessel)
{
    auto inspection = std::make_shared<Inspection>();
    inspection->id = newId();
    inspection->templateId = tmpl->id;
    inspection->tmpl = tmpl->copy();
    inspection->initialData = std::move(headerValues);
    if (vessel) {
        // Topics linked to a particular start answered with the vessel's value; header
        // fields come filled in the header values, and the vessel name is not a particular.
        for (const SectionDef &section : inspection->tmpl.sections) {
            for (const TopicDef &topic : section.topics) {
                if (!topic.vesselKey || topic.isVesselSelector())
                    continue;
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
    Q_EMIT changed();
    co_return inspection;
}

namespace {

QFuture<std::shared_ptr<Inspection>> readRecord(Repository &repository, const QString &key)
{
    return repository.loadInspection(key).then(QtFuture::Launch::Sync, [](Inspection record) {
        return std::make_shared<Inspection>(std::move(record));
    });
}

} // namespace

QFuture<std::shared_ptr<Inspection>> AppState::openInspection(std::shared_ptr<InspectionEntry> entry)
{
    if (entry->record())
        co_return entry->record();
    // A second open while the file is read waits for the same read.
    if (entry->reading().isCanceled() || entry->reading().isFinished())
        entry->reading() = readRecord(m_repository, entry->key());
    const QFuture<std::shared_ptr<Inspection>> reading = entry->reading();
    std::shared_ptr<Inspection> record = co_await reading;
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
    co_await m_repository.deleteInspection(*inspection);
    m_inspections.removeIf([&](const std::shared_ptr<InspectionEntry> &i) { return i->id() == id; });
    Q_EMIT changed();
}

// ---- Copies found in the data folder ----------------------------------------------------

QFuture<std::shared_ptr<InspectionEntry>> AppState::keepInspectionCopy(std::shared_ptr<InspectionEntry> copy)
{
    const QString key = copy->key();
    // Read anew: a read-only view of the copy may hold the record meanwhile.
    Inspection read = co_await m_repository.loadInspection(key);
    auto record = std::make_shared<Inspection>(std::move(read));
    record->id = newId();
    co_await m_repository.saveInspection(*record);
    auto kept = std::make_shared<InspectionEntry>(record);
    m_inspections.prepend(kept);
    InspectionEntry::sortNewestFirst(m_inspections);
    try {
        co_await m_repository.storage().setAside(key);
    } catch (...) {
        // The kept inspection is stored: it stays listed, and so does the copy.
        Q_EMIT changed();
        throw;
    }
    m_inspectionCopies.removeIf([&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; });
    Q_EMIT changed();
    co_return kept;
}

QFuture<void> AppState::removeInspectionCopy(std::shared_ptr<InspectionEntry> copy)
{
    const QString key = copy->key();
    co_await m_repository.storage().setAside(key);
    m_inspectionCopies.removeIf([&](const std::shared_ptr<InspectionEntry> &e) { return e->key() == key; });
    Q_EMIT changed();
}

QFuture<std::shared_ptr<Template>> AppState::keepTemplateCopy(QString key)
{
    Template read = co_await m_repository.loadTemplate(key);
    auto tmpl = std::make_shared<Template>(std::move(read));
    tmpl->id = newId();
    co_await m_repository.saveTemplate(*tmpl);
    m_templates.append(tmpl);
    sortTemplates();
    try {
        co_await m_repository.storage().setAside(key);
    } catch (...) {
        Q_EMIT changed();
        throw;
    }
    m_templateCopies.removeIf([&](const Repository::TemplateCopy &c) { return c.key == key; });
    Q_EMIT changed();
    co_return tmpl;
}

QFuture<void> AppState::removeTemplateCopy(QString key)
{
    co_await m_repository.storage().setAside(key);
    m_templateCopies.removeIf([&](const Repository::TemplateCopy &c) { return c.key == key; });
    Q_EMIT changed();
}

void AppState::inspectionChanged()
{
    InspectionEntry::sortNewestFirst(m_inspections);
    Q_EMIT changed();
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

std::shared_ptr<InspectionSaver> AppState::saverFor(const std::shared_ptr<Inspection> &inspection)
{
    std::shared_ptr<InspectionSaver> &saver = m_savers[inspection->id];
    if (!saver || saver->inspection() != inspection)
        saver = std::make_shared<InspectionSaver>(*this, m_repository, inspection);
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

std::shared_ptr<TemplateSaver> AppState::templateSaverFor(const std::shared_ptr<Template> &tmpl)
{
    std::shared_ptr<TemplateSaver> &saver = m_templateSavers[tmpl->id];
    if (!saver || saver->tmpl() != tmpl) {
        saver = std::make_shared<TemplateSaver>(*this, tmpl);
        connect(saver.get(), &TemplateSaver::failed, this, &AppState::templateSaveFailed);
    }
    return saver;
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
    const QString key = previousName ? *previousName : vessel.name;
    QList<Vessel> fleet = m_fleet;
    const auto same
        = std::find_if(fleet.begin(), fleet.end(), [&](const Vessel &v) { return v.name == key; });
    if (same != fleet.end())
        *same = std::move(vessel);
    else
        fleet.append(std::move(vessel));
    sortByName(fleet, [](const Vessel &v) -> const QString & { return v.name; });
    return storeFleet(std::move(fleet));
}

QFuture<void> AppState::deleteVessel(Vessel vessel)
{
    QList<Vessel> fleet = m_fleet;
    fleet.removeIf([&](const Vessel &v) { return v.name == vessel.name; });
    return storeFleet(std::move(fleet));
}

QFuture<void> AppState::saveFleet()
{
    return storeFleet(m_fleet);
}

QFuture<void> AppState::storeFleet(QList<Vessel> fleet)
{
    // The list in memory changes only once the file holds it: a failed write leaves both as
    // they were.
    co_await m_repository.saveFleet(fleet);
    m_fleet = std::move(fleet);
    Q_EMIT changed();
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

// ---- Admin settings ---------------------------------------------------------------------

bool AppState::adminLocked() const
{
    return m_adminPin && !m_adminPin->isEmpty();
}

QFuture<bool> AppState::checkAdminPin(QString entered)
{
    if (!m_adminPin)
        co_return false;
    const QString record = *m_adminPin;
    const bool matches = co_await matchPinOffThread(record, entered);
    if (matches && adminpin::kindOf(record) == adminpin::RecordKind::plain)
        (void)replacePlainPin(record, entered);
    co_return matches;
}

QFuture<void> AppState::replacePlainPin(QString plain, QString pin)
{
    try {
        const QString record = co_await hashPinOffThread(pin);
        if (m_adminPin != plain)
            co_return; // the PIN was changed meanwhile
        co_await m_repository.storage().writeString(adminPinKey, record);
        if (m_adminPin == plain)
            m_adminPin = record;
    } catch (...) {
        // The plain record stays valid and is replaced at the next successful entry.
    }
}

QFuture<void> AppState::setAdminPin(std::optional<QString> pin)
{
    if (!pin || pin->isEmpty()) {
        co_await m_repository.storage().remove(adminPinKey);
        m_adminPin.reset();
    } else {
        const QString entered = *pin;
        const QString record = co_await hashPinOffThread(entered);
        co_await m_repository.storage().writeString(adminPinKey, record);
        m_adminPin = record;
    }
    Q_EMIT changed();
}

QFuture<void> AppState::setHideAdminButton(bool hide)
{
    // Taken over once stored: after a failed write the screens keep showing what is stored.
    co_await m_repository.storage().writeString(adminHiddenKey,
                                                hide ? QStringLiteral("true") : QStringLiteral("false"));
    m_hideAdminButton = hide;
    Q_EMIT changed();
}
