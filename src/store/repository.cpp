/*
 * Keeps templates, inspections, the fleet list and photos as keyed files in a Storage and reads
 * them back through chains of futures. Loading lists the keys under a prefix, reads the files
 * together, decodes them on the thread pool and then parts records from copies and unreadable
 * files. Deleting first searches the other stored and deleted files for the record's photo
 * identifiers, so that a photo still named elsewhere stays. Steps of one chain pass their state
 * along in shared pointers; the photo cache is common to all calls and guarded by a mutex.
 */
#include "store/repository.h"

#include "core/format_error.h"
#include "core/ids.h"
#include "core/inspection_summary.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/template_limits.h"
#include "store/store_error.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// Continuations run where the step before them finished (mostly the I/O thread), so callers
// may block on a result without an event loop.
constexpr auto direct = QtFuture::Launch::Sync;

// One stored file on its way to a record.
template<typename Record> struct RecordFile
{
    QString key;
    // Left default-constructed when the key is unusable, so the problem must be checked before the
    // result is asked for.
    QFuture<std::optional<QByteArray>> read;
    // Record and problem are never both set. Both stay empty when the file was listed but gone by
    // the time it was read.
    std::optional<Record> record;
    QString problem; // why a file that is there holds no record
};

// The record in a file's bytes; FormatError when they hold none.
template<typename Record> Record readRecord(const QByteArray &bytes)
{
    return Record::fromJson(parseJsonObject(bytes));
}

// A template, stored or imported, within the limits; FormatError naming the first broken one.
template<> Template readRecord<Template>(const QByteArray &bytes)
{
    // The raw size is checked before parsing, so an oversized file costs no parse; the second
    // check needs the parsed template.
    if (const std::optional<QString> breach = templatelimits::sizeBreach(bytes.size()))
        throw FormatError(*breach);
    Template tmpl = Template::fromJson(parseJsonObject(bytes));
    if (const std::optional<QString> breach = templatelimits::breach(tmpl))
        throw FormatError(*breach);
    return tmpl;
}

// The two store types carry their text as a QString. Any other exception has just what(), which is
// read in the local 8-bit encoding.
QString reasonOf(const std::exception &error)
{
    if (const auto *store = dynamic_cast<const StoreError *>(&error))
        return store->message();
    if (const auto *format = dynamic_cast<const FormatError *>(&error))
        return format->message();
    return QString::fromLocal8Bit(error.what());
}

const QString unusableNameProblem = QStringLiteral(
    "Its name holds a character that Hullmark does not use in file names (such as \\), or is too long.");

// Reads every stored record under the prefix, in key order. A file that cannot be read, is
// not JSON or is not a readable record holds no record and its problem says why; it is left
// as it is on disk.

template<typename Record>
QFuture<QList<RecordFile<Record>>> loadRecords(Storage &storage, const QString &prefix)
{
    // Shared by all the steps below, which run after this function has returned. The parallel map
    // changes the entries in place, so the list must stay alive and keep its size until the map
    // has finished.
    auto files = std::make_shared<QList<RecordFile<Record>>>();
    return storage.listKeys(prefix)
        .then(direct,
              [&storage, files](const QStringList &keys) {
                  QList<QFuture<std::optional<QByteArray>>> reads;
                  for (const QString &key : keys) {
                      if (storage.isUsableKey(key))
                          files->append({key, storage.readBytes(key), std::nullopt, {}});
                      else // listed all the same, so that the user hears of it
                          files->append({key, {}, std::nullopt, unusableNameProblem});
                  }
                  // The copied futures share their results with the ones in the list, so waiting
                  // for these copies is enough to make file.read ready. Unusable keys have no read
                  // to wait for.
                  for (const RecordFile<Record> &file : std::as_const(*files)) {
                      if (file.problem.isEmpty())
                          reads.append(file.read);
                  }
                  // Finishes when every read has ended, failed ones included; a failure shows up
                  // only when that file's result is taken.
                  return QtFuture::whenAll(reads.begin(), reads.end());
              })
        .unwrap()
        .then(direct,
              [files](const QList<QFuture<std::optional<QByteArray>>> &) {
                  // Decoding is most of the work: it runs on the thread pool, in parallel, and
                  // leaves the I/O thread free for other operations.
                  return QtConcurrent::map(*files, [](RecordFile<Record> &file) {
                      // No read was started for this file, so there is no result to take.
                      if (!file.problem.isEmpty())
                          return;
                      // The exception has to be caught per file: one that left this function would
                      // fail the whole map, and one bad file would then hide all the others.
                      try {
                          // result() does not block here, as the reads have finished, but it
                          // rethrows the error of a failed read.
                          if (const std::optional<QByteArray> bytes = file.read.result())
                              file.record = readRecord<Record>(*bytes);
                      } catch (const std::exception &error) {
                          file.problem = reasonOf(error);
                      }
                      file.read = {}; // the bytes are no longer needed
                  });
              })
        .unwrap()
        .then(direct, [files] {
            // Collected by list position, so key order holds whichever file was decoded first.
            QList<RecordFile<Record>> read;
            read.reserve(files->size());
            for (RecordFile<Record> &file : *files) {
                // An entry with neither record nor problem is a file that vanished between listing
                // and reading; it is dropped without a report.
                if (file.record || !file.problem.isEmpty())
                    read.append(std::move(file));
            }
            files->clear();
            return read;
        });
}

