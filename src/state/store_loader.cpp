#include "state/store_loader.h"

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
    co_await m_repository.init();
    Repository::TemplateFiles stored = co_await m_repository.loadTemplateFiles();
    m_templates = shared(std::move(stored.templates));
    content.templateCopies = std::move(stored.copies);
    const int storedSeed = co_await m_settings.seedVersion();

    if (m_templates.isEmpty()) {
        // An empty store gets a form; it is new and needs no upgrade.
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
    co_await m_settings.setSeedVersion(seedVersion);
    content.templates = std::move(m_templates);

    QList<Vessel> fleet = co_await m_repository.loadFleet();
    content.fleet = std::move(fleet);
    if (content.fleet.isEmpty()) {
        co_await m_settings.keepUnreadableFleet(QDateTime::currentDateTime());
        content.fleet = buildSampleFleet();
        co_await m_repository.saveFleet(content.fleet);
    }

    // Summaries only: a record is read when its inspection is opened.
    QList<std::shared_ptr<InspectionEntry>> inspections = co_await InspectionIndex::load(m_repository);
    for (std::shared_ptr<InspectionEntry> &entry : inspections)
        (entry->isCopy() ? content.inspectionCopies : content.inspections).append(std::move(entry));
    co_return content;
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
        co_await m_repository.saveTemplate(*tmpl);
    }
}

QFuture<void> StoreLoader::replaceSampleTemplate()
{
    std::optional<Template> built = co_await buildRealForm();
    if (!built)
        co_return;
    auto form = std::make_shared<Template>(std::move(*built));
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (tmpl->name != sampleTemplateName)
            continue;
        co_await m_repository.deleteTemplate(tmpl->id);
        m_templates.removeOne(tmpl);
    }
    co_await m_repository.saveTemplate(*form);
    m_templates.prepend(form);
}

QFuture<void> StoreLoader::upgradeTemplates(bool (*upgrade)(Template &))
{
    const QList<std::shared_ptr<Template>> templates = m_templates;
    for (const std::shared_ptr<Template> &tmpl : templates) {
        if (upgrade(*tmpl))
            co_await m_repository.saveTemplate(*tmpl);
    }
}
