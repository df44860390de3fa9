#pragma once

#include "core/inspection.h"
#include "core/ordered_map.h"
#include "core/template.h"
#include "core/vessel.h"
#include "store/repository.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AdminSettings;
class AutoBackup;
class FolderWatcher;
class ImagePicker;
class SignatureAsker;
class QuestionAsker;
class InspectionEntry;
class InspectionSaver;
class SettingsStore;
class TemplateSaver;
class Repository;

// The application-wide state: every template, inspection and vessel, and the admin settings.
// Screens read it and rebuild on the change signal of what they show; they change it only
// through these operations, each of which writes to the store before it notifies. Templates
// and inspections are shared objects: the template editors change a template held here in
// place, and an open inspection's controller works on the same object this list holds.
// Inspections are listed by their summaries; the full record of one is read when it is first
// opened.
//
// Runs on the user-interface thread. The futures of the asynchronous operations complete on
// it too; store failures are not caught and arrive in them.
class AppState : public QObject
{
    Q_OBJECT
public:
    // Does no input or output.
    explicit AppState(Repository &repository, QObject *parent = nullptr);
    ~AppState() override;

    Repository &repository() const { return m_repository; }
    // Sorted by name ignoring case (the form added by load stands first until the next sort).
    const QList<std::shared_ptr<Template>> &templates() const { return m_templates; }
    // Most recently changed first.
    const QList<std::shared_ptr<InspectionEntry>> &inspections() const { return m_inspections; }
    // Files found in the data folder holding an inspection or a template under another name
    // than the record's own (a sync tool's conflict copy, a hand-made backup). They are none of
    // the lists above, are opened read-only, and leave the list only into the "conflicts"
    // folder: kept as a record of their own, or just set aside. Inspections newest first,
    // templates in file name order.
    const QList<std::shared_ptr<InspectionEntry>> &inspectionCopies() const { return m_inspectionCopies; }
    const QList<Repository::TemplateCopy> &templateCopies() const { return m_templateCopies; }
    // Sorted by name ignoring case after every upsertVessel.
    const QList<Vessel> &fleet() const { return m_fleet; }
    // True until load has finished.
    bool loading() const { return m_loading; }
    // The files left out at load because they could not be read (records, settings); they
    // stay as they are in the data folder.
    const QList<UnreadableFile> &unreadableFiles() const { return m_unreadable; }
    // Why the data folder takes no writes (read-only, full), found at load; empty when it
    // does. The screens then only read and export.
    const QString &readOnlyReason() const { return m_readOnlyReason; }
    bool readOnly() const { return !m_readOnlyReason.isEmpty(); }
    // The admin PIN and the hidden admin button.
    AdminSettings &admin() const { return *m_admin; }

    // Reads the two assets from these files instead of the compiled-in resources.
    void setAssetFiles(const QString &formFile, const QString &categoriesFile);
    // The image picker used to add photos (owned).
    void setImagePicker(std::unique_ptr<ImagePicker> picker);
    ImagePicker *imagePicker() const { return m_imagePicker.get(); }
    // The signature pad used to sign the inspection (owned); none until the window gives one.
    void setSignatureAsker(std::unique_ptr<SignatureAsker> asker);
    SignatureAsker *signatureAsker() const { return m_signatureAsker.get(); }
    // Asks before changes that take something away, such as the signatures (owned); none
    // until the window gives one, and without one such changes are not made.
    void setQuestionAsker(std::unique_ptr<QuestionAsker> asker);
    QuestionAsker *questionAsker() const { return m_questionAsker.get(); }

    // Brings everything stored into memory (StoreLoader), filling an empty store with built-in
    // content and bringing a store of an older generation up to date, and notifies every
    // change signal once. Called once, before any screen.
    QFuture<void> load();

    // Takes in what another program (a sync tool, a copy by hand) did to the template and
    // inspection files since the last look: new files are listed, changed ones read again, and
    // those gone leave the lists. A record held here is replaced in place (recordReloaded) unless
    // it has changes not yet written: then its next write keeps the other version in the
    // conflicts folder (Storage). Runs by itself when the data folder's watcher tells of a change.
    QFuture<void> refreshFromFolder();
    // The watcher of the data folder; nullptr when the store is no folder or before load.
    FolderWatcher *folderWatcher() const { return m_watcher; }

