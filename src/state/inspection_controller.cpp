/*
 * Changes one inspection for the pages that show it and has the changes written. An edit of an
 * answer, finding or job checks the lock, then, on a signed inspection, waits for the user's yes
 * to removing the signatures; after that it alters the record and calls touch, which tells the
 * pages and asks the saver. Work that waits for the disk, image coding or the user runs in
 * coroutines, and the record can change during each wait, so answers and photo lists are looked up
 * after it. release lets running coroutines finish before the object deletes itself.
 */
#include "state/inspection_controller.h"

#include "core/dates.h"
#include "core/ids.h"
#include "state/answer_validation.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/image_picker.h"
#include "state/inspection_saver.h"
#include "state/picked_file.h"
#include "state/question_asker.h"
#include "store/photo_service.h"
#include "store/pool_task.h"
#include "store/repository.h"
#include "store/store_error.h"

#include <QBuffer>
#include <QThreadPool>

#include <utility>

namespace {

// The image is captured by value, so the task does not depend on the caller's copy. An exception
// thrown in the task travels in the future and is rethrown where it is awaited.
QFuture<QByteArray> encodePngOffThread(const QImage &image)
{
    return runInPool(*QThreadPool::globalInstance(), [image] {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG"))
            throw StoreError(QStringLiteral("That file is not an image."));
        return png;
    });
}

// The stored photo as an image, for drawing on.
QFuture<QImage> decodePhotoOffThread(const QByteArray &bytes)
{
    return runInPool(*QThreadPool::globalInstance(), [bytes] {
        QImage image = QImage::fromData(bytes);
        if (image.isNull())
            throw StoreError(QStringLiteral("The photo cannot be read, so it cannot be marked up."));
        return image;
    });
}

// The marked photo reduced as every stored photo is.
QFuture<QByteArray> reducePhotoOffThread(const QImage &image)
{
    return runInPool(*QThreadPool::globalInstance(), [image] {
        const QSize bounded = boundedPhotoSize(image.size());
        // The target size is already worked out, so the scaling must hit it exactly:
        // IgnoreAspectRatio keeps scaled from choosing another size to fit inside it. A picture
        // already of that size is only encoded.
        const QImage reduced = image.size() == bounded
            ? image
            : image.scaled(bounded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return encodeJpeg(reduced, photoJpegQuality);
    });
}

} // namespace

// The saver is asked for with m_inspection because the parameter has been moved from by then, so
// m_inspection must be declared before m_saver. Without edit access, or in a read-only
// application, there is no saver, and any use of m_saver needs a check before it.
InspectionController::InspectionController(AppState &appState, std::shared_ptr<Inspection> inspection,
                                           Repository &repository, QObject *parent, Access access)
    : QObject(parent)
    , m_appState(appState)
    , m_repository(repository)
    , m_inspection(std::move(inspection))
    , m_saver(access == Access::edit && !appState.readOnly() ? appState.saverFor(m_inspection) : nullptr)
{
    // Read again from its file (changed by another program): every page of it shows it anew.
    connect(&appState, &AppState::recordReloaded, this, [this](const QString &id) {
        if (id == m_inspection->id)
            Q_EMIT changed();
    });
    if (!m_saver)
        return;
    connect(m_saver.get(), &InspectionSaver::failed, this, &InspectionController::saveFailed);
    connect(m_saver.get(), &InspectionSaver::saved, this, &InspectionController::saved);
}

// Gives the refusal as a future: a coroutine that awaits it leaves with the StoreError, and a
// plain function can return it as its own result. When the inspection is not locked the future is
// ready and the caller goes on. Read-only is tested first, as reopening would not help there.
QFuture<void> InspectionController::refuseWhenLocked() const
{
    if (!locked())
        return QtFuture::makeReadyFuture();
    const QString reason = readOnly()
        ? QStringLiteral("This copy is read-only.")
        : QStringLiteral("This inspection is completed: reopen it as a draft to change it.");
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(StoreError(reason)));
}

InspectionController::~InspectionController()
{
    // No deletion starts from here: a removed photo's file stays.
    m_undo.reset();
    // With the undo step gone, dispose has no offer to end and so starts no coroutine on an object
    // that is being destroyed. After an earlier release this call does nothing.
    dispose();
}

