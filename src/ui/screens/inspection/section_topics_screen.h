#pragma once

#include "core/finding.h"
#include "core/job.h"
#include "core/section_def.h"
#include "ui/kit/page.h"

#include <QHash>
#include <QPointer>

class InspectionController;
class QLabel;
class QListView;
class ProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ScrollColumn;
class TopicCard;
class TopicRowModel;

// The topics of one section, worked through a page of cards at a time (the template's topics
// per page; the whole section when 0), or as a compact list of every topic. The foot buttons
// step through the pages, then on to the neighbouring sections; a section change replaces
// this page on the stack.
//
// A live page: built once, then refreshed in place after each change of the inspection. The
// cards are kept by topic id: a page step makes the cards that are missing and deletes those
// gone, so a card being typed in is never rebuilt. A long page (a whole section of hundreds of
// topics) is made cardBatch cards at a time: the first batch when it opens (through the topic
// it opens on), the next as the user scrolls, steps or tabs toward the end of those made.
class SectionTopicsScreen : public Page
{
    Q_OBJECT
public:
    // topicId: the topic to open on (its page, scrolled into view); empty for the first page.
    SectionTopicsScreen(HullmarkApp &app, InspectionController *controller, const QString &sectionId,
                        const QString &topicId = {}, QWidget *parent = nullptr);

    // The cards on a page: topicsPerPage when above 0, else the whole section (at least 1).
    static int pageSize(int topicsPerPage, int topicCount);
    // At least one page, even for a section without topics.
    static int pageCount(int topicCount, int pageSize);
    static constexpr int cardBatch = 100;

    QString sectionId() const { return m_section.id; }
    int page() const { return m_page; }
    bool isCompact() const { return m_compact; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *forwardButton() const { return m_forward; }
    // The card of a topic on the current page, or nullptr (also while not made yet).
    TopicCard *card(const QString &topicId) const { return m_cards.value(topicId); }
    // The cards made so far, in page order.
    QList<TopicCard *> cards() const;
    ScrollColumn *cardList() const { return m_list; }
    QListView *compactList() const { return m_compactList; }

protected:
    // Refreshes in place: the counts, the marks, and each card's parts that changed.
    void rebuild() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildAppBar();
    QWidget *buildProgressHeader();
    QWidget *buildFoot();
    void showPage(int page);
    void addBatch(qsizetype from, qsizetype to);
    // The page's topic indexes: [start, end), of which [start, m_madeEnd) have cards.
    qsizetype pageStart() const;
    qsizetype pageEnd() const;
    // Makes the next batch of the page's cards, behind those made; false when all are made.
    bool makeMoreCards();
    // Near the end of the cards made (less than a view's height below): the next batch.
    void makeMoreWhenNearEnd();
    void refreshHeader();
    void refreshFoot();
    void refreshCompactList();
    void goBack();
    void goForward();
    void goToSection(int index);
    void toggleCompact();
    void openJumpMenu();
    void openTopic(const QString &topicId);
    void openFinding(const Finding &finding, bool isNew);
    void openJob(const Job &job, bool isNew);
    void scrollTo(const QString &topicId);
    // Page Down / Page Up: the focus to the next or previous card, scrolled into view.
    void stepCard(int step);
    // Ctrl+Enter on the last card of the page: on, as the forward button.
    void forwardFromLastCard();
    int focusedCard() const;

    QPointer<InspectionController> m_controller;
    SectionDef m_section;
    int m_sectionIndex = 0;
    int m_sectionCount = 0;
    int m_pageSize = 1;
    int m_page = 0;
    bool m_compact = false;
    qsizetype m_madeEnd = 0;
    // A batch was made and the scroll range has not grown with it yet.
    bool m_waitForRange = false;
    QString m_openOnTopic; // scrolled to after the first frame

    QToolButton *m_viewToggle = nullptr;
    QToolButton *m_jump = nullptr;
    QLabel *m_answered = nullptr;
    QLabel *m_pageText = nullptr;
    ProgressBar *m_progress = nullptr;
    QStackedWidget *m_views = nullptr;
    ScrollColumn *m_list = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QHash<QString, TopicCard *> m_cards;
    QListView *m_compactList = nullptr;
    TopicRowModel *m_compactModel = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_forward = nullptr;
};