// Lower-cases each name once instead of at every comparison, sorts the (name, position) pairs and
// moves the templates into that order. For "beta", "Alpha", "alpha" the pairs are (beta, 0),
// (alpha, 1), (alpha, 2), and the result is "Alpha", "alpha", "beta".
void sortTemplatesByName(QList<Template> &templates)
{
    QList<std::pair<QString, qsizetype>> keys; // lower-cased name, position
    keys.reserve(templates.size());
    for (qsizetype i = 0; i < templates.size(); ++i)
        keys.append({templates[i].name.toLower(), i});
    // Compares the names alone; the stable sort leaves templates of equal name in the order they
    // came in.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Template> sorted;
    sorted.reserve(templates.size());
    // Each position occurs once among the keys, so no template is moved from twice.
    for (const auto &key : keys)
        sorted.append(std::move(templates[key.second]));
    templates = std::move(sorted);
}

// The stored files read for the photo identifiers they name.
struct PhotoScan
{
    struct File
    {
        QString item; // the deleted item that holds the file; empty for a file of the store
        QString key;
    };
    // The identifiers not found so far. A hit moves an identifier from here to named, so none is
    // reported twice and the scan can stop once this is empty.
    QStringList candidates;
    QList<File> files;
    // In the order of discovery, which need not be the order the caller asked in.
    QStringList named;
};

// The photos that the record in a file's bytes names; none when they hold no record.
QStringList photoIdsIn(const QString &key, const QByteArray &bytes)
{
    QStringList ids;
    try {
        // The key's prefix decides how the bytes are read; a key with neither prefix yields no
        // photos.
        if (key.startsWith(QLatin1String("template/"))) {
            if (const std::optional<QString> logo = readRecord<Template>(bytes).logoPhotoId)
                ids.append(*logo);
        } else if (key.startsWith(QLatin1String("inspection/"))) {
            const Inspection inspection = readRecord<Inspection>(bytes);
            // The inspection carries its own template, whose logo is added to the list. A repeated
            // identifier does no harm, since the users of the list drop duplicates.
            ids = inspection.allPhotoIds();
            if (inspection.tmpl.logoPhotoId)
                ids.append(*inspection.tmpl.logoPhotoId);
        }
    } catch (const std::exception &) {
        // a file without a record: whatever photos it mentions stay
    }
    return ids;
}

// The name the user knows the record in a file's bytes by; FormatError when they hold none.
QString recordName(bool isTemplate, const QByteArray &bytes)
{
    if (isTemplate)
        return readRecord<Template>(bytes).name;
    const InspectionSummary summary = InspectionSummary::of(readRecord<Inspection>(bytes));
    // An inspection goes by its vessel, and by its template's name when the vessel is empty.
    return summary.vessel.isEmpty() ? summary.templateName : summary.vessel;
}

// New identifiers for every header field, section and topic of the template.
void renewPartIds(Template &tmpl)
{
    // The loops take references, so the parts change in place. The template's own identifier is
    // left to the caller.
    for (TopicDef &field : tmpl.initialFields)
        field.id = newId();
    for (SectionDef &section : tmpl.sections) {
        section.id = newId();
        for (TopicDef &topic : section.topics)
            topic.id = newId();
    }
}

} // namespace