// ---- Answers ----------------------------------------------------------------------------

void InspectionController::setValue(const TopicDef &topic, const QString &value, bool immediate)
{
    if (locked())
        return;
    // On a signed inspection nothing is changed yet: the whole call is kept, with copies of its
    // arguments, and made again after a yes. It then passes the lock check anew and finds no
    // signatures. The other edits below follow the same pattern.
    if (deferWhileSigned([=, this] { setValue(topic, value, immediate); }))
        return;
    Answer &answer = m_inspection->answerFor(topic.id);
    // Copied before the edit, since answer is a reference into the record and the undo offer needs
    // the old value, time and skipped mark.
    const Answer before = answer;
    answer.value = value;
    answer.skipped = false;
    answer.answeredAt = DateTime::now();
    touch(immediate);
    // Typed text emptied key by key is no pick taken back.
    if (immediate && value.isEmpty() && !before.value.isEmpty())
        offerUndo(UndoKind::answerCleared, topic.id, before);
}

// Leaves the time of the answer alone, and is saved after the typing pause and not at once.
void InspectionController::setRemarks(const TopicDef &topic, const QString &text)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { setRemarks(topic, text); }))
        return;
    m_inspection->answerFor(topic.id).remarks = text;
    touch();
}

// Empties the answer but keeps its photos, and offers no undo.
void InspectionController::clearTopic(const TopicDef &topic)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { clearTopic(topic); }))
        return;
    Answer &answer = m_inspection->answerFor(topic.id);
    answer.value.clear();
    answer.remarks.clear();
    answer.skipped = false;
    answer.answeredAt.reset();
    touch(true);
}

// Skipping clears the value and keeps remarks and photos, so the undo offer is the way back to the
// old value. unskipTopic only takes the mark off and leaves the topic unanswered.
void InspectionController::skipTopic(const TopicDef &topic)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { skipTopic(topic); }))
        return;
    Answer &answer = m_inspection->answerFor(topic.id);
    const Answer before = answer;
    answer.skipped = true;
    answer.value.clear();
    touch(true);
    offerUndo(UndoKind::topicSkipped, topic.id, before);
}

void InspectionController::unskipTopic(const TopicDef &topic)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { unskipTopic(topic); }))
        return;
    Answer &answer = m_inspection->answerFor(topic.id);
    answer.skipped = false;
    answer.answeredAt.reset();
    touch(true);
}

// A plain function in front of the coroutine: the id is copied into the coroutine's frame, while a
// reference to the topic might not outlive the first wait.
QFuture<void> InspectionController::addPhotosToTopic(const TopicDef &topic)
{
    return addPickedPhotos(topic.id);
}

// Held as a local by the coroutines, so it lives exactly as long as their frames, whether the body
// returns, throws or is destroyed while waiting. Nested operations simply count higher:
// addPickedPhotos waiting in addFiles, itself waiting in storePhotoFile, makes 3.
InspectionController::PendingOperation::PendingOperation(InspectionController &controller)
    : m_controller(controller)
{
    ++controller.m_pending;
}

InspectionController::PendingOperation::~PendingOperation()
{
    // The last operation to end after release deletes the controller. deleteLater is needed
    // because this runs inside a member coroutine of the very object.
    if (--m_controller.m_pending == 0 && m_controller.m_released)
        m_controller.deleteLater();
}

QFuture<void> InspectionController::addPickedPhotos(QString topicId)
{
    const PendingOperation pending(*this);
    const QStringList paths = co_await pickPhotoFiles();
    if (!paths.isEmpty())
        co_await addFiles(topicId, paths);
}

void InspectionController::attachPhoto(const QString &topicId, const QString &photoId)
{
    // Looked up now: the answers may have grown while the photo was being stored.
    m_inspection->answerFor(topicId).photoIds.append(photoId);
    touch(true);
}

QFuture<void> InspectionController::addPhotoFilesToTopic(const TopicDef &topic, const QStringList &paths)
{
    return addFiles(topic.id, paths);
}

