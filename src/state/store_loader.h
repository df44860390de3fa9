#pragma once

#include "core/template.h"
#include "core/vessel.h"
#include "store/repository.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class InspectionEntry;
class SettingsStore;

// What a store holds at start-up, in the forms AppState keeps it.
struct StoreContent
{
    QList<std::shared_ptr<Template>> templates; // by name ignoring case, a new form first
    QList<Repository::TemplateCopy> templateCopies;
    QList<Vessel> fleet;
    QList<std::shared_ptr<InspectionEntry>> inspections; // summaries only, newest first
    QList<std::shared_ptr<InspectionEntry>> inspectionCopies;
};

// Brings a store into memory at start-up. An empty store (or one whose templates were all
// deleted) gets the form built from the form asset, or the sample form when the asset is
// missing; a store of an older generation of the built-in content is brought up to date; an
// empty or unreadable fleet becomes the built-in fleet. Writes what it changes before it
// gives the content. A QObject only so that its steps end with it.
class StoreLoader : public QObject
{
    Q_OBJECT
public:
    // The generation of the built-in content; stores of an older one are brought up to date.
    static constexpr int seedVersion = 7;
    // A template with this many topics or more was built from the form asset.
    static constexpr int largeTemplateTopics = 400;
    // The name of the sample form of older generations, replaced by the built form.
    static inline const QString sampleTemplateName = QStringLiteral("Hullmark Form F.17.1");

    // The assets are read from these files (resource paths or files on disk).
    StoreLoader(Repository &repository, SettingsStore &settings, QString formAsset, QString categoriesAsset);

    QFuture<StoreContent> load();

private:
    QFuture<std::optional<QString>> loadAsset(QString file);
    QFuture<std::optional<Template>> buildRealForm();
    QFuture<void> fillLargeTemplateCategories();
    QFuture<void> replaceSampleTemplate();
    // Runs one upgrade over every template and saves each one it changed, in list order.
    QFuture<void> upgradeTemplates(bool (*upgrade)(Template &));

    Repository &m_repository;
    SettingsStore &m_settings;
    const QString m_formAsset;
    const QString m_categoriesAsset;
    QList<std::shared_ptr<Template>> m_templates;
};
