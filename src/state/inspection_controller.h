#pragma once

#include "core/finding.h"
#include "core/inspection.h"
#include "core/job.h"
#include "core/ordered_map.h"
#include "core/topic_def.h"
#include "core/vessel.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class InspectionSaver;
class Repository;

// The state of one open inspection. Every change inside the inspection goes through it: the
// record (the same object AppState lists) changes in memory, changed() is emitted at once,
// and the inspection is written shortly after. Typed text and remarks are written 400 ms
// after the last change (each change restarts the delay); everything else is written at
// once, which also writes any pending typed text.
//
// Writes go through the inspection's saver in AppState, which never runs two writes of one
// inspection at once and makes one more when a change came in during a write. A write that
// nobody awaits (a change, the delay, dispose) and that fails is announced by saveFailed();
// the change stays in memory and is written by the next save.
class InspectionController : public QObject
{
    Q_OBJECT
public:
    // readOnly: a copy found in the data folder, shown but never written (it has no saver: a
    // write would go to the file of the record whose id it carries); operations that store or
    // delete files fail. Every inspection is read-only while the data folder takes no writes.
    enum class Access { edit, readOnly };

    InspectionController(AppState &appState, std::shared_ptr<Inspection> inspection, Repository &repository,
                         QObject *parent = nullptr, Access access = Access::edit);
    // Disposes, when dispose was not called.
    ~InspectionController() override;

    Inspection &inspection() const { return *m_inspection; }
    bool readOnly() const { return m_saver == nullptr; }
    // Every change is refused: a read-only copy, or a completed inspection until it is
    // reopened (setCompleted(false), the one change it takes). Refused operations change
    // nothing; those with a future fail with the reason.
    bool locked() const { return readOnly() || m_inspection->completed; }
    Repository &repository() const { return m_repository; }
    const std::shared_ptr<Inspection> &sharedInspection() const { return m_inspection; }

    // Answers.
    // Text, multi-line and number answers pass immediate = false: written after the delay.
    void setValue(const TopicDef &topic, const QString &value, bool immediate = true);
    void setRemarks(const TopicDef &topic, const QString &text);
    // An immediate setValue that empties a value (a chip tapped again, a cleared date) offers
    // an undo, as do skipTopic and removePhotoFromTopic: see undoOffered.
    // Value, remarks and skip cleared; photos, findings and jobs stay.
    void clearTopic(const TopicDef &topic);
    // Remarks, photos and the answer time stay.
    void skipTopic(const TopicDef &topic);
    // Takes the skip back: the skipped flag and the answer time are cleared; the remarks and
    // photos kept while skipped stay. Written at once.
    void unskipTopic(const TopicDef &topic);
    // Picks pictures (several at once) and stores them like dropped files; a cancelled pick
    // changes nothing.
    QFuture<void> addPhotosToTopic(const TopicDef &topic);
    // Reduces and stores image files (dropped on the answer), appending each to the answer as
    // it is stored. A file that is not an image fails with "That file is not an image." and
    // ends the adding; the photos stored before it stay.
    QFuture<void> addPhotoFilesToTopic(const TopicDef &topic, const QStringList &paths);
    // Stores a picture (pasted) like a picked one and appends it to the answer.
    QFuture<void> addImageToTopic(const TopicDef &topic, const QImage &image);
    // Removes the first occurrence from the answer. Its file is deleted once the undo offer
    // ends (unless the inspection names the photo again by then).
    QFuture<void> removePhotoFromTopic(const TopicDef &topic, const QString &photoId);

    // Undo. One change at a time is offered (a new offer ends the one before); undo(offer)
    // puts back what it took away: the value, answer time and skip flag as they were (remarks
    // are never touched by these changes), or the photo at its place, saved at once. It does
    // nothing once the offer has ended or while the inspection is locked.
    enum class UndoKind { answerCleared, topicSkipped, photoRemoved };
    Q_ENUM(UndoKind)
    void undo(int offer);
    // The offer is gone (its message was replaced or ran out): a removed photo's file is
    // deleted now. Disposing ends the offer too.
    void endUndo(int offer);