// The lock and the signatures are settled once, before the first file. Each photo is attached as
// soon as it is stored, so if the second of three files is no image, the first stays in the topic,
// the third is not read, and the caller gets the error.
QFuture<void> InspectionController::addFiles(QString topicId, QStringList paths)
{
    const PendingOperation pending(*this);
    co_await refuseWhenLocked();
    if (!co_await unsignFirst())
        co_return;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString photoId = co_await storePhotoFile(paths.at(i));
        attachPhoto(topicId, photoId);
    }
}

// Stores the reduced picture and gives its id without touching the record; attaching it is the
// caller's step.
QFuture<QString> InspectionController::storePhotoFile(QString path)
{
    const PendingOperation pending(*this);
    const QByteArray bytes = co_await readPickedFileOffThread(path);
    const std::optional<QByteArray> reduced = co_await resizeImage(bytes);
    if (!reduced)
        throw StoreError(QStringLiteral("That file is not an image."));
    co_return co_await m_repository.savePhoto(*reduced);
}

QFuture<void> InspectionController::addImageToTopic(const TopicDef &topic, const QImage &image)
{
    return addImage(topic.id, image);
}

QFuture<void> InspectionController::addImage(QString topicId, QImage image)
{
    const PendingOperation pending(*this);
    co_await refuseWhenLocked();
    if (!co_await unsignFirst())
        co_return;
    // Encoded without loss first: the reduction then treats it like any picked picture.
    const QByteArray bytes = co_await encodePngOffThread(image);
    const QByteArray reduced = co_await resizePhoto(bytes);
    const QString photoId = co_await m_repository.savePhoto(reduced);
    attachPhoto(topicId, photoId);
}

QFuture<void> InspectionController::removePhotoFromTopic(const TopicDef &topic, const QString &photoId)
{
    if (locked())
        return refuseWhenLocked();
    // The future is ready at once even when the removal still waits for the user's answer, so its
    // completion does not mean that the photo is gone.
    if (deferWhileSigned([=, this] { (void)removePhotoFromTopic(topic, photoId); }))
        return QtFuture::makeReadyFuture();
    Answer *answer = m_inspection->answers.find(topic.id);
    const qsizetype index = answer != nullptr ? answer->photoIds.indexOf(photoId) : -1;
    if (index < 0)
        return QtFuture::makeReadyFuture();
    answer->photoIds.removeAt(index);
    touch(true);
    // Only the id has left the answer. Deleting the file is left to endUndo, and the index lets
    // undo put the photo back in its old position.
    offerUndo(UndoKind::photoRemoved, topic.id, Answer(), photoId, index);
    return QtFuture::makeReadyFuture();
}

// ---- Undo -------------------------------------------------------------------------------

void InspectionController::offerUndo(UndoKind kind, const QString &topicId, const Answer &before,
                                     const QString &photoId, qsizetype photoIndex)
{
    // One step is kept at a time. Ending the older offer first lets its removed photo be deleted,
    // which merely overwriting m_undo would skip.
    if (m_undo)
        endUndo(m_undo->offer);
    // The number grows with each offer, so a late undo or endUndo from an older notice is
    // recognised: with offer 4 standing, undo(3) does nothing.
    m_undo = UndoStep {++m_lastOffer, kind, topicId, before, photoId, photoIndex};
    Q_EMIT undoOffered(m_undo->offer, m_undo->kind);
}

void InspectionController::undo(int offer)
{
    if (!m_undo || m_undo->offer != offer || locked())
        return;
    if (deferWhileSigned([=, this] { undo(offer); }))
        return;
    // Taken out before the record changes, so the same offer cannot be used twice.
    const UndoStep step = *std::exchange(m_undo, std::nullopt);
    Answer &answer = m_inspection->answerFor(step.topicId);
    if (step.kind == UndoKind::photoRemoved) {
        // The list may have become shorter, and an insert past its end is not allowed: a photo
        // from index 3 goes to position 1 of a list that now holds one.
        answer.photoIds.insert(std::min(step.photoIndex, answer.photoIds.size()), step.photoId);
    } else {
        // Only what setValue and skipTopic overwrite is put back; remarks and photos changed since
        // then stay as they are.
        answer.value = step.before.value;
        answer.answeredAt = step.before.answeredAt;
        answer.skipped = step.before.skipped;
    }
    touch(true);
}

