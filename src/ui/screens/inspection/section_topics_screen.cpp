/*
 * Shows one section's topics as pages of cards, or as a compact list over the whole section. The
 * constructor finds the section and the page, builds the fixed parts and calls showPage, which
 * drops the cards that leave and makes the first ones of the new page. Scrolling and Page Down
 * then extend the page through makeMoreCards, while a change of the inspection goes through
 * rebuild, which refreshes what exists. The parts agree on one range: cards are made for topic
 * indexes from pageStart() up to m_madeEnd. Going to another section replaces this page by a new
 * one.
 */
#include "ui/screens/inspection/section_topics_screen.h"

#include "core/inspection.h"
#include "core/progress.h"
#include "state/inspection_controller.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/topic_row_delegate.h"
#include "ui/controls/topic_row_model.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/focus_order.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/topic_card.h"
#include "ui/screens/inspection/topic_screen.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/job_edit_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Bounds the page size when one page takes the whole section: 1 << 20 is 1048576 topics.
constexpr int maxPageSize = 1 << 20;

} // namespace

SectionTopicsScreen::SectionTopicsScreen(HullmarkApp &app, InspectionController *controller,
                                         const QString &sectionId, const QString &topicId, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
{
    const Template &tmpl = controller->inspection().tmpl;
    m_sectionCount = int(tmpl.sections.size());
    // An id that matches no section leaves index 0, so the page opens on the first section.
    m_sectionIndex = 0;
    for (int i = 0; i < m_sectionCount; ++i) {
        if (tmpl.sections.at(i).id == sectionId) {
            m_sectionIndex = i;
            break;
        }
    }
    // A copy, so the page keeps the section as it was on opening. Without sections m_section stays
    // as default-constructed.
    if (m_sectionCount > 0)
        m_section = tmpl.sections.at(m_sectionIndex);
    m_pageSize = pageSize(tmpl.settings.topicsPerPage, int(m_section.topics.size()));
    for (int i = 0; i < m_section.topics.size(); ++i) {
        if (!topicId.isEmpty() && m_section.topics.at(i).id == topicId) {
            // Index divided by page size gives the page: at 20 a page, topic index 45 lands on
            // page 2, the third. pageSize() returns at least 1, so the division is defined. An id
            // not found leaves page 0 and nothing to scroll to.
            m_page = i / m_pageSize;
            m_openOnTopic = topicId;
        }
    }

    // The app bar, header, views and foot come before showPage, which writes to the labels and
    // buttons they create.
    buildAppBar();
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setBody(body);
    layout->addWidget(buildProgressHeader());
    m_views = new QStackedWidget(body);
    layout->addWidget(m_views, 1);
    m_list = new ScrollColumn(12, 24, m_views);
    // The cards are index 0 of the stack; toggleCompact adds the compact list as index 1 and
    // switches by these numbers.
    m_views->addWidget(m_list);
    m_column = ScrollColumn::newColumn(&m_columnLayout);
    m_columnLayout->setContentsMargins(12, 0, 12, 0);
    m_columnLayout->setSpacing(12);
    m_list->setColumn(m_column);
    layout->addWidget(buildFoot());
    // Scrolling (by wheel, bar, keys, or to a focused widget) toward the end of the cards made
    // makes the next batch; the next after it waits until the range has grown with it.
    QScrollBar *bar = m_list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SectionTopicsScreen::makeMoreWhenNearEnd);
    // Only a move of the user's asks: the range passes through small values while the page is
    // first laid out.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { m_waitForRange = false; });

    // The page is not visible yet, so this call neither moves the scroll bar nor takes the focus.
    showPage(m_page);
    rebuildOn(controller, &InspectionController::changed);

    addKeys(QKeySequence(Qt::Key_PageDown), [this] { stepCard(+1); });
    addKeys(QKeySequence(Qt::Key_PageUp), [this] { stepCard(-1); });
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so both
    // are bound.
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { forwardFromLastCard(); });
    addKeys(QKeySequence(Qt::CTRL | Qt::Key_Enter), [this] { forwardFromLastCard(); });
}

