#pragma once

#include "core/finding.h"
#include "core/job.h"
#include "core/topic_def.h"
#include "core/topic_status.h"
#include "ui/controls/card.h"
#include "ui/kit/icons.h"

#include <QColor>
#include <QFuture>
#include <QPointer>
#include <QStringList>

#include <optional>

class InspectionController;
class ItemTile;
class MultiLineField;
class PhotoStrip;
class QLabel;
class QPushButton;
class QVBoxLayout;
class StatusDot;
class TextRuns;
class ValidationNotice;

// Where a topic of an open inspection is answered: its title and status mark, the answer
// control of its kind (or the skipped banner), the remarks, the rule notices, the photos and
// the skip toggle. Every change goes to the controller; an editor (of a finding, a job, or the
// topic on a page of its own) is asked of the page the card is on, through a signal.
//
// The card is built once and then follows the inspection through refresh(), which compares
// what it shows with what the inspection holds and touches only the parts that differ. A
// text field takes the stored text only while it has no focus, so a second card of the same
// topic follows the first without ever disturbing the one being typed in.
class TopicCard : public Card
{
    Q_OBJECT
public:
    // Whether a tap on the title row (or Enter on the card) asks for the topic's own page.
    enum class Title { plain, opensTopic };

    TopicCard(InspectionController *controller, const TopicDef &topic, Title title,
              QWidget *parent = nullptr);

    QString topicId() const { return m_topic.id; }
    // Shows what the inspection now holds for the topic.
    void refresh();
    // Locked (a completed inspection): the answer, remarks and photos are shown, not changed,
    // and the actions are gone. refresh() follows the controller's lock.
    void setReadOnly(bool readOnly);

    // The control of the answer (for the keyboard and for tests), and the remarks field
    // (nullptr when the topic takes no remarks).
    QWidget *answerControl() const { return m_answerControl; }
    MultiLineField *remarksField() const { return m_remarks; }
    PhotoStrip *photoStrip() const { return m_photos; }
    // The rows of the topic's findings, in inspection order, and "Add Finding".
    QList<ItemTile *> findingTiles() const { return m_findingRows.tiles; }
    QPushButton *addFindingButton() const { return m_addFinding; }
    // The rows of the topic's jobs and "Create Job": only while the template has jobs on.
    QList<ItemTile *> jobTiles() const { return m_jobRows.tiles; }
    QPushButton *createJobButton() const { return m_createJob; }
    // "Skip for now", or "Un-skip" while skipped.
    QPushButton *skipButton() const { return m_skipToggle; }

Q_SIGNALS:
    // Asks for the editor of a finding or a job of the topic (isNew: made for the topic, not
    // yet in the inspection).
    void findingRequested(const Finding &finding, bool isNew);
    void jobRequested(const Job &job, bool isNew);
    // Asks for the topic on a page of its own (only with Title::opensTopic).
    void topicRequested(const QString &topicId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the card shows of the inspection; refresh() compares part by part.
    // A finding or job row as shown.
    struct ItemShown
    {
        QString id;
        QString title;
        QString subtitle;

        friend bool operator==(const ItemShown &, const ItemShown &) = default;
    };
    struct Shown
    {
        TopicStatus status = TopicStatus::notAnswered;
        QString value;
        QString remarks;
        QStringList photoIds;
        bool remarksRequired = false;
        QStringList notices;
        QList<ItemShown> findings;
        QList<ItemShown> jobs;
    };
    // The rows of one kind of record, in a box made with the first row.
    struct ItemRows
    {
        QWidget *box = nullptr;
        QList<ItemTile *> tiles; // in the order shown
    };
    Shown read() const;

    void buildTitle(QVBoxLayout *column);
    QWidget *buildSkippedBanner();
    void showSkipped(bool skipped);
    void toggleSkip();
    void unskip();
    QFuture<void> addPhotos();
    QFuture<void> removePhoto(QString photoId);
    QFuture<void> addFiles(QStringList paths);
    QFuture<void> markUpPhoto(QString photoId);
    QFuture<void> pasteImage();
    // Asks for the topic's page, when the title opens it; false when it does not.
    bool requestTopic();
    void showItems(ItemRows &rows, const QList<ItemShown> &items, Icon icon, const QColor &colour,
                   int spacing, QWidget *after, void (TopicCard::*open)(const QString &));
    void addFinding();
    void editFinding(const QString &findingId);
    void addJob();
    void editJob(const QString &jobId);

    QPointer<InspectionController> m_controller;
    TopicDef m_topic;
    Title m_titleKind;
    std::optional<Shown> m_shown;

    QWidget *m_titleRow = nullptr;
    TextRuns *m_title = nullptr;
    StatusDot *m_mark = nullptr;
    QWidget *m_answerControl = nullptr;
    QWidget *m_skippedBanner = nullptr; // made when first skipped
    bool m_showsSkipped = false;
    bool m_readOnly = false;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_remarksLabel = nullptr;
    MultiLineField *m_remarks = nullptr;
    ValidationNotice *m_notice = nullptr;
    PhotoStrip *m_photos = nullptr;
    QPushButton *m_skipToggle = nullptr;
    QPushButton *m_addFinding = nullptr;
    QPushButton *m_createJob = nullptr; // only while jobs are on
    ItemRows m_findingRows;
    ItemRows m_jobRows;
};