// Lets the offer lapse without undoing it. For a removed photo this is the point where its file
// may go; for the other kinds the change simply stands.
void InspectionController::endUndo(int offer)
{
    if (!m_undo || m_undo->offer != offer)
        return;
    const UndoStep step = *std::exchange(m_undo, std::nullopt);
    if (step.kind == UndoKind::photoRemoved)
        deleteRemovedPhoto(step.photoId);
}

QFuture<void> InspectionController::deleteRemovedPhoto(QString photoId)
{
    const PendingOperation pending(*this);
    // A photo the record still names (a finding of the topic, or added again) stays.
    if (readOnly() || m_inspection->allPhotoIds().contains(photoId))
        co_return;
    dropCaptionsOf(QStringList(photoId));
    try {
        co_await deleteUnnamedPhotos(QStringList(photoId));
    } catch (...) {
        // Nothing names the file any more; it only takes room.
    }
}

// ---- Photos -----------------------------------------------------------------------------

QFuture<QStringList> InspectionController::pickPhotoFiles()
{
    // The lock is checked before the picker opens, so the user does not choose pictures that would
    // then be refused.
    const PendingOperation pending(*this);
    co_await refuseWhenLocked();
    ImagePicker *picker = m_appState.imagePicker();
    if (!picker)
        throw StoreError(QStringLiteral("No image picker is available."));
    co_return co_await picker->pickImages(ImagePicker::Pick::several);
}

// Gives a pointer into the live record, or null when the answer, finding or job is gone. Use it
// before the next wait: a change of the lists can leave it dangling.
QStringList *InspectionController::photosAt(const PhotoPlace &place)
{
    switch (place.record) {
    case PhotoPlace::Record::answer:
        if (Answer *answer = m_inspection->answers.find(place.id))
            return &answer->photoIds;
        return nullptr;
    case PhotoPlace::Record::finding:
        for (Finding &finding : m_inspection->findings) {
            if (finding.id == place.id)
                return &finding.photoIds;
        }
        return nullptr;
    case PhotoPlace::Record::job:
        for (Job &job : m_inspection->jobs) {
            if (job.id == place.id)
                return &job.photoIds;
        }
        return nullptr;
    }
    return nullptr;
}

QFuture<QString> InspectionController::markUpPhoto(std::optional<PhotoPlace> place, QString photoId,
                                                   MarkUp markUp)
{
    // Stores the marked picture as a new photo and swaps the ids, so the old file stays intact
    // until the swap is saved. Without a place the record is not touched: the caller gets the new
    // id and names it itself. An empty id means that the user kept the signatures or left the
    // editor without a picture; a missing, unreadable or meanwhile removed photo is an error.
    const PendingOperation pending(*this);
    co_await refuseWhenLocked();
    // A marked photo changes a signed report: the signatures go first, on the user's yes.
    if (place && !co_await unsignFirst())
        co_return QString();
    const std::optional<QByteArray> bytes = co_await m_repository.loadPhoto(photoId);
    if (!bytes)
        throw StoreError(QStringLiteral("The photo's file is missing, so it cannot be marked up."));
    const QImage photo = co_await decodePhotoOffThread(*bytes);
    const std::optional<QImage> marked = co_await markUp(photo);
    if (!marked || marked->isNull())
        co_return QString();
    const QByteArray reduced = co_await reducePhotoOffThread(*marked);
    co_await refuseWhenLocked(); // completed while the editor was open
    const QString newId = co_await m_repository.savePhoto(reduced);
    if (!place)
        co_return newId;
    // Looked up only now, after the last wait before the swap, since findings, jobs and photos may
    // have come and gone while the editor was open. The lock is tested again because storing the
    // photo was one more wait.
    QStringList *ids = photosAt(*place);
    const qsizetype index = ids != nullptr ? ids->indexOf(photoId) : -1;
    if (index < 0 || locked()) {
        // The record let the photo go meanwhile: nothing names the marked one.
        co_await m_repository.deletePhoto(newId);
        throw StoreError(QStringLiteral("The photo was removed while it was being marked up."));
    }
    (*ids)[index] = newId;
    // The caption stays with the picture; the old id keeps it while another place names it.
    const QString caption = m_inspection->photoCaptions.value(photoId);
    if (!caption.isEmpty()) {
        m_inspection->photoCaptions.insert(newId, caption);
        if (!m_inspection->allPhotoIds().contains(photoId))
            m_inspection->photoCaptions.remove(photoId);
    }
    touch(true);
    // The old file goes only once the record without it is written, and only when nothing
    // names it any more (another place in this inspection, or another stored record).
    co_await saveNow();
    if (!m_inspection->allPhotoIds().contains(photoId)) {
        try {
            co_await deleteUnnamedPhotos(QStringList(photoId));
        } catch (...) {
            // Nothing names the file any more; it only takes room.
        }
    }
    co_return newId;
}