// A positive setting is taken as it stands; 0 or less puts the whole section on one page. The
// lower clamp keeps the result usable as a divisor: (10, 37) gives 10, (0, 37) gives 37 and (0, 0)
// gives 1.
int SectionTopicsScreen::pageSize(int topicsPerPage, int topicCount)
{
    if (topicsPerPage > 0)
        return topicsPerPage;
    return std::clamp(topicCount, 1, maxPageSize);
}

// Rounds up by adding pageSize - 1 before dividing: 45 topics at 20 a page give 64 / 20 = 3 pages,
// 40 topics give 59 / 20 = 2. pageSize must be above 0.
int SectionTopicsScreen::pageCount(int topicCount, int pageSize)
{
    if (topicCount <= 0)
        return 1;
    return (topicCount + pageSize - 1) / pageSize;
}

// Walks the topic indexes and looks each card up, since the hash that holds the cards has no order
// of its own.
QList<TopicCard *> SectionTopicsScreen::cards() const
{
    QList<TopicCard *> ordered;
    for (qsizetype i = pageStart(); i < m_madeEnd; ++i) {
        if (TopicCard *card = m_cards.value(m_section.topics.at(i).id))
            ordered.append(card);
    }
    return ordered;
}

void SectionTopicsScreen::buildAppBar()
{
    appBar()->setTitle(QStringLiteral("Section %1").arg(m_section.number), m_section.title);
    // Icon and text fit the starting state, the cards; toggleCompact swaps both.
    m_viewToggle = appBar()->addAction(Icon::list, QStringLiteral("Show compact list"));
    connect(m_viewToggle, &QToolButton::clicked, this, &SectionTopicsScreen::toggleCompact);
    m_jump = appBar()->addAction(Icon::unfoldMore, QStringLiteral("Jump to section"));
    connect(m_jump, &QToolButton::clicked, this, &SectionTopicsScreen::openJumpMenu);
}

// The labels start empty; refreshHeader fills them, first at the end of showPage.
QWidget *SectionTopicsScreen::buildProgressHeader()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("progressHeader")); // white, by the theme
    // Lets the theme's style sheet paint the background of this widget.
    strip->setAttribute(Qt::WA_StyledBackground, true);
    auto *outer = new QVBoxLayout(strip);
    outer->setContentsMargins(16, 12, 16, 12);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_answered = plainLabel(QString(), 13, 600, palette::bodyText, inner);
    m_answered->setObjectName(QStringLiteral("answeredCount"));
    row->addWidget(m_answered);
    row->addStretch(1);
    m_pageText = plainLabel(QString(), 12, 400, palette::secondaryText, inner);
    m_pageText->setObjectName(QStringLiteral("pageText"));
    row->addWidget(m_pageText);
    column->addLayout(row);
    m_progress = new ProgressBar(inner);
    column->addWidget(m_progress);
    outer->addWidget(new ContentWidth(inner, strip));
    return strip;
}

// The button texts here are only first values: refreshFoot sets them for the current page and
// section.
QWidget *SectionTopicsScreen::buildFoot()
{
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    m_back = new QPushButton(QStringLiteral("Previous Section"), row);
    setRole(m_back, role::outlined);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setMinimumHeight(44);
    m_back->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &SectionTopicsScreen::goBack);
    m_forward = BottomBar::filledButton(QStringLiteral("Next Section"));
    m_forward->setParent(row);
    m_forward->setAutoDefault(false);
    connect(m_forward, &QPushButton::clicked, this, &SectionTopicsScreen::goForward);
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_forward, 1);
    return new BottomBar(row, this);
}

// Widened before the multiplication, so the product is not computed in int. Page 2 at 20 a page
// starts at index 40.
qsizetype SectionTopicsScreen::pageStart() const
{
    return qsizetype(m_page) * m_pageSize;
}

// The last page may be short: with 45 topics at 20 a page, page 2 ends at min(60, 45) = 45.
qsizetype SectionTopicsScreen::pageEnd() const
{
    return std::min<qsizetype>(pageStart() + m_pageSize, m_section.topics.size());
}