    // Templates.
    QFuture<void> saveTemplate(std::shared_ptr<Template> tmpl);
    QFuture<std::shared_ptr<Template>> newBlankTemplate(QString name);
    QFuture<std::shared_ptr<Template>> copyTemplate(std::shared_ptr<Template> source, QString name);
    QFuture<std::shared_ptr<Template>> importTemplate(QString json);
    // Waits for a running save of the template, then moves its file and its logo, unless
    // another record names it, into the store's deleted items.
    QFuture<void> deleteTemplate(std::shared_ptr<Template> tmpl);
    // Re-sorts the templates after one changed in memory without a write (a change taken back
    // when its write failed), and notifies templatesChanged.
    void templateChanged();

    // Inspections.
    QFuture<std::shared_ptr<Inspection>> startInspection(std::shared_ptr<Template> tmpl,
                                                         OrderedMap<QString, QString> headerValues,
                                                         std::optional<Vessel> vessel = {});
    // The full record of the listed inspection, read from its file when not yet in memory and
    // kept from then on; every open of it gets the same object. Fails when the file can no
    // longer be read.
    QFuture<std::shared_ptr<Inspection>> openInspection(std::shared_ptr<InspectionEntry> entry);
    // Waits for a running save of the inspection, then moves its file and the photos only it
    // names into the store's deleted items.
    QFuture<void> deleteInspection(std::shared_ptr<InspectionEntry> entry);
    QFuture<void> deleteInspection(std::shared_ptr<Inspection> inspection);
    // Deleted templates and inspections: a delete moves a record's file and the photos only it
    // names into the store's deleted items, kept Repository::deletedKeepDays days.
    QFuture<QList<Repository::DeletedRecord>> deletedRecords();
    // Gives the record and its photos back to the store and lists it at once.
    QFuture<void> restoreDeleted(Repository::DeletedRecord record);
    // Drops, for good, what was deleted deletedKeepDays or more before now.
    QFuture<void> purgeDeleted(QDateTime now);
    // The copy becomes an inspection of its own under a new id (naming the same photos), and
    // its file moves into the conflicts folder.
    QFuture<std::shared_ptr<InspectionEntry>> keepInspectionCopy(std::shared_ptr<InspectionEntry> copy);
    // The copy's file moves into the conflicts folder.
    QFuture<void> removeInspectionCopy(std::shared_ptr<InspectionEntry> copy);
    // The same for a template copy, named by its key.
    QFuture<std::shared_ptr<Template>> keepTemplateCopy(QString key);
    QFuture<void> removeTemplateCopy(QString key);
    // Re-sorts the inspections after a save, newest change first, and notifies inspectionsChanged.
    void inspectionChanged();
    QList<std::shared_ptr<InspectionEntry>> drafts() const;
    QList<std::shared_ptr<InspectionEntry>> finished() const;

    // Fleet.
    QFuture<void> upsertVessel(Vessel vessel, std::optional<QString> previousName = {});
    QFuture<void> deleteVessel(Vessel vessel);
    QStringList vesselNames() const;
    std::optional<Vessel> vesselByName(const QString &name) const;

    // The one saver of an inspection, shared by every controller that opens it.
    std::shared_ptr<InspectionSaver> saverFor(const std::shared_ptr<Inspection> &inspection);
    // Writes every change of every inspection not yet written (pending delayed saves, failed
    // saves) and completes when no save runs; fails with the first error. Called at quit.
    QFuture<void> flushInspections();
    // The inspections whose saver holds a change that has not reached the disk.
    QList<std::shared_ptr<Inspection>> unsavedInspections() const;

    // The one saver of a template, through which every editor of it stores its changes.
    std::shared_ptr<TemplateSaver> templateSaverFor(const std::shared_ptr<Template> &tmpl);
    // Writes every template change not yet written and completes when no template write runs;
    // fails with the first error. Called at quit.
    QFuture<void> flushTemplates();