// ---- Findings and jobs ------------------------------------------------------------------

Finding InspectionController::newFinding(const QString &topicId, const QString &topicCode,
                                         const QString &title) const
{
    // The finding is not yet part of the record; updateFinding appends it, as its id is new there.
    // Department and vessel are copied from the header, so a later change of the header does not
    // reach it.
    Finding finding;
    finding.id = newId();
    finding.topicId = topicId;
    finding.topicCode = topicCode;
    finding.title = title;
    finding.findingDate = DateTime::now();
    finding.department = m_inspection->headerValue(HeaderValue::department);
    finding.vessel = m_inspection->headerValue(HeaderValue::vessel);
    return finding;
}

Finding InspectionController::newFindingFor(const TopicDef &topic) const
{
    // Blank parts are left out, so no stray space remains: "4.2" and "Fire pump" give "4.2 Fire
    // pump", and a topic without a code gives "Fire pump".
    QStringList parts;
    if (!isBlank(topic.code))
        parts.append(topic.code);
    if (!isBlank(topic.label))
        parts.append(topic.label);
    return newFinding(topic.id, topic.code, parts.join(QLatin1Char(' ')));
}

Finding InspectionController::newStandaloneFinding() const
{
    return newFinding({}, {}, {});
}

// Finds the finding by its id and replaces it as a whole, or appends it when the id is unknown, so
// one call serves both new and edited findings. updateJob does the same for jobs.
void InspectionController::updateFinding(const Finding &finding)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { updateFinding(finding); }))
        return;
    QList<Finding> &findings = m_inspection->findings;
    const auto same = std::find_if(findings.begin(), findings.end(),
                                   [&](const Finding &f) { return f.id == finding.id; });
    if (same != findings.end())
        *same = finding;
    else
        findings.append(finding);
    touch(true);
}

// The lambda runs after several waits, so it holds a copy of the id and not the caller's finding.
QFuture<void> InspectionController::deleteFinding(const Finding &finding)
{
    return deletePhotosThen(finding.photoIds, [this, id = finding.id] {
        m_inspection->findings.removeIf([&](const Finding &f) { return f.id == id; });
    });
}

Job InspectionController::newJobFor(const TopicDef &topic) const
{
    Job job;
    job.id = newId();
    job.topicId = topic.id;
    job.topicCode = topic.code;
    // The title starts as the code and a space, such as "4.2 ", without the topic's label; with no
    // code it is empty.
    job.title = topic.code.isEmpty() ? QString() : topic.code + QLatin1Char(' ');
    job.department = m_inspection->headerValue(HeaderValue::department);
    job.vessel = m_inspection->headerValue(HeaderValue::vessel);
    return job;
}

void InspectionController::updateJob(const Job &job)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { updateJob(job); }))
        return;
    QList<Job> &jobs = m_inspection->jobs;
    const auto same = std::find_if(jobs.begin(), jobs.end(), [&](const Job &j) { return j.id == job.id; });
    if (same != jobs.end())
        *same = job;
    else
        jobs.append(job);
    touch(true);
}

