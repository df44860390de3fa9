/*
 * Carries one inspection out of the store into a single file, and back in. Sending first flushes
 * the inspection's saver, then reads the record from the storage and hands it with its photos to a
 * pool task that writes the file. Taking in needs two calls: readInspectionFileAsync parses the
 * file, then addReceivedInspection stores the photos, the set-aside files and last the record, and
 * only after that changes AppState's list. The coroutines keep using the AppState pointer after
 * each wait, so it must outlive their futures.
 */
#include "state/inspection_transfer.h"

#include "core/ids.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/inspection_entry.h"
#include "state/inspection_saver.h"
#include "store/pool_task.h"
#include "store/repository.h"
#include "store/storage.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThreadPool>

namespace {

void renamePhoto(QStringList &ids, const QString &from, const QString &to)
{
    for (QString &id : ids) {
        if (id == from)
            id = to;
    }
}

// Every reference of the record to the photo, the template's logo included.
void renamePhoto(Inspection &inspection, const QString &from, const QString &to)
{
    // Each answer, finding and job has a photo list of its own. One left out here would go on
    // naming the old id, under which the store holds a different picture.
    for (auto &[topicId, answer] : inspection.answers)
        renamePhoto(answer.photoIds, from, to);
    for (Finding &finding : inspection.findings)
        renamePhoto(finding.photoIds, from, to);
    for (Job &job : inspection.jobs)
        renamePhoto(job.photoIds, from, to);
    if (inspection.tmpl.logoPhotoId == from)
        inspection.tmpl.logoPhotoId = to;
}

// A photo's bytes from its file; nullopt when there is none.
std::optional<QByteArray> readPhotoFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is an ordinary result, while one that exists but does not open throws, so
        // that its photo is not silently dropped from the sent file.
        if (!file.exists())
            return std::nullopt;
        throw StoreError(
            QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so without this check a truncated photo
    // would pass as a whole one.
    if (file.error() != QFileDevice::NoError)
        throw StoreError(
            QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

// Writes the file on the pool. The photos' files are read as the file takes them, one at a time
// (the task holds their paths only, never the store, which may be gone before it ends); a
// store that is no folder gives its photos' bytes here.
QFuture<void> writeInPool(QString destination, QByteArray record, QStringList photoIds,
                          QHash<QString, QString> photoFiles, QHash<QString, QByteArray> photoBytes)
{
    // The outer lambda copies the arguments, because the task may outlast the call that started
    // it. The inner one refers to those copies and lives only as long as the task's body.
    return runInPool(*QThreadPool::globalInstance(), [=] {
        const InspectionFilePhotoReader readPhoto = [&](const QString &id) -> std::optional<QByteArray> {
            if (const auto file = photoFiles.constFind(id); file != photoFiles.cend())
                return readPhotoFile(*file);
            if (const auto bytes = photoBytes.constFind(id); bytes != photoBytes.cend())
                return *bytes;
            // An id found in neither map gives the same answer as a photo file that does not
            // exist.
            return std::nullopt;
        };
        writeInspectionFile(destination, record, photoIds, readPhoto);
    });
}

// Removes what an add wrote, one after the other; failures leave a photo that nothing names.
QFuture<void> removeKeys(Storage *storage, QStringList keys)
{
    for (const QString &key : std::as_const(keys)) {
        // The try sits inside the loop, so a key that cannot be removed does not keep the later
        // ones from being tried.
        try {
            const QFuture<void> removed = storage->remove(key);
            co_await removed;
        } catch (...) { }
    }
}

} // namespace

QFuture<void> sendInspectionFile(AppState *state, std::shared_ptr<Inspection> inspection, QString destination)
{
    if (!state->readOnly()) {
        // A failed save throws at the await and ends the send before the destination is touched;
        // otherwise an outdated record would go out.
        const QFuture<void> saved = state->saverFor(inspection)->flush();
        co_await saved;
    }
    Storage &storage = state->repository().storage();
    // No temporaries in an awaited expression: g++ 12 destroys them twice.
    const QFuture<std::optional<QByteArray>> reading
        = storage.readBytes(Repository::inspectionKey(inspection->id));
    const std::optional<QByteArray> record = co_await reading;
    if (!record)
        throw StoreError(QStringLiteral("The inspection is not stored yet."));
    // The store works through its requests in order: every photo write requested before the
    // record's read is on disk by now.
    const QStringList photoIds = inspectionFilePhotoIds(*inspection);
    const QString folder = QDir::fromNativeSeparators(storage.describeLocation());
    QHash<QString, QString> photoFiles;
    QHash<QString, QByteArray> photoBytes;
    // Only a location that is an absolute path to an existing folder lets the pool task open the
    // photos itself. For any other, the bytes are fetched here and held in memory together until
    // the file is written.
    if (QDir::isAbsolutePath(folder) && QFileInfo(folder).isDir()) {
        for (const QString &id : photoIds)
            photoFiles.insert(id, folder + QLatin1Char('/') + storage.fileNameOf(Repository::photoKey(id)));
    } else {
        for (const QString &id : photoIds) {
            const QFuture<std::optional<QByteArray>> photo = storage.readBytes(Repository::photoKey(id));
            const std::optional<QByteArray> bytes = co_await photo;
            if (bytes)
                photoBytes.insert(id, *bytes);
        }
    }
    const QFuture<void> written = writeInPool(destination, *record, photoIds, photoFiles, photoBytes);
    co_await written;
}

QString inspectionNameForMessages(const Inspection &inspection)
{
    // A vessel of spaces only counts as none, so the template's name is used.
    const QString vessel = inspection.headerValue(HeaderValue::vessel).trimmed();
    return vessel.isEmpty() ? inspection.tmpl.name : vessel;
}

QFuture<InspectionFileContents> readInspectionFileAsync(QString path)
{
    return runInPool(*QThreadPool::globalInstance(), [path] { return readInspectionFile(path); });
}

bool receivedInspectionClashes(const AppState &state, const InspectionFileContents &received)
{
    // Only ids are compared, so an unchanged inspection coming back clashes too. A stored file
    // that no entry stands for goes unnoticed here; addReceivedInspection looks for that itself.
    for (const std::shared_ptr<InspectionEntry> &entry : state.inspections()) {
        if (entry->id() == received.inspection.id)
            return true;
    }
    return false;
}

QString ReceivedInspection::message() const
{
    const QString name = inspection ? inspectionNameForMessages(*inspection) : QString();
    QString text = replaced ? QStringLiteral("Replaced the inspection of %1").arg(name)
        : newId             ? QStringLiteral("Added the inspection of %1 as a separate inspection").arg(name)
                            : QStringLiteral("Added the inspection of %1").arg(name);
    // Photos the store already held with the same bytes are not counted, so the number can be
    // below that of the file's photos, and at zero the phrase is dropped.
    if (photosAdded > 0)
        text += photosAdded == 1 ? QStringLiteral(" with 1 photo")
                                 : QStringLiteral(" with %1 photos").arg(photosAdded);
    text += QLatin1Char('.');
    // The count is filled in before the names, so a file name that itself contains %1 is not
    // altered by a later arg().
    if (!keptAside.isEmpty())
        text += keptAside.size() == 1
            ? QStringLiteral(" 1 file that is no photo was kept aside in the conflicts folder: %1.")
                  .arg(keptAside.first())
            : QStringLiteral(" %1 files that are no photos were kept aside in the conflicts folder: %2.")
                  .arg(keptAside.size())
                  .arg(keptAside.join(QStringLiteral(", ")));
    if (replaced)
        text += QStringLiteral(" The one it replaced is kept in the conflicts folder as %1.").arg(keptAs);
    return text;
}

QFuture<ReceivedInspection> addReceivedInspection(AppState *state, InspectionFileContents received,
                                                  ReceivedInspectionChoice choice)
{
    Storage &storage = state->repository().storage();
    if (state->readOnly())
        throw StoreError(QStringLiteral("The data folder takes no changes: %1").arg(state->readOnlyReason()));
    ReceivedInspection result;
    // A copy to change: its id and photo names may be rewritten below, while received.record keeps
    // the original bytes.
    auto inspection = std::make_shared<Inspection>(received.inspection);
    std::shared_ptr<InspectionEntry> listedEntry;
    for (const std::shared_ptr<InspectionEntry> &entry : state->inspections()) {
        if (entry->id() == inspection->id)
            listedEntry = entry;
    }
    const QString key = Repository::inspectionKey(inspection->id);
    if (listedEntry && choice == ReceivedInspectionChoice::replace) {
        // Its last change reaches the file that is kept aside.
        if (const std::shared_ptr<Inspection> held = listedEntry->record()) {
            const QFuture<void> saved = state->saverFor(held)->flush();
            co_await saved;
        }
        result.replaced = true;
    } else {
        // A file under its name that no listed inspection holds (one that does not read) is never
        // overwritten either.
        const QFuture<std::optional<QByteArray>> reading = storage.readBytes(key);
        const std::optional<QByteArray> there = co_await reading;
        // Reached with keepBoth, or with either choice when no listed inspection has the id.
        if (listedEntry || there) {
            inspection->id = newId();
            result.newId = true;
        }
    }

    // Only photos written by this call go in here, so undoing a failure never removes one the
    // store had before.
    QStringList added;
    std::exception_ptr failure;
    try {
        for (const InspectionFilePhoto &photo : std::as_const(received.photos)) {
            QString id = photo.id;
            const QFuture<std::optional<QByteArray>> reading = storage.readBytes(Repository::photoKey(id));
            const std::optional<QByteArray> stored = co_await reading;
            if (stored && *stored == photo.bytes)
                continue;
            // Say the store holds other bytes under "a": the received photo is stored under a new
            // id "b", the record's references change from "a" to "b", and both photosRenamed and
            // photosAdded go up by one. The stored "a" keeps its bytes for the inspections that
            // name it.
            if (stored) {
                id = newId();
                renamePhoto(*inspection, photo.id, id);
                ++result.photosRenamed;
            }
            const QFuture<void> written = storage.writeBytes(Repository::photoKey(id), photo.bytes);
            co_await written;
            added.append(Repository::photoKey(id));
            ++result.photosAdded;
        }
        for (const InspectionFileKeptAside &file : std::as_const(received.keptAside)) {
            // Through a photo's place, which the store never lists as a record, into the
            // conflicts folder; a photo stored under the name stays untouched.
            QString photoKey = fileNameKey(file.name);
            // The key comes from a name inside the received file, so it is used only when it has
            // the form of a photo key, the storage accepts it and nothing is stored there. Any
            // other file goes through a fresh photo id.
            bool free = photoKey.startsWith(QLatin1String("photo/"))
                && photoKey.endsWith(QLatin1String(".jpg")) && storage.isUsableKey(photoKey);
            if (free) {
                const QFuture<std::optional<QByteArray>> reading = storage.readBytes(photoKey);
                const std::optional<QByteArray> there = co_await reading;
                free = !there;
            }
            if (!free)
                photoKey = Repository::photoKey(newId());
            const QFuture<void> written = storage.writeBytes(photoKey, file.bytes);
            co_await written;
            const QFuture<QString> settingAside = storage.setAside(photoKey);
            result.keptAside.append(co_await settingAside);
        }
        // Must come before the record's write, which goes to this same key and would overwrite the
        // old file. It waits until the photos are stored, so a failure among them leaves the old
        // record in place.
        if (result.replaced) {
            const QFuture<QString> settingAside = storage.setAside(key);
            result.keptAs = co_await settingAside;
        }
        // With no id changed, the received bytes are written as they came; a single renamed photo
        // or a new inspection id means the record is serialized from the changed copy instead.
        const bool asReceived = !result.newId && result.photosRenamed == 0;
        const QByteArray bytes = asReceived ? received.record : Repository::inspectionBytes(*inspection);
        // The key is worked out again because the id may have changed since the first one was
        // made.
        const QFuture<void> written = storage.writeBytes(Repository::inspectionKey(inspection->id), bytes);
        co_await written;
    } catch (...) {
        // C++ allows no co_await inside a catch handler, so the exception is kept and the clean-up
        // runs after it.
        failure = std::current_exception();
    }
    if (failure) {
        const QFuture<void> removed = removeKeys(&storage, added);
        co_await removed;
        std::rethrow_exception(failure);
    }
    // The list changes only once the record is stored, so a failed add leaves it as it was.
    state->takeInReceivedInspection(inspection);
    result.inspection = inspection;
    // If the listed entry holds a record object, that one is returned rather than the local copy,
    // so the caller works on the object in the list.
    for (const std::shared_ptr<InspectionEntry> &entry : state->inspections()) {
        if (entry->id() == inspection->id && entry->record())
            result.inspection = entry->record();
    }
    co_return result;
}