// Only a reference is kept: the storage must outlive the repository, whose destructor still calls
// it.
Repository::Repository(Storage &storage)
    : m_storage(storage)
{ }

Repository::~Repository()
{
    // Pending continuations hold this and touch the cache and its mutex, so they have to finish
    // before those members are destroyed.
    m_storage.waitForIdle();
}

QString Repository::templateKey(const QString &id)
{
    // For the identifier "a1" this gives "template/a1.json". The "template/", "inspection/" and
    // "photo/" prefixes are also written out where keys are listed or told apart, so they must
    // change together.
    return QStringLiteral("template/%1.json").arg(id);
}

QString Repository::inspectionKey(const QString &id)
{
    return QStringLiteral("inspection/%1.json").arg(id);
}

QString Repository::photoKey(const QString &id)
{
    return QStringLiteral("photo/%1.jpg").arg(id);
}

QFuture<void> Repository::init()
{
    return m_storage.init();
}

bool Repository::isTemplateCopy(const QString &key, const QString &templateId)
{
    // The whole key is compared: a file "template/a1 - Copy.json" holding the template "a1"
    // differs from "template/a1.json" and so counts as a copy.
    return key != templateKey(templateId);
}

bool Repository::isInspectionCopy(const QString &key, const QString &inspectionId)
{
    return key != inspectionKey(inspectionId);
}

QFuture<QString> Repository::setAsideCopy(const QString &key)
{
    return m_storage.setAside(key);
}

QFuture<QList<Template>> Repository::loadTemplates()
{
    return loadTemplateFiles().then(direct, [](TemplateFiles files) { return std::move(files.templates); });
}

QFuture<Repository::TemplateFiles> Repository::loadTemplateFiles()
{
    return loadRecords<Template>(m_storage, QStringLiteral("template/"))
        .then(direct, [](QList<RecordFile<Template>> read) {
            TemplateFiles files;
            for (RecordFile<Template> &file : read) {
                // A file without a record has a problem text here, because loadRecords leaves out
                // those that have neither.
                if (!file.record)
                    files.unreadable.append({std::move(file.key), std::move(file.problem)});
                else if (isTemplateCopy(file.key, file.record->id))
                    files.copies.append({std::move(file.key), std::move(*file.record)});
                else
                    files.templates.append(std::move(*file.record));
            }
            // Only the templates are sorted; copies and unreadable files keep the key order of the
            // load.
            sortTemplatesByName(files.templates);
            return files;
        });
}

QFuture<Template> Repository::loadTemplate(const QString &key)
{
    return m_storage.readBytes(key).then(direct, [key](const std::optional<QByteArray> &bytes) {
        // The throw happens inside a continuation, so it reaches the caller through the future,
        // like the errors of readRecord.
        if (!bytes)
            throw StoreError(QStringLiteral("The file of the template (%1) is gone.").arg(key));
        return readRecord<Template>(*bytes);
    });
}

QFuture<void> Repository::saveTemplate(Template &tmpl)
{
    tmpl.updatedAt = DateTime::now();
    // The JSON is built before writeBytes is called, so later changes to the caller's object do
    // not reach the file.
    return m_storage.writeBytes(templateKey(tmpl.id), writeJsonCompact(tmpl.toJson()));
}

QFuture<void> Repository::deleteTemplate(const QString &templateId)
{
    const QString key = templateKey(templateId);
    // The file is read first because the logo's identifier is known only from its content. When
    // the file is missing or holds no readable template, the photo list is empty and only the
    // template's key is passed on.
    return m_storage.readBytes(key)
        .then(direct,
              [this, key](const std::optional<QByteArray> &bytes) {
                  return moveRecordToDeleted(key, bytes ? photoIdsIn(key, *bytes) : QStringList());
              })
        .unwrap();
}

QFuture<Template> Repository::importTemplateJson(const QString &text)
{
    // Lives on in the continuation, which returns the template after saveTemplate has stamped its
    // change time.
    auto imported = std::make_shared<Template>();
    try {
        *imported = readRecord<Template>(text.toUtf8());
    } catch (const std::exception &) {
        // Parsing runs in the caller's thread, before there is a future; the error is wrapped so
        // that callers find it in the same place as a failed write.
        return QtFuture::makeExceptionalFuture<Template>(std::current_exception());
    }
    // A fresh identifier gives the import its own file, so importing the same text twice makes two
    // templates and overwrites neither.
    imported->id = newId();
    renewPartIds(*imported);
    return saveTemplate(*imported).then(direct, [imported] { return *imported; });
}