QFuture<void> InspectionController::deleteJob(const Job &job)
{
    return deletePhotosThen(job.photoIds, [this, id = job.id] {
        m_inspection->jobs.removeIf([&](const Job &j) { return j.id == id; });
    });
}

// Shared by deleteFinding and deleteJob. The files go first and the record after them, so when the
// deletion fails the finding or job stays and the caller gets the error.
QFuture<void> InspectionController::deletePhotosThen(QStringList photoIds, std::function<void()> removeRecord)
{
    const PendingOperation pending(*this);
    co_await refuseWhenLocked();
    if (!co_await unsignFirst())
        co_return;
    // Photos the rest of the record still names (one occurrence each leaves with the record).
    QStringList rest = m_inspection->allPhotoIds();
    // removeOne and not removeAll: if the inspection names a, b, a and the finding holds a and b,
    // rest is left with a. Only b is then leaving, and the file of a stays for its other place.
    for (const QString &photoId : photoIds)
        rest.removeOne(photoId);
    QStringList leaving;
    for (const QString &photoId : photoIds) {
        if (!rest.contains(photoId))
            leaving.append(photoId);
    }
    co_await deleteUnnamedPhotos(leaving);
    removeRecord();
    // Must follow removeRecord, because dropCaptionsOf keeps the caption of any id that the record
    // still names.
    dropCaptionsOf(leaving);
    touch(true);
}

// Looks for other stored records that name the photos. Whether this inspection still names them is
// for the callers to settle first, from allPhotoIds.
QFuture<void> InspectionController::deleteUnnamedPhotos(QStringList photoIds)
{
    return m_repository.deletePhotosNamedNowhereElse(photoIds, Repository::inspectionKey(m_inspection->id));
}

bool InspectionController::jobsEnabled() const
{
    return m_inspection->tmpl.settings.jobsEnabled;
}

// ---- Captions and sign-off --------------------------------------------------------------

QString InspectionController::oneLineCaption(const QString &text)
{
    QString line = text;
    // The pair is replaced before the single characters, so a Windows line end becomes one space
    // and not two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar &c : line) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == u'\v' || c == u'\f')
            c = u' ';
    }
    if (line.size() > captionMaxLength) {
        qsizetype cut = captionMaxLength;
        // A character outside the basic plane takes two QChars. If the limit were 5 and such a
        // character stood in places 5 and 6, the cut would move to 4 and drop it whole.
        if (line.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        line.truncate(cut);
    }
    return line;
}

void InspectionController::setPhotoCaption(const QString &photoId, const QString &caption)
{
    if (locked() || photoId.isEmpty())
        return;
    const QString line = oneLineCaption(caption);
    // Compared before the signatures are considered, so leaving a caption field unchanged neither
    // asks the user nor marks the inspection as changed.
    if (line == m_inspection->photoCaptions.value(photoId))
        return;
    if (deferWhileSigned([=, this] { setPhotoCaption(photoId, caption); }))
        return;
    // A blank caption is stored as no entry at all.
    if (isBlank(line))
        m_inspection->photoCaptions.remove(photoId);
    else
        m_inspection->photoCaptions.insert(photoId, line);
    touch();
}

QString InspectionController::photoCaption(const QString &photoId) const
{
    return m_inspection->photoCaptions.value(photoId);
}

// Photos without a caption have no entry in the result.
QHash<QString, QString> InspectionController::photoCaptions(const QStringList &photoIds) const
{
    QHash<QString, QString> captions;
    for (const QString &photoId : photoIds) {
        if (const QString *caption = m_inspection->photoCaptions.find(photoId))
            captions.insert(photoId, *caption);
    }
    return captions;
}

void InspectionController::dropCaptionsOf(const QStringList &photoIds)
{
    const QStringList named = m_inspection->allPhotoIds();
    for (const QString &photoId : photoIds) {
        if (!named.contains(photoId))
            m_inspection->photoCaptions.remove(photoId);
    }
}