    // ---- Backups (BackupRestore, AutoBackup) ----------------------------------------------------
    // Readies the state for its data folder to change under it: refuses (StoreError) while an
    // inspection or a template is open in a screen, whose objects would outlive the change,
    // writes every pending change, and takes in no outside change until reload.
    QFuture<void> prepareForRestore();
    // Loads the store again as at start (load), dropping every saver and open record, and
    // notifies every change signal; the screens list what the folder holds now.
    QFuture<void> reload();
    // The automatic backups of this computer (owned); nullptr when there are none (tests).
    void setAutoBackup(std::unique_ptr<AutoBackup> autoBackup);
    AutoBackup *autoBackup() const { return m_autoBackup.get(); }

    // ---- Inspections received as files (inspection_transfer.h) ----
    // Lists the inspection whose file was just written under its key, or, when one of its id is
    // listed, takes the record in place of that one's, whose open views then show it
    // (recordReloaded); notifies inspectionsChanged.
    void takeInReceivedInspection(std::shared_ptr<Inspection> record);

Q_SIGNALS:
    // The list of templates, or one of its templates, or the template copies changed.
    void templatesChanged();
    // The list of inspections (an inspection's summary among it) or the copies changed.
    void inspectionsChanged();
    void fleetChanged();
    // A write of a template saver failed, with the error's text; the change stays in memory.
    void templateSaveFailed(const QString &error);
    // Before a write, the file was found changed by another program (a sync tool, an editor)
    // since it was last read or written here: that version is kept in the conflicts folder as
    // keptAs, and the write went ahead.
    void otherVersionKept(const QString &fileName, const QString &keptAs);
    // A template or inspection held in memory was replaced by what another program wrote to its
    // file (refreshFromFolder); controllers and editors of it show it again.
    void recordReloaded(const QString &id);
    // A template editor did not make a change because it would break a limit; the reason names it.
    void templateChangeRefused(const QString &reason);
    // A record file found by refreshFromFolder could not be read, or one listed as unreadable
    // was read or went away: unreadableFiles() changed.
    void unreadableFilesChanged();

private:
    // A record was written, so the disk takes writes again: every failed save tries once more.
    void retryFailedSaves();
    QFuture<void> storeFleet(QList<Vessel> fleet);
    // The stamps of the template and inspection files.
    QFuture<QHash<QString, QByteArray>> recordFileStamps();
    // Each takes in one added or changed file; true when a list or a record changed.
    QFuture<bool> takeInTemplateFile(QString key);
    QFuture<bool> takeInInspectionFile(QString key);
    // Takes a record whose file is gone out of the lists, unless it was edited here.
    bool dropGoneFile(const QString &key);
    // Lists the file as unreadable for the reason, or takes it off the list without one.
    void noteUnreadable(const QString &key, const std::optional<QString> &reason);
    void sortTemplates();

    Repository &m_repository;
    QList<std::shared_ptr<Template>> m_templates;
    QList<std::shared_ptr<InspectionEntry>> m_inspections;
    QList<std::shared_ptr<InspectionEntry>> m_inspectionCopies;
    QList<Repository::TemplateCopy> m_templateCopies;
    QList<Vessel> m_fleet;
    bool m_loading = true;
    QList<UnreadableFile> m_unreadable;
    QString m_readOnlyReason;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<AdminSettings> m_admin;

    QString m_formAsset;
    QString m_categoriesAsset;
    std::unique_ptr<ImagePicker> m_imagePicker;
    std::unique_ptr<SignatureAsker> m_signatureAsker;
    std::unique_ptr<QuestionAsker> m_questionAsker;
    QHash<QString, std::shared_ptr<InspectionSaver>> m_savers; // by inspection id
    QHash<QString, std::shared_ptr<TemplateSaver>> m_templateSavers; // by template id
    QHash<QString, QByteArray> m_recordStamps; // the record files at the last look, by key
    FolderWatcher *m_watcher = nullptr;
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    // Backups.
    std::unique_ptr<AutoBackup> m_autoBackup;
};