    // Asks for pictures (several at once) while the inspection is not locked; none when the
    // user cancels. Then storePhotoFile stores each: it reduces the image and yields the new
    // photo id, attached to nothing; a file that is not an image fails with "That file is not
    // an image.".
    QFuture<QStringList> pickPhotoFiles();
    QFuture<QString> storePhotoFile(QString path);

    // Where the inspection names a photo: the answer of a topic, a finding or a job, by id.
    struct PhotoPlace
    {
        enum class Record { answer, finding, job };
        Record record = Record::answer;
        QString id; // the topic's, finding's or job's
    };
    // Draws marks over a photo: yields it with the marks burned in at the size given, or none
    // when the user cancels.
    using MarkUp = std::function<QFuture<std::optional<QImage>>(const QImage &photo)>;
    // Loads the photo, hands it to markUp, reduces what comes back and stores it under a new
    // id, which it yields (empty when markUp was cancelled). With a place, the new id takes
    // the old one's place in that record, written at once; the old file is then deleted unless
    // a record still names it. Without one (a photo only a draft names) the caller puts the
    // new id in place. A photo whose file is missing or unreadable fails and changes nothing.
    QFuture<QString> markUpPhoto(std::optional<PhotoPlace> place, QString photoId, MarkUp markUp);

    // Findings and jobs. The new ones are not added until updateFinding / updateJob.
    Finding newFindingFor(const TopicDef &topic) const;
    Finding newStandaloneFinding() const;
    // Replaces the finding with the same id, or appends it.
    void updateFinding(const Finding &finding);
    // Deletes the finding's photo files one after another, then the finding.
    QFuture<void> deleteFinding(const Finding &finding);
    Job newJobFor(const TopicDef &topic) const;
    void updateJob(const Job &job);
    QFuture<void> deleteJob(const Job &job);
    bool jobsEnabled() const;

    // Captions. A caption is one line: line breaks become spaces, and it is cut after
    // captionMaxLength characters; a blank caption removes it.
    static constexpr int captionMaxLength = 200;
    static QString oneLineCaption(const QString &text);
    void setPhotoCaption(const QString &photoId, const QString &caption);
    QString photoCaption(const QString &photoId) const;
    // The captions of those of the photos that have one, by photo id.
    QHash<QString, QString> photoCaptions(const QStringList &photoIds) const;

    // Sign-off. Any change of the inspection's content after it was signed first asks
    // unsignQuestion through the state's question asker, once for all changes made while it
    // is asked; only on yes are the signatures removed (their photos by the photo rules) and
    // the changes made. On no, or without an asker, the changes are dropped and changed() is
    // emitted so that the pages show the record as it stays. Reopening as a draft does the same.
    static inline const QString unsignQuestion
        = QStringLiteral("The inspection was signed. Changing it removes the signatures. Go on?");
    static inline const QString unsignAnswer = QStringLiteral("Remove signatures");
    // Stores the signature as a PNG photo (transparency kept) under a new id and records it for
    // the role with the name and the time signed, replacing the role's earlier signature.
    // Taken for a completed inspection too; fails for a read-only copy, and for a null image
    // with "Sign in the box first.".
    QFuture<void> sign(QString role, QString name, QImage image);
    bool isSigned() const { return !m_inspection->signatures.isEmpty(); }