// Checks for read-only but not for completed, so a completed inspection can be signed. A role has
// one signature: signing again replaces the earlier one in its place in the list.
QFuture<void> InspectionController::sign(QString role, QString name, QImage image)
{
    const PendingOperation pending(*this);
    if (readOnly())
        throw StoreError(QStringLiteral("This copy is read-only."));
    if (image.isNull())
        throw StoreError(QStringLiteral("Sign in the box first."));
    // PNG keeps the transparent background around the strokes.
    const QByteArray png = co_await encodePngOffThread(image.convertToFormat(QImage::Format_ARGB32));
    const QString photoId = co_await m_repository.savePhoto(png);
    Signature signature {role, name.trimmed(), photoId, DateTime::now()};
    QList<Signature> &signatures = m_inspection->signatures;
    const auto same = std::find_if(signatures.begin(), signatures.end(),
                                   [&](const Signature &s) { return s.role == role; });
    QString replaced;
    if (same != signatures.end())
        replaced = std::exchange(*same, signature).photoId;
    else
        signatures.append(signature);
    touch(true);
    // The earlier drawing's file goes only after the new signature stands in the record, and only
    // if no other place names it.
    if (replaced.isEmpty() || m_inspection->allPhotoIds().contains(replaced))
        co_return;
    try {
        co_await deleteUnnamedPhotos(QStringList(replaced));
    } catch (...) {
        // Nothing names the file any more; it only takes room.
    }
}

// True tells the caller to return at once without changing anything: redo runs later on a yes, and
// is dropped on a no. False means there are no signatures and the caller goes on itself.
bool InspectionController::deferWhileSigned(std::function<void()> redo)
{
    if (!isSigned())
        return false;
    whenUnsigned([redo = std::move(redo)](bool agreed) {
        if (agreed)
            redo();
    });
    return true;
}

QFuture<bool> InspectionController::unsignFirst()
{
    // The same question as a future, for coroutines. The promise is shared because std::function
    // needs a copyable lambda and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    whenUnsigned([promise](bool agreed) {
        promise->addResult(agreed);
        promise->finish();
    });
    return future;
}

void InspectionController::whenUnsigned(std::function<void(bool)> next)
{
    if (!isSigned()) {
        next(true);
        return;
    }
    m_waitingForUnsign.append(std::move(next));
    // Only the first in the queue opens the question. Changes that arrive while it is open join
    // the queue and share its answer: two edits, one question, both carried out in their order.
    if (m_waitingForUnsign.size() == 1)
        (void)askToRemoveSignatures();
}

QFuture<void> InspectionController::askToRemoveSignatures()
{
    const PendingOperation pending(*this);
    bool agreed = false;
    // Without an asker the answer counts as no, and the signatures stay.
    if (QuestionAsker *asker = m_appState.questionAsker())
        agreed = co_await asker->askYesNo(unsignQuestion, unsignAnswer);
    // The queue is emptied before any entry runs, so a change that comes in from here on starts a
    // question of its own.
    const QList<std::function<void(bool)>> waiting = std::exchange(m_waitingForUnsign, {});
    QStringList photos;
    if (agreed && !readOnly()) {
        // The ids are read before the signatures are cleared, and the clearing comes before the
        // waiting changes run; otherwise each of them would find the inspection still signed and
        // queue again.
        photos = m_inspection->signaturePhotoIds();
        m_inspection->signatures.clear();
        touch(true);
    } else {
        agreed = false;
        Q_EMIT changed(); // a field that took the change shows the record again
    }
    // Called on a no as well, so that a coroutine waiting in unsignFirst gets its false and ends.
    for (const std::function<void(bool)> &next : waiting)
        next(agreed);
    QStringList leaving;
    for (const QString &photoId : photos) {
        // Checked after the waiting changes have run, against the record as they left it.
        if (!m_inspection->allPhotoIds().contains(photoId))
            leaving.append(photoId);
    }
    if (leaving.isEmpty())
        co_return;
    try {
        co_await deleteUnnamedPhotos(leaving);
    } catch (...) {
        // Nothing names the files any more; they only take room.
    }
}

// ---- Inspection-wide --------------------------------------------------------------------

void InspectionController::setCompleted(bool completed)
{
    // Setting the state it already has does nothing, so completing twice keeps the first
    // completion time.
    if (readOnly() || m_inspection->completed == completed)
        return;
    // Completing keeps the signatures; only reopening as a draft asks to remove them.
    if (!completed && deferWhileSigned([this] { setCompleted(false); }))
        return;
    m_inspection->completed = completed;
    m_inspection->completedAt = completed ? std::optional(DateTime::now()) : std::nullopt;
    touch(true);
}