// The cards of topics [from, to) in a widget of their own, the column's next item: shown at once,
// it lays the column out once, where cards shown one by one would each lay out all before them.
void SectionTopicsScreen::addBatch(qsizetype from, qsizetype to)
{
    auto *batch = new QWidget(m_column);
    auto *layout = new QVBoxLayout(batch);
    layout->setContentsMargins(0, 0, 0, 0);
    // The same spacing inside a batch as between batches, so the seam between two of them does not
    // show.
    layout->setSpacing(m_columnLayout->spacing());
    for (qsizetype i = from; i < to; ++i) {
        const TopicDef &topic = m_section.topics.at(i);
        TopicCard *card = m_cards.value(topic.id);
        // A card that showPage kept is used again with its state. Only a new card is connected, so
        // no signal is connected twice.
        if (card == nullptr) {
            card = new TopicCard(m_controller, topic, TopicCard::Title::opensTopic, batch);
            connect(card, &TopicCard::topicRequested, this, &SectionTopicsScreen::openTopic);
            connect(card, &TopicCard::findingRequested, this, &SectionTopicsScreen::openFinding);
            connect(card, &TopicCard::jobRequested, this, &SectionTopicsScreen::openJob);
            m_cards.insert(topic.id, card);
        }
        // Adding a kept card here takes it out of its old batch and makes this batch its parent.
        // Changing the parent hides a widget, hence the show() after it.
        layout->addWidget(card);
        card->show(); // with the batch
    }
    m_columnLayout->addWidget(batch);
    // In a column not yet visible the batch appears together with it; a child added to a visible
    // parent stays hidden until it is shown.
    if (m_column->isVisible())
        batch->show();
}

// The order of steps matters: m_madeEnd is settled first, then the leaving cards go, then new
// batches take over the kept cards, and only then are the old batches deleted. The page must lie
// within pageCount; the callers see to that.
void SectionTopicsScreen::showPage(int page)
{
    m_page = page;
    const qsizetype start = pageStart();
    const qsizetype end = pageEnd();
    // At most one batch to begin with: a page of 250 topics starts with 100 cards. The loop below
    // stretches this through the topic to open on, because scrollTo needs its card: at offset 149
    // in the page, 150 cards are made.
    m_madeEnd = std::min(end, start + cardBatch);
    for (qsizetype i = start; i < end; ++i) {
        if (!m_openOnTopic.isEmpty() && m_section.topics.at(i).id == m_openOnTopic)
            m_madeEnd = std::max(m_madeEnd, i + 1);
    }
    QSet<QString> shown;
    for (qsizetype i = start; i < m_madeEnd; ++i)
        shown.insert(m_section.topics.at(i).id);

    // Cards of topics that stay keep their widgets (moved into the new batches); the others go.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden now but deleted only from the event loop, so code of the card that may still be
        // running does not lose it.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_cards.erase(it);
    }
    QList<QWidget *> oldBatches;
    // takeAt gives up only the layout item, which is deleted here. The batch widgets stay alive in
    // oldBatches, because kept cards are still their children.
    while (QLayoutItem *item = m_columnLayout->takeAt(0)) {
        oldBatches.append(item->widget());
        delete item;
    }
    // False during construction and while the page is hidden; scroll position and focus are then
    // left alone.
    const bool stepping = isVisible();
    // A page step by key or button goes on at the first new card, unless the user is up in
    // the app bar.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInBar = focus != nullptr && appBar()->isAncestorOf(focus);
    // Splits the range into batches of cardBatch: 150 cards become one of 100 and one of 50.
    for (qsizetype from = start; from < m_madeEnd; from += cardBatch)
        addBatch(from, std::min(m_madeEnd, from + cardBatch));
    // A widget deletes its children with it, so this must wait until addBatch has moved the kept
    // cards out.
    for (QWidget *old : std::as_const(oldBatches)) {
        old->hide();
        old->deleteLater();
    }
    // A wait begun on the page before must not hold back the batches of this one.
    m_waitForRange = false;
    if (stepping)
        m_list->verticalScrollBar()->setValue(0);
    // The new cards join the Tab chain where they stand, and the keyboard goes on at the
    // first of them.
    const QList<TopicCard *> ordered = cards();
    // Both lookups give nullptr when they find nothing: value() for a topic without a card, and
    // value(0) on an empty list.
    TopicCard *opened = m_cards.value(m_openOnTopic);
    setInitialFocus(opened != nullptr ? opened : ordered.value(0));
    if (stepping) {
        orderFocusByLayout(this);
        if (!focusInBar && !ordered.isEmpty())
            ordered.first()->setFocus(Qt::OtherFocusReason);
    }
    refreshHeader();
    refreshFoot();
    if (m_compact)
        refreshCompactList();
}