QString Repository::exportTemplateJson(const Template &tmpl) const
{
    return QString::fromUtf8(writeJsonIndented(tmpl.toJson()));
}

QFuture<Template> Repository::duplicateTemplate(const Template &tmpl, const QString &name)
{
    auto copy = std::make_shared<Template>(tmpl.copy(newId(), name));
    renewPartIds(*copy);
    // The last step of all three paths: no logo, logo file missing, logo copied. It returns the
    // copy as saved, with its new change time.
    auto finish = [this, copy] { return saveTemplate(*copy).then(direct, [copy] { return *copy; }); };
    if (!copy->logoPhotoId)
        return finish();
    // The copy owns its own logo photo, so that deleting one logo never reaches the other.
    return loadPhoto(*copy->logoPhotoId)
        .then(direct,
              [this, copy, finish](const std::optional<QByteArray> &logo) {
                  if (!logo)
                      return finish();
                  // The photo is written before the template, so a failed photo write ends the
                  // chain with no template stored that names it.
                  return savePhoto(*logo)
                      .then(direct,
                            [copy, finish](const QString &photoId) {
                                copy->logoPhotoId = photoId;
                                return finish();
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<QList<Inspection>> Repository::loadInspections()
{
    return loadInspectionFiles().then(direct,
                                      [](InspectionFiles files) { return std::move(files.inspections); });
}

QFuture<Repository::InspectionFiles> Repository::loadInspectionFiles()
{
    return loadRecords<Inspection>(m_storage, QStringLiteral("inspection/"))
        .then(direct, [](QList<RecordFile<Inspection>> read) {
            InspectionFiles files;
            files.inspections.reserve(read.size());
            for (RecordFile<Inspection> &file : read) {
                if (!file.record)
                    files.unreadable.append({std::move(file.key), std::move(file.problem)});
                else if (isInspectionCopy(file.key, file.record->id))
                    files.copies.append({std::move(file.key), std::move(*file.record)});
                else
                    files.inspections.append(std::move(*file.record));
            }
            // Comparing b with a puts the newest first: changes at 9:00, 11:00 and 10:00 come out
            // as 11:00, 10:00, 9:00. Equal times stay in key order.
            std::stable_sort(
                files.inspections.begin(), files.inspections.end(),
                [](const Inspection &a, const Inspection &b) { return b.updatedAt < a.updatedAt; });
            return files;
        });
}

QFuture<Inspection> Repository::loadInspection(const QString &key)
{
    return m_storage.readBytes(key).then(direct, [key](const std::optional<QByteArray> &bytes) {
        if (!bytes)
            throw StoreError(QStringLiteral("The file of the inspection (%1) is gone.").arg(key));
        return Inspection::fromJson(parseJsonObject(*bytes));
    });
}

QFuture<void> Repository::saveInspection(Inspection &inspection)
{
    inspection.updatedAt = DateTime::now();
    return m_storage.writeBytes(inspectionKey(inspection.id), inspectionBytes(inspection));
}

Template Repository::templateFromBytes(const QByteArray &bytes)
{
    return readRecord<Template>(bytes);
}

Inspection Repository::inspectionFromBytes(const QByteArray &bytes)
{
    return readRecord<Inspection>(bytes);
}

QByteArray Repository::inspectionBytes(const Inspection &inspection)
{
    return writeJsonCompact(inspection.toJson());
}

QFuture<void> Repository::deleteInspection(const Inspection &inspection)
{
    // The photos come from the caller's object, so unlike deleteTemplate this needs no read of the
    // file.
    return moveRecordToDeleted(inspectionKey(inspection.id), inspection.allPhotoIds());
}

QFuture<void> Repository::moveRecordToDeleted(const QString &key, const QStringList &photoIds)
{
    // The record's own key is passed as the owner; otherwise its file would count as naming every
    // one of its photos and none would move.
    return photosNamedElsewhere(photoIds, key)
        .then(direct,
              [this, key, photoIds](const QStringList &named) {
                  // With photos p1, p2, p2, p3 and p1 named elsewhere, the keys become the
                  // record's key, then those of p2 and p3; p1 stays in the store and in the cache.
                  QStringList keys {key};
                  QStringList moved;
                  for (const QString &id : photoIds) {
                      if (!named.contains(id) && !moved.contains(id)) {
                          moved.append(id);
                          keys.append(photoKey(id));
                      }
                  }
                  // The cache is cleared in a continuation that runs only after a successful move,
                  // so a failed one leaves the cached photos alone.
                  return m_storage.moveToDeleted(keys, QDateTime::currentDateTimeUtc())
                      .then(direct, [this, moved](const QString &) {
                          for (const QString &id : moved)
                              uncachePhoto(id);
                      });
              })
        .unwrap();
}

QFuture<QList<Repository::DeletedRecord>> Repository::listDeleted()
{
    // Records and reads grow in step: the read at index i belongs to the record at index i, which
    // the decoding step relies on.
    auto records = std::make_shared<QList<DeletedRecord>>();
    auto reads = std::make_shared<QList<QFuture<std::optional<QByteArray>>>>();
    return m_storage.listDeleted()
        .then(direct,
              [this, records, reads](const QList<Storage::DeletedItem> &items) {
                  for (const Storage::DeletedItem &item : items) {
                      for (const QString &key : item.keys) {
                          const bool isTemplate = key.startsWith(QLatin1String("template/"));
                          if (!isTemplate && !key.startsWith(QLatin1String("inspection/")))
                              continue;
                          // The file name stands in as the name until the content has been read,
                          // and remains if that fails.
                          records->append({item.name, key, isTemplate, keyFileName(key), item.deletedAt});
                          reads->append(m_storage.readDeleted(item.name, key));
                          // One entry for each deleted item: the first template or inspection key
                          // stands for it.
                          break;
                      }
                  }
                  return QtFuture::whenAll(reads->begin(), reads->end());
              })
        .unwrap()
        .then(direct, [records, reads](const QList<QFuture<std::optional<QByteArray>>> &) {
            for (qsizetype i = 0; i < records->size(); ++i) {
                DeletedRecord &record = (*records)[i];
                try {
                    if (const std::optional<QByteArray> bytes = reads->at(i).result())
                        record.name = recordName(record.isTemplate, *bytes);
                } catch (const std::exception &) {
                    // an unreadable file is listed by its file name
                }
            }
            std::stable_sort(
                records->begin(), records->end(),
                [](const DeletedRecord &a, const DeletedRecord &b) { return b.deletedAt < a.deletedAt; });
            return *records;
        });
}

QFuture<void> Repository::restoreDeleted(const QString &item)
{
    return m_storage.restoreDeleted(item);
}

QFuture<void> Repository::purgeDeleted(const QDateTime &now)
{
    return m_storage.listDeleted()
        .then(direct,
              [this, now](QList<Storage::DeletedItem> items) {
                  // Keeps what is younger than the limit. An item deleted on 1 March at 12:00 UTC
                  // stays until 31 March at 12:00 UTC; at that very moment the two times are
                  // equal, and it goes.
                  items.removeIf([&](const Storage::DeletedItem &item) {
                      return item.deletedAt.addDays(deletedKeepDays) > now;
                  });
                  return purgeInTurn(items, 0);
              })
        .unwrap();
}

// One item after the other, each awaited; a failure stops the chain.
QFuture<void> Repository::purgeInTurn(const QList<Storage::DeletedItem> &items, qsizetype next)
{
    if (next == items.size())
        return QtFuture::makeReadyFuture();
    // The reference is good for this call only. The later steps capture the name and the list by
    // value.
    const Storage::DeletedItem &item = items[next];
    // The photos its record named that stayed behind, for others named them then.
    auto photoIds = std::make_shared<QStringList>();
    QList<QFuture<std::optional<QByteArray>>> reads;
    for (const QString &key : item.keys) {
        if (!key.startsWith(QLatin1String("photo/")))
            reads.append(m_storage.readDeleted(item.name, key)
                             .then(direct, [key, photoIds](const std::optional<QByteArray> &bytes) {
                                 // Must be collected before the purge, as afterwards the record
                                 // can no longer be read.
                                 if (bytes)
                                     *photoIds += photoIdsIn(key, *bytes);
                                 return bytes;
                             }));
    }
    // The item is purged before its photos are looked at: photosNamedElsewhere searches deleted
    // items too, so the item's own record would otherwise keep its photos.
    return QtFuture::whenAll(reads.begin(), reads.end())
        .then(direct,
              [this, name = item.name](const QList<QFuture<std::optional<QByteArray>>> &) {
                  return m_storage.purgeDeleted(name);
              })
        .unwrap()
        .then(direct, [this, photoIds] { return deletePhotosNamedNowhereElse(*photoIds, QString()); })
        .unwrap()
        .then(direct, [this, items, next] { return purgeInTurn(items, next + 1); })
        .unwrap();
}

QFuture<QList<Vessel>> Repository::loadFleet()
{
    return m_storage.readBytes(fleetKey).then(direct, [](const std::optional<QByteArray> &bytes) {
        QList<Vessel> fleet;
        if (!bytes)
            return fleet;
        try {
            const boost::json::value value = parseJson(*bytes);
            const boost::json::array *array = value.if_array();
            if (!array)
                return fleet;
            fleet.reserve(qsizetype(array->size()));
            for (const boost::json::value &element : *array) {
                const boost::json::object *object = element.if_object();
                // One element that is no object discards the whole list, including vessels already
                // read, so callers get a complete fleet or an empty one.
                if (!object)
                    return QList<Vessel>();
                fleet.append(Vessel::fromJson(*object));
            }
        } catch (const FormatError &) {
            return QList<Vessel>();
        }
        return fleet;
    });
}

QFuture<void> Repository::saveFleet(const QList<Vessel> &fleet)
{
    boost::json::array array;
    array.reserve(size_t(fleet.size()));
    for (const Vessel &vessel : fleet)
        array.emplace_back(vessel.toJson());
    // The file is replaced as a whole: the list passed in must hold the entire fleet, and an empty
    // list is stored as an empty array.
    return m_storage.writeBytes(fleetKey, writeJsonCompact(array));
}

QFuture<QString> Repository::savePhoto(const QByteArray &bytes)
{
    const QString id = newId();
    // The photo enters the cache only once it is written, so a failed write leaves nothing in
    // memory for an identifier without a file.
    return m_storage.writeBytes(photoKey(id), bytes).then(direct, [this, id, bytes] {
        cachePhoto(id, bytes);
        return id;
    });
}

QFuture<std::optional<QByteArray>> Repository::loadPhoto(const QString &photoId)
{
    {
        // The lock covers just the lookup and the copy, since find() returns a pointer into the
        // cache. It is released before the store is asked, because the continuation locks the same
        // mutex, which is not recursive.
        QMutexLocker lock(&m_cacheMutex);
        if (const QByteArray *cached = m_photoCache.find(photoId))
            return QtFuture::makeReadyFuture(std::optional<QByteArray>(*cached));
    }
    return m_storage.readBytes(photoKey(photoId))
        .then(direct, [this, photoId](const std::optional<QByteArray> &bytes) {
            // A missing photo is not remembered; the next load asks the store again.
            if (bytes)
                cachePhoto(photoId, *bytes);
            return bytes;
        });
}

QFuture<void> Repository::deletePhoto(const QString &photoId)
{
    uncachePhoto(photoId);
    // A load of the same photo requested before this call may cache it again while the
    // deletion waits in the queue; drop it once more when the file is gone.
    return m_storage.remove(photoKey(photoId)).then(direct, [this, photoId] { uncachePhoto(photoId); });
}

QFuture<void> Repository::deletePhotosNamedNowhereElse(const QStringList &photoIds, const QString &ownerKey)
{
    if (photoIds.isEmpty())
        return QtFuture::makeReadyFuture();
    return photosNamedElsewhere(photoIds, ownerKey)
        .then(direct,
              [this, photoIds](const QStringList &named) {
                  // Leaves out repeats as well as photos still named, so each file is removed
                  // once.
                  QStringList unnamed;
                  for (const QString &id : photoIds) {
                      if (!named.contains(id) && !unnamed.contains(id))
                          unnamed.append(id);
                  }
                  return deletePhotosInTurn(unnamed, 0);
              })
        .unwrap();
}

// One photo after the other, each awaited; a failure stops the chain.
QFuture<void> Repository::deletePhotosInTurn(const QStringList &photoIds, qsizetype next)
{
    if (next == photoIds.size())
        return QtFuture::makeReadyFuture();
    return deletePhoto(photoIds[next])
        .then(direct, [this, photoIds, next] { return deletePhotosInTurn(photoIds, next + 1); })
        .unwrap();
}

namespace {

// Reads the files one at a time, so that a large store costs the memory of one file. A photo
// identifier is a random text that no other content holds by chance: finding it as a JSON
// string in a file's bytes is enough to know the file names the photo, without parsing it
// (identifiers need no escapes), and a file that is not readable JSON keeps the photos it
// mentions too.
QFuture<QStringList> scanFiles(Storage &storage, std::shared_ptr<PhotoScan> scan, qsizetype next)
{
    // Ends at the last file, or sooner when every candidate has been found.
    if (next == scan->files.size() || scan->candidates.isEmpty())
        return QtFuture::makeReadyFuture(scan->named);
    const PhotoScan::File &file = scan->files[next];
    // A failed read fails the whole scan. The deleting callers then stop, rather than take a photo
    // for unnamed because a file could not be searched.
    return (file.item.isEmpty() ? storage.readBytes(file.key) : storage.readDeleted(file.item, file.key))
        .then(direct,
              [&storage, scan, next](const std::optional<QByteArray> &bytes) {
                  if (bytes) {
                      // Runs backwards because takeAt shifts the entries behind i, which have been
                      // tested already. With a, b, c where b and c are found, c is taken at 2, b
                      // at 1, and a is still tested at 0.
                      for (qsizetype i = scan->candidates.size() - 1; i >= 0; --i) {
                          // The quotes make the match exact: "a1" is not found in a file that
                          // holds "a12".
                          if (bytes->contains('"' + scan->candidates[i].toUtf8() + '"'))
                              scan->named.append(scan->candidates.takeAt(i));
                      }
                  }
                  return scanFiles(storage, scan, next + 1);
              })
        .unwrap();
}

} // namespace

QFuture<QStringList> Repository::photosNamedElsewhere(const QStringList &photoIds, const QString &ownerKey)
{
    if (photoIds.isEmpty())
        return QtFuture::makeReadyFuture(QStringList());
    auto scan = std::make_shared<PhotoScan>();
    scan->candidates = photoIds;
    // takeAt removes a single entry, so a repeated identifier would otherwise be found and
    // reported again.
    scan->candidates.removeDuplicates();
    const auto addKeys = [scan, ownerKey](const QStringList &keys) {
        for (const QString &key : keys) {
            // Leaves out the owner's file in the store only; a deleted item holding a file of the
            // same key is still searched.
            if (key != ownerKey)
                scan->files.append({QString(), key});
        }
    };
    return m_storage.listKeys(QStringLiteral("template/"))
        .then(direct,
              [this, addKeys](const QStringList &templates) {
                  addKeys(templates);
                  return m_storage.listKeys(QStringLiteral("inspection/"));
              })
        .unwrap()
        .then(direct,
              [this, addKeys](const QStringList &inspections) {
                  addKeys(inspections);
                  return m_storage.listDeleted();
              })
        .unwrap()
        .then(direct,
              [this, scan](const QList<Storage::DeletedItem> &items) {
                  for (const Storage::DeletedItem &item : items) {
                      for (const QString &key : item.keys) {
                          // Photo files are skipped, as they hold image bytes and name no other
                          // photo.
                          if (!key.startsWith(QLatin1String("photo/")))
                              scan->files.append({item.name, key});
                      }
                  }
                  // Started only when all three listings are in, so the file list no longer
                  // changes while scanFiles walks it by index.
                  return scanFiles(m_storage, scan, 0);
              })
        .unwrap();
}

void Repository::cachePhoto(const QString &id, const QByteArray &bytes)
{
    QMutexLocker lock(&m_cacheMutex);
    // Makes room before inserting, so the cache stays within its limit: with 40 photos held, the
    // first goes, 39 remain and the new one makes 40.
    if (m_photoCache.size() >= photoCacheLimit)
        m_photoCache.remove(m_photoCache.first().first);
    m_photoCache.insert(id, bytes);
}

void Repository::uncachePhoto(const QString &id)
{
    QMutexLocker lock(&m_cacheMutex);
    m_photoCache.remove(id);
}

bool Repository::isPhotoCached(const QString &photoId) const
{
    // The answer holds for the moment of the call; a load or deletion finishing on another thread
    // may change it right after.
    QMutexLocker lock(&m_cacheMutex);
    return m_photoCache.contains(photoId);
}