InspectionController::OpenItems InspectionController::openItems() const
{
    OpenItems open;
    for (const SectionDef &section : m_inspection->tmpl.sections) {
        for (const TopicDef &topic : section.topics) {
            const Answer *answer = m_inspection->existingAnswer(topic.id);
            // Rules apply only to a given answer, so a blank one has no rule notice.
            if (answer == nullptr || isBlank(answer->value))
                open.requiredUnanswered += topic.required ? 1 : 0;
            else
                open.ruleNotices += int(validationErrors(topic).size());
        }
    }
    return open;
}

void InspectionController::updateInitialData(const OrderedMap<QString, QString> &values)
{
    if (locked())
        return;
    if (deferWhileSigned([=, this] { updateInitialData(values); }))
        return;
    m_inspection->initialData = values;
    touch(true);
}

QList<TopicDef> InspectionController::answersFromVessel(const Vessel &oldVessel) const
{
    QList<TopicDef> linked;
    for (const SectionDef &section : m_inspection->tmpl.sections) {
        for (const TopicDef &topic : section.topics) {
            if (!topic.takesVesselParticular())
                continue;
            const QString old = oldVessel.value(*topic.vesselKey);
            const Answer *answer = m_inspection->answers.find(topic.id);
            // Only an answer still equal to the old vessel's value counts as taken from it; one
            // the user has altered is left out. An empty old value is no match, or blank answers
            // would all seem linked.
            if (!old.isEmpty() && answer != nullptr && answer->value == old)
                linked.append(topic);
        }
    }
    return linked;
}

// Gives the number of answers replaced now; it is 0 as well when the change waits for the user's
// yes.
int InspectionController::replaceVesselAnswers(const Vessel &oldVessel, const Vessel &newVessel)
{
    if (locked())
        return 0;
    if (deferWhileSigned([=, this] { replaceVesselAnswers(oldVessel, newVessel); }))
        return 0;
    const QList<TopicDef> linked = answersFromVessel(oldVessel);
    for (const TopicDef &topic : linked) {
        Answer &answer = m_inspection->answerFor(topic.id);
        answer.value = newVessel.value(*topic.vesselKey);
        answer.answeredAt = DateTime::now();
        // A particular that the new vessel lacks empties the answer, which then has no answer time
        // either.
        if (answer.value.isEmpty())
            answer.answeredAt.reset();
    }
    if (!linked.isEmpty())
        touch(true);
    return int(linked.size());
}

void InspectionController::touch(bool immediate)
{
    Q_EMIT changed();
    // Tests read-only and not the lock: setCompleted and sign call this on an inspection that is
    // already completed, and those changes must be saved too.
    if (readOnly())
        return;
    if (immediate)
        m_saver->request();
    else
        m_saver->requestAfterPause();
}

QFuture<void> InspectionController::saveNow()
{
    if (readOnly())
        return QtFuture::makeReadyFuture(); // nothing of a copy is ever written
    return m_saver->save();
}

void InspectionController::dispose()
{
    // Both release and the destructor come here; the second call must not end the offer or ask the
    // saver again.
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_undo)
        endUndo(m_undo->offer);
    // Only what is not yet written: looking at an inspection leaves its file and its place
    // in the list (by the time of its last change) as they were.
    if (m_saver && m_saver->hasUnsavedChanges())
        m_saver->request();
    // Comes last and cuts off whoever listens to this controller. Operations still running go on,
    // and their touch still asks the saver.
    disconnect(this, nullptr, nullptr, nullptr);
}

// Ends the use of the controller. With nothing pending it is deleted from the event loop;
// otherwise the last PendingOperation sees to that.
void InspectionController::release()
{
    dispose();
    m_released = true;
    if (m_pending == 0)
        deleteLater();
}

QStringList InspectionController::validationErrors(const TopicDef &topic) const
{
    return answervalidation::validationErrors(*m_inspection, topic);
}
