#include "state/store_loader.h"

#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_entry.h"
#include "state/inspection_index.h"
#include "state/template_upgrades.h"
#include "store/f171_form.h"
#include "store/pool_task.h"
#include "store/sample_fleet.h"
#include "store/seed_data.h"
#include "store/settings_store.h"

#include <QDateTime>
#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <utility>

namespace {

bool isLarge(const Template &tmpl)
{
    return tmpl.topicCount() >= StoreLoader::largeTemplateTopics;
}

QList<std::shared_ptr<Template>> shared(QList<Template> templates)
{
    QList<std::shared_ptr<Template>> out;
    out.reserve(templates.size());
    for (Template &t : templates)
        out.append(std::make_shared<Template>(std::move(t)));
    return out;
}

} // namespace

StoreLoader::StoreLoader(Repository &repository, SettingsStore &settings, QString formAsset,
                         QString categoriesAsset)
    : m_repository(repository)
    , m_settings(settings)
    , m_formAsset(std::move(formAsset))
    , m_categoriesAsset(std::move(categoriesAsset))
{ }

QFuture<StoreContent> StoreLoader::load()
{
    StoreContent content;
    // A store whose folders cannot all be made may still be read.
    try {
        co_await m_repository.init();
    } catch (const std::exception &) {
        m_readOnlyReason = errorText(std::current_exception());
    }
    if (m_readOnlyReason.isEmpty())
        co_await checkWritable();
    Repository::TemplateFiles stored = co_await m_repository.loadTemplateFiles();
    m_templates = shared(std::move(stored.templates));
    content.templateCopies = std::move(stored.copies);
    m_unreadable = std::move(stored.unreadable);
    // A generation that cannot be read is taken as the current one: nothing is upgraded or
    // written over it.
    int storedSeed = seedVersion;
    try {
        storedSeed = co_await m_settings.seedVersion();
    } catch (const std::exception &) {
        m_unreadable.append({SettingsStore::seedVersionKey, errorText(std::current_exception())});
    }

    if (m_templates.isEmpty()) {
        // An empty store gets a form; it is new and needs no upgrade.
        std::optional<Template> form = co_await buildRealForm();
        auto tmpl = std::make_shared<Template>(form ? std::move(*form) : buildSampleTemplate());
        if (writable())
            co_await tryWrite(m_repository.saveTemplate(*tmpl));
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
    // Written only when it changes, so that a synced folder does not see it at every start.
    if (storedSeed < seedVersion)
        if (writable())
            co_await tryWrite(m_settings.setSeedVersion(seedVersion));
    content.templates = std::move(m_templates);

    try {
        content.fleet = co_await m_repository.loadFleet();
        if (content.fleet.isEmpty()) {
            // Absent, empty or not a fleet: the built-in one, the file kept aside first.
            content.fleet = buildSampleFleet();
            if (writable())
                co_await tryWrite(m_settings.keepUnreadableFleet(QDateTime::currentDateTime()));
            if (writable())
                co_await tryWrite(m_repository.saveFleet(content.fleet));
        }
    } catch (const std::exception &) {
        // A file that cannot be read at all stays as it is; the built-in fleet is not stored.
        m_unreadable.append({Repository::fleetKey, errorText(std::current_exception())});
        content.fleet = buildSampleFleet();
    }

    // Summaries only: a record is read when its inspection is opened.
    InspectionIndex::Loaded inspections = co_await InspectionIndex::load(m_repository);
    for (std::shared_ptr<InspectionEntry> &entry : inspections.entries)
        (entry->isCopy() ? content.inspectionCopies : content.inspections).append(std::move(entry));
    m_unreadable.append(inspections.unreadable);
    content.unreadable = std::move(m_unreadable);
    content.readOnlyReason = m_readOnlyReason;
    co_return content;
}

QFuture<void> StoreLoader::checkWritable()
{
    // More than a block, so that a full disk refuses it.
    try {
        co_await m_repository.storage().writeBytes(writeCheckKey, QByteArray(8192, ' '));
        co_await m_repository.storage().remove(writeCheckKey);
    } catch (const std::exception &) {
        m_readOnlyReason = errorText(std::current_exception());
    }
}

QFuture<void> StoreLoader::tryWrite(QFuture<void> write)
{
    try {
        co_await write;
    } catch (const std::exception &) {
        m_readOnlyReason = errorText(std::current_exception());
    }
}

QFuture<std::optional<QString>> StoreLoader::loadAsset(QString file)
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

QFuture<std::optional<Template>> StoreLoader::buildRealForm()
{
    const std::optional<QString> form = co_await loadAsset(m_formAsset);
    if (!form)
        co_return std::nullopt;
    const std::optional<QString> categories = co_await loadAsset(m_categoriesAsset);
    co_return std::optional<Template>(buildF171Template(*form, categories));
}

QFuture<void> StoreLoader::fillLargeTemplateCategories()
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
        if (writable())
            co_await tryWrite(m_repository.saveTemplate(*tmpl));
    }
}

QFuture<void> StoreLoader::replaceSampleTemplate()
{
    std::optional<Template> built = co_await buildRealForm();
    if (!built)
        co_return;
    auto form = std::make_shared<Template>(std::move(*built));
    const QList<std::shared_ptr<Template>> templates = m_templates;
    if (!writable())
        co_return; // the sample stays until the store takes writes
    co_await tryWrite(m_repository.saveTemplate(*form));
    if (!writable())
        co_return;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (tmpl->name != sampleTemplateName)
            continue;
        co_await tryWrite(m_repository.deleteTemplate(tmpl->id));
        if (!writable())
            break; // it stays, as it does on disk
        m_templates.removeOne(tmpl);
    }
    m_templates.prepend(form);
}

QFuture<void> StoreLoader::upgradeTemplates(bool (*upgrade)(Template &))
{
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (upgrade(*tmpl) && writable())
            co_await tryWrite(m_repository.saveTemplate(*tmpl));
    }
}
