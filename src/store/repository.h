#pragma once

#include "core/inspection.h"
#include "core/ordered_map.h"
#include "core/template.h"
#include "core/vessel.h"
#include "store/storage.h"
#include "store/unreadable_file.h"

#include <QFuture>
#include <QMutex>

#include <optional>

// Turns records into files of the store and back, stamps change times, keeps a small
// first-in first-out cache of photo bytes, and implements template import, export and
// duplication. Futures complete on the store's I/O thread; failures arrive as exceptions
// (StoreError, FormatError) in the future.
class Repository
{
public:
    static constexpr int photoCacheLimit = 40;

    explicit Repository(Storage &storage);
    // Waits for the store's queue: continuations of this repository's operations may still
    // be pending there.
    ~Repository();
    Repository(const Repository &) = delete;
    Repository &operator=(const Repository &) = delete;

    Storage &storage() { return m_storage; }

    QFuture<void> init();

    // A stored template file whose name is not the key of the template it holds.
    struct TemplateCopy
    {
        QString key;
        Template tmpl;
    };
    struct TemplateFiles
    {
        QList<Template> templates; // sorted by name, ignoring case
        QList<TemplateCopy> copies; // in key order
        QList<UnreadableFile> unreadable; // in key order
    };

    // A file holds its record only when its name is exactly the record's key; any other file
    // with the record in it ("... (conflicted copy).json", "... - Copy.json") is a copy made
    // outside Hullmark, never loaded as the record itself.
    static bool isTemplateCopy(const QString &key, const QString &templateId);
    static bool isInspectionCopy(const QString &key, const QString &inspectionId);
    // Moves the file of a copy (a template's or an inspection's, named by its key) into the
    // store's conflicts folder and gives the name it got there; nothing is deleted.
    QFuture<QString> setAsideCopy(const QString &key);

    // Sorted by name, ignoring case; unreadable files and copies are skipped. Every template
    // read here, imported or loaded, keeps the limits of templatelimits or is unreadable.
    QFuture<QList<Template>> loadTemplates();
    // Every template file, read once: the templates apart from the copies, and the files that
    // hold no readable template.
    QFuture<TemplateFiles> loadTemplateFiles();
    // The template stored under the key (a copy's key too); FormatError when it is not a
    // readable template, StoreError when the file is gone.
    QFuture<Template> loadTemplate(const QString &key);
    // Sets template.updatedAt to now (the caller's object), then writes it.
    QFuture<void> saveTemplate(Template &tmpl);
    // Moves the template's file and its logo, unless another stored record names it, into
    // the store's deleted items (moveRecordToDeleted).
    QFuture<void> deleteTemplate(const QString &templateId);
    // The imported template with fresh identifiers, already saved.
    QFuture<Template> importTemplateJson(const QString &text);
    // The exchange form: the template's JSON indented by two spaces.
    QString exportTemplateJson(const Template &tmpl) const;
    QFuture<Template> duplicateTemplate(const Template &tmpl, const QString &name);

    // A stored inspection file whose name is not the key of the inspection it holds.
    struct InspectionCopy
    {
        QString key;
        Inspection inspection;
    };
    struct InspectionFiles
    {
        QList<Inspection> inspections; // newest change first
        QList<InspectionCopy> copies; // in key order
        QList<UnreadableFile> unreadable; // in key order
    };
    // Newest change first; unreadable files and copies are skipped.
    QFuture<QList<Inspection>> loadInspections();
    // Every inspection file, read once: the inspections apart from the copies, and the files
    // that hold no readable inspection.
    QFuture<InspectionFiles> loadInspectionFiles();
    // The inspection stored under the key; FormatError when it is not a readable inspection,
    // StoreError when the file is gone.
    QFuture<Inspection> loadInspection(const QString &key);
    // Sets inspection.updatedAt to now and writes a snapshot taken at the call.
    QFuture<void> saveInspection(Inspection &inspection);
    // The bytes of the inspection's file as saveInspection writes them.
    static QByteArray inspectionBytes(const Inspection &inspection);
    // The record in a file's bytes, read as the load reads it (a template within its limits);
    // FormatError when they hold none.
    static Template templateFromBytes(const QByteArray &bytes);
    static Inspection inspectionFromBytes(const QByteArray &bytes);
    // Moves the inspection's file and the photos that no other stored record names into the
    // store's deleted items (moveRecordToDeleted).
    QFuture<void> deleteInspection(const Inspection &inspection);

    // A record that a delete moved out of the store, as restoreDeleted can give it back.
    struct DeletedRecord
    {
        QString item; // the deleted item of the store
        QString key; // the record's own key
        bool isTemplate = false;
        // For the user: the template's name; the inspection's vessel, or its template's name.
        QString name;
        QDateTime deletedAt; // UTC
    };
    // Deleted items stay this long before purgeDeleted drops them.
    static constexpr int deletedKeepDays = 30;
    // Newest first; an item without a record file is none.
    QFuture<QList<DeletedRecord>> listDeleted();
    // Moves the record and its photos back to their keys; fails without moving anything when
    // one of the keys has a file again (a StoreError naming it): nothing is overwritten.
    QFuture<void> restoreDeleted(const QString &item);
    // Deletes for good, one after the other, the items deleted deletedKeepDays or more before
    // now, then those of their photos that stayed in the store (others named them) and that no
    // stored record names any more.
    QFuture<void> purgeDeleted(const QDateTime &now);

    // Empty when there is no fleet file or it cannot be read.
    QFuture<QList<Vessel>> loadFleet();
    QFuture<void> saveFleet(const QList<Vessel> &fleet);

    // Stores the bytes under a new identifier and returns it.
    QFuture<QString> savePhoto(const QByteArray &bytes);
    QFuture<std::optional<QByteArray>> loadPhoto(const QString &photoId);
    QFuture<void> deletePhoto(const QString &photoId);
    // Deletes, one after another, the photos that no stored template or inspection file
    // (copies included) names, but for the file under ownerKey, whose record lets them go.
    QFuture<void> deletePhotosNamedNowhereElse(const QStringList &photoIds, const QString &ownerKey);
    // Those of the photos that a stored template or inspection file other than ownerKey names,
    // a deleted one included: it may come back.
    QFuture<QStringList> photosNamedElsewhere(const QStringList &photoIds, const QString &ownerKey);

    // Whether loadPhoto would answer from memory.
    bool isPhotoCached(const QString &photoId) const;

    static QString templateKey(const QString &id);
    static QString inspectionKey(const QString &id);
    static QString photoKey(const QString &id);
    static inline const QString fleetKey = QStringLiteral("fleet.json");

private:
    // First in, first out: at the limit the oldest entry goes, whatever the id.
    void cachePhoto(const QString &id, const QByteArray &bytes);
    void uncachePhoto(const QString &id);
    QFuture<void> deletePhotosInTurn(const QStringList &photoIds, qsizetype next);
    // Moves the record's file and those of the photos that no other stored record names into
    // one deleted item: the file first, so that no stored record names a photo that is gone.
    QFuture<void> moveRecordToDeleted(const QString &key, const QStringList &photoIds);
    QFuture<void> purgeInTurn(const QList<Storage::DeletedItem> &items, qsizetype next);

    Storage &m_storage;
    mutable QMutex m_cacheMutex; // the cache is filled from the I/O thread
    OrderedMap<QString, QByteArray> m_photoCache;
};