    // Inspection-wide.
    // Completing notes the time (completedAt); reopening clears it. Refused for a copy.
    void setCompleted(bool completed);
    // What completing would leave open: the required topics without a value (skipped, or
    // emptied while a finding or job keeps them done), and the notices of the rules of the
    // answered topics.
    struct OpenItems
    {
        int requiredUnanswered = 0;
        int ruleNotices = 0;
    };
    OpenItems openItems() const;
    // The header values become exactly the given entries, in their order.
    void updateInitialData(const OrderedMap<QString, QString> &values);
    // The topics linked to a vessel particular whose answer still holds the old vessel's value
    // of that particular (the value start-up filled in and nobody changed since).
    QList<TopicDef> answersFromVessel(const Vessel &oldVessel) const;
    // Gives each of those answers the new vessel's value (cleared when it has none), saved at
    // once; the number of answers changed.
    int replaceVesselAnswers(const Vessel &oldVessel, const Vessel &newVessel);
    // Notifies, then saves now or after the delay.
    void touch(bool immediate = false);
    // Writes now; completes when a write that includes every change made so far has ended,
    // with its error.
    QFuture<void> saveNow();
    // Cancels the delay, writes at once (not awaited) and disconnects every listener.
    void dispose();
    // The owner is done with the controller (the inspection closes): disposes it, and deletes
    // it once no operation of it (a photo being added, a finding being deleted) still runs.
    // Each such operation ends whole and is saved after it.
    void release();

    // The validation messages of the topic in this inspection (see answer_validation.h).
    QStringList validationErrors(const TopicDef &topic) const;

Q_SIGNALS:
    void changed();
    // A write that nobody awaited failed, with the error text.
    void saveFailed(const QString &error);
    // A write of the inspection ended well (after a failure: the inspection is stored again).
    void saved();
    // A change that undo(offer) can take back until endUndo(offer).
    void undoOffered(int offer, InspectionController::UndoKind kind);

private:
    // Counts an operation under way for as long as it lives (a local of the operation).
    class PendingOperation
    {
    public:
        explicit PendingOperation(InspectionController &controller);
        ~PendingOperation();
        PendingOperation(const PendingOperation &) = delete;
        PendingOperation &operator=(const PendingOperation &) = delete;

    private:
        InspectionController &m_controller;
    };

    QFuture<void> addPickedPhotos(QString topicId);
    // What an offered undo puts back.
    struct UndoStep
    {
        int offer = 0;
        UndoKind kind = UndoKind::answerCleared;
        QString topicId;
        Answer before; // the answer before the change
        QString photoId; // photoRemoved: the photo and its place
        qsizetype photoIndex = 0;
    };

    void offerUndo(UndoKind kind, const QString &topicId, const Answer &before, const QString &photoId = {},
                   qsizetype photoIndex = 0);
    QFuture<void> deleteRemovedPhoto(QString photoId);
    QFuture<void> addFiles(QString topicId, QStringList paths);
    QFuture<void> addImage(QString topicId, QImage image);
    void attachPhoto(const QString &topicId, const QString &photoId);
    // The photo list of the record at the place, or nullptr when the inspection has none.
    QStringList *photosAt(const PhotoPlace &place);
    QFuture<void> deletePhotosThen(QStringList photoIds, std::function<void()> removeRecord);
    // Deletes those of the photos that no other stored record names (the caller has left out
    // the ones the rest of this record still names).
    QFuture<void> deleteUnnamedPhotos(QStringList photoIds);
    // A ready future, or one that fails with why the inspection takes no change.
    QFuture<void> refuseWhenLocked() const;
    // Unsigned: false, and the caller makes its change now. Signed: the change (redo) waits
    // for the answer to unsignQuestion, made on yes, and true.
    bool deferWhileSigned(std::function<void()> redo);
    // Yields true at once when unsigned, else once the signatures are removed on yes; false on no.
    QFuture<bool> unsignFirst();
    void whenUnsigned(std::function<void(bool agreed)> next);
    QFuture<void> askToRemoveSignatures();
    // Captions of photos the record no longer names go with their files.
    void dropCaptionsOf(const QStringList &photoIds);
    Finding newFinding(const QString &topicId, const QString &topicCode, const QString &title) const;

    AppState &m_appState;
    Repository &m_repository;
    std::shared_ptr<Inspection> m_inspection;
    std::shared_ptr<InspectionSaver> m_saver;
    bool m_disposed = false;
    bool m_released = false;
    int m_pending = 0;
    std::optional<UndoStep> m_undo;
    int m_lastOffer = 0;
    QList<std::function<void(bool)>> m_waitingForUnsign; // asking while not empty
};
