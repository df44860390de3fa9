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
    // Files left out because they could not be read; they stay as they are.
    QList<UnreadableFile> unreadable;
    // Why the store takes no writes (a read-only folder, a full disk); empty when it does.
    QString readOnlyReason;
};

// Brings a store into memory at start-up. An empty store (or one whose templates were all
// deleted) gets the form built from the form asset, or the sample form when the asset is
// missing; a store of an older generation of the built-in content is brought up to date; an
// empty or unreadable fleet becomes the built-in fleet. Writes what it changes before it
// gives the content. A file that cannot be read is left out, or replaced by its default in
// memory only, and reported; a store that takes no writes is loaded all the same, read-only.
// A QObject only so that its steps end with it.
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
    // Written and removed at start to learn whether the store takes writes.
    static inline const QString writeCheckKey = QStringLiteral("write_check.tmp");

    // The assets are read from these files (resource paths or files on disk).
    StoreLoader(Repository &repository, SettingsStore &settings, QString formAsset, QString categoriesAsset);

    QFuture<StoreContent> load();

private:
    QFuture<void> checkWritable();
    // The writes of the load run only while the store takes writes; one that fails makes it
    // read-only.
    bool writable() const { return m_readOnlyReason.isEmpty(); }
    QFuture<void> tryWrite(QFuture<void> write);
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
    QList<UnreadableFile> m_unreadable;
    QString m_readOnlyReason;
};