// Extends the made range by one batch, cut off at the page's end: a page of 250 topics goes from
// 100 to 200 to 250, and the next call returns false.
bool SectionTopicsScreen::makeMoreCards()
{
    const qsizetype end = std::min(pageEnd(), m_madeEnd + cardBatch);
    if (m_madeEnd >= end)
        return false;
    addBatch(m_madeEnd, end);
    m_madeEnd = end;
    // The scroll bar's maximum grows only once the layout has run. Until then the distance to the
    // end is still the old, short one, and each further scroll step would make another batch.
    m_waitForRange = true;
    // Between the cards made before and the foot, not behind the foot.
    orderFocusByLayout(this);
    return true;
}

void SectionTopicsScreen::makeMoreWhenNearEnd()
{
    // The card list is not on view in compact mode, so movement of its bar makes nothing.
    if (m_compact || m_waitForRange)
        return;
    const QScrollBar *bar = m_list->verticalScrollBar();
    // Maximum minus value is the height still hidden below the view. With a maximum of 5000, a
    // value of 4500 and a view 600 high, 500 is left, so the next batch is made.
    if (bar->maximum() - bar->value() < m_list->viewport()->height())
        makeMoreCards();
}

// Neither the page nor the set of cards changes here. The foot is left out because its texts
// depend on page and section alone, not on answers.
void SectionTopicsScreen::rebuild()
{
    // m_controller is a QPointer and turns null when the controller is destroyed.
    if (!m_controller)
        return;
    for (TopicCard *card : std::as_const(m_cards))
        card->refresh();
    refreshHeader();
    if (m_compact)
        refreshCompactList();
}

void SectionTopicsScreen::refreshHeader()
{
    if (!m_controller)
        return;
    // Counts the whole section, not just the page on view.
    const Progress progress = Progress::of(m_controller->inspection(), m_section);
    const int pages = pageCount(progress.total, m_pageSize);
    m_answered->setText(ProgressBar::answeredText(progress));
    // m_page counts from 0 and the text from 1: page 0 of 3 reads "Page 1 of 3". With a single
    // page the text is hidden.
    m_pageText->setText(QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(pages));
    m_pageText->setVisible(pages > 1);
    m_progress->setProgress(progress);
}

// Mirrors the choices of goBack and goForward, so a change there needs one here. Back is disabled
// on the first page of the first section, where nothing lies before it. Forward stays enabled: on
// the last page of the last section it reads "Done" and leaves.
void SectionTopicsScreen::refreshFoot()
{
    const int pages = pageCount(int(m_section.topics.size()), m_pageSize);
    const bool lastPage = m_page >= pages - 1;
    const bool nextSection = m_sectionIndex < m_sectionCount - 1;
    m_back->setText(m_page > 0 ? QStringLiteral("Previous Page") : QStringLiteral("Previous Section"));
    m_back->setEnabled(m_page > 0 || m_sectionIndex > 0);
    m_forward->setText(!lastPage         ? QStringLiteral("Next Page")
                           : nextSection ? QStringLiteral("Next Section")
                                         : QStringLiteral("Done"));
    // An accessible name set by hand does not follow the text, so it is set again with it.
    m_back->setAccessibleName(m_back->text());
    m_forward->setAccessibleName(m_forward->text());
    m_forward->setToolTip(withKeys(m_forward->text(), QKeySequence(Qt::CTRL | Qt::Key_Enter)));
}

// Takes in every topic of the section, whatever the page. Before the first switch to compact there
// is no model, and nothing is done.
void SectionTopicsScreen::refreshCompactList()
{
    if (!m_controller || m_compactModel == nullptr)
        return;
    const Inspection &inspection = m_controller->inspection();
    QList<TopicRow> rows;
    rows.reserve(m_section.topics.size());
    for (const TopicDef &topic : m_section.topics) {
        TopicRow row;
        row.sectionId = m_section.id;
        row.topicId = topic.id;
        row.code = topic.code;
        row.label = topic.label;
        // The status alone is read from the live inspection; the other fields come from the page's
        // own copy of the section.
        row.status = inspection.statusOf(topic.id);
        rows.append(row);
    }
    m_compactModel->setRows(rows);
}

void SectionTopicsScreen::goBack()
{
    if (!isShown())
        return;
    // On the first page of the first section this passes -1 on, which goToSection turns away.
    if (m_page > 0)
        showPage(m_page - 1);
    else
        goToSection(m_sectionIndex - 1);
}

// Goes through the pages first, then the sections, and leaves after the last of both.
void SectionTopicsScreen::goForward()
{
    if (!isShown())
        return;
    const int pages = pageCount(int(m_section.topics.size()), m_pageSize);
    if (m_page < pages - 1)
        showPage(m_page + 1);
    else if (m_sectionIndex < m_sectionCount - 1)
        goToSection(m_sectionIndex + 1);
    else
        leave();
}

void SectionTopicsScreen::goToSection(int index)
{
    if (!isShown() || !m_controller || index < 0 || index >= m_sectionCount)
        return;
    const QString id = m_controller->inspection().tmpl.sections.at(index).id;
    // No topic id is passed, so the new page opens on its first page, also when the user came
    // backward.
    app().navigator().replace(new SectionTopicsScreen(app(), m_controller, id));
}

// The list is made on the first switch and kept, so later switches only change the stack's index
// and the button.
void SectionTopicsScreen::toggleCompact()
{
    m_compact = !m_compact;
    if (m_compact && m_compactList == nullptr) {
        m_compactList = new QListView(m_views);
        m_compactList->setObjectName(QStringLiteral("compactList"));
        m_compactModel = new TopicRowModel(m_compactList);
        m_compactList->setModel(m_compactModel);
        m_compactList->setItemDelegate(new TopicRowDelegate(m_compactList));
        m_compactList->setFrameShape(QFrame::NoFrame);
        m_compactList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_compactList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_compactList->setMouseTracking(true);
        m_compactList->setResizeMode(QListView::Adjust);
        // Lays the rows out in batches between events instead of all in one go, which matters in a
        // long section.
        m_compactList->setLayoutMode(QListView::Batched);
        m_compactList->setAccessibleName(QStringLiteral("Topics of the section"));
        connect(m_compactList, &QListView::activated, this,
                [this](const QModelIndex &index) { openTopic(m_compactModel->row(index.row()).topicId); });
        connect(m_compactList, &QListView::clicked, this,
                [this](const QModelIndex &index) { openTopic(m_compactModel->row(index.row()).topicId); });
        m_views->addWidget(new ContentWidth(m_compactList, m_views));
    }
    // Filled at each switch, because rebuild leaves the list alone while the cards are on view.
    if (m_compact)
        refreshCompactList();
    m_views->setCurrentIndex(m_compact ? 1 : 0);
    // The button shows the view it leads to, not the one on screen.
    m_viewToggle->setIcon(makeIcon(m_compact ? Icon::viewAgenda : Icon::list, Qt::white));
    const QString tip = m_compact ? QStringLiteral("Show full topics") : QStringLiteral("Show compact list");
    m_viewToggle->setToolTip(tip);
    m_viewToggle->setAccessibleName(tip);
}

void SectionTopicsScreen::openJumpMenu()
{
    if (!m_controller)
        return;
    QList<MenuEntry> entries;
    const QList<SectionDef> &sections = m_controller->inspection().tmpl.sections;
    for (int i = 0; i < sections.size(); ++i) {
        const SectionDef &section = sections.at(i);
        // The action keeps the section's index, and goToSection checks its range again when the
        // entry is chosen.
        entries.append({QStringLiteral("%1. %2").arg(section.number).arg(section.title), section.id,
                        [this, i] { goToSection(i); }});
    }
    popupMenu(this, m_jump, entries);
}

// Cards and compact rows both end up here, so a topic opens the same way from either view.
void SectionTopicsScreen::openTopic(const QString &topicId)
{
    TopicScreen::open(*this, m_controller, m_section.id, topicId);
}

void SectionTopicsScreen::openFinding(const Finding &finding, bool isNew)
{
    FindingEditScreen::open(*this, m_controller, finding, isNew);
}

void SectionTopicsScreen::openJob(const Job &job, bool isNew)
{
    JobEditScreen::open(*this, m_controller, job, isNew);
}

// The exchange empties m_openOnTopic, so only the first showing scrolls; coming back to the page
// later leaves its scroll position alone.
void SectionTopicsScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_openOnTopic.isEmpty())
        return;
    // After the first frame: the cards have their places by then.
    const QString topicId = std::exchange(m_openOnTopic, QString());
    // With this as its context, the timer's call is dropped if the page is deleted first.
    QTimer::singleShot(0, this, [this, topicId] { scrollTo(topicId); });
}

// Brings the card's top to a tenth of the view's height below the view's top. For a card at 2000
// in a view 800 high the target is 1920, kept within the bar's range. A topic without a card
// changes nothing.
void SectionTopicsScreen::scrollTo(const QString &topicId)
{
    TopicCard *card = m_cards.value(topicId);
    if (card == nullptr)
        return;
    // Runs a pending layout now, so that mapTo reads the card's current place.
    m_list->widget()->layout()->activate();
    QScrollBar *bar = m_list->verticalScrollBar();
    const int cardTop = card->mapTo(m_list->widget(), QPoint()).y();
    const int target
        = std::clamp(cardTop - m_list->viewport()->height() / 10, bar->minimum(), bar->maximum());
    // Each step of the animation changes the bar's value, so it can set off makeMoreWhenNearEnd
    // just as scrolling by hand does. The animation deletes itself at its end.
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(350);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Gives the position in cards(), not the topic's index in the section. Focus on a field inside a
// card counts as focus on that card; -1 means the focus is elsewhere.
int SectionTopicsScreen::focusedCard() const
{
    const QWidget *focus = QApplication::focusWidget();
    const QList<TopicCard *> ordered = cards();
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (focus != nullptr && (ordered.at(i) == focus || ordered.at(i)->isAncestorOf(focus)))
            return int(i);
    }
    return -1;
}

void SectionTopicsScreen::stepCard(int step)
{
    if (m_compact)
        return;
    QList<TopicCard *> ordered = cards();
    if (ordered.isEmpty())
        return;
    const int current = focusedCard();
    // With no card focused, Page Down begins at the first card and Page Up at the last one made.
    // From card 99 of 100 made, Page Down aims at 100, which makes the next batch if the page has
    // more; otherwise the range check below stops it.
    const int target = current < 0 ? (step > 0 ? 0 : int(ordered.size()) - 1) : current + step;
    // Past the last card made: the next batch, when the page has more.
    if (target >= ordered.size() && makeMoreCards())
        ordered = cards();
    if (target < 0 || target >= ordered.size())
        return;
    TopicCard *card = ordered.at(target);
    card->setFocus(Qt::OtherFocusReason);
    scrollTo(card->topicId());
}

void SectionTopicsScreen::forwardFromLastCard()
{
    // The last card made is not the page's last while batches are outstanding, so nothing happens
    // then. On a page without topics both sides of the last comparison are -1, so the keys still
    // lead on.
    if (m_compact || m_madeEnd < pageEnd() || focusedCard() != int(cards().size()) - 1)
        return;
    if (m_forward->isVisible() && m_forward->isEnabled())
        m_forward->click();
}
