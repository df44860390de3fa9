/*
 * Shows an inspection at a glance: a header card with vessel, dates and progress, a tile for each
 * section, and buttons that lead to the topics. The constructor sets up the app bar and calls
 * rebuild, which builds the column on its first run and afterwards updates the texts and marks in
 * place. The header card is the exception: it is replaced when the vessel, the dates or the lock
 * differ from what it was built with. Clicks end in small methods that check the state again
 * before they push a page.
 */
#include "ui/screens/inspection/sections_screen.h"

#include "ui/screens/inspection/inspection_shell.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "core/progress.h"
#include "state/inspection_controller.h"
#include "ui/controls/card.h"
#include "ui/controls/progress_bar.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/status_legend.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/edit_details_screen.h"
#include "ui/screens/inspection/inspection_shell.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/inspection/unanswered_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A label above its value: the label small and grey, the value larger and semi-bold.
QWidget *meta(const QString &label, const QString &value)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(textLabel(label, 11, 400, palette::groupLabel));
    QLabel *text = textLabel(value, 14.5, 600, palette::bodyText);
    text->setWordWrap(true);
    column->addWidget(text);
    return box;
}

// The section's number in a pale circle.
QLabel *numberCircle(const QString &number)
{
    QLabel *circle = textLabel(number, 13, 700, palette::brandNavy);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(30, 30);
    // The radius of 15 is half the fixed size of 30, which makes the square a circle; the two must
    // change together.
    circle->setStyleSheet(QStringLiteral("QLabel { color: %1; background: #EDF1F6; border-radius: 15px; }")
                              .arg(palette::brandNavy.name()));
    return circle;
}

} // namespace

SectionsScreen::SectionsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_list(new ScrollColumn(8, 24))
{
    // A copy found in the data folder shows its overview only: every way into its answers
    // and details leads to editing.
    if (controller->readOnly()) {
        appBar()->setTitle(controller->inspection().tmpl.name,
                           QStringLiteral("Copy found in the data folder"));
    } else {
        appBar()->setTitle(controller->inspection().tmpl.name);
        QToolButton *search = appBar()->addAction(Icon::search, QStringLiteral("Search all sections"));
        // This only names the keys in the tooltip; they are not bound here.
        search->setToolTip(withKeys(search->toolTip(), InspectionShell::searchKeys()));
        connect(search, &QToolButton::clicked, this, &SectionsScreen::openSearch);
        // Made only on this path, which is why rebuild tests the pointer before using it.
        m_editAction = appBar()->addAction(Icon::event, QStringLiteral("Edit inspection details / dates"));
        connect(m_editAction, &QToolButton::clicked, this, &SectionsScreen::editDetails);
    }
    setBody(m_list);
    rebuildOn(controller, &InspectionController::changed);
    // Builds the column straight away, without waiting for a first change.
    rebuild();
}

// One topic with an issue decides the mark, whatever the counts. Otherwise, of 5 topics, 5
// answered give answered, 2 give skipped and 0 give notAnswered. The early return for a section
// without topics is needed, since 0 answered of 0 would otherwise count as answered.
TopicStatus SectionsScreen::sectionMark(const Inspection &inspection, const SectionDef &section)
{
    if (section.topics.isEmpty())
        return TopicStatus::notAnswered;
    for (const TopicDef &topic : section.topics) {
        if (inspection.statusOf(topic.id) == TopicStatus::issue)
            return TopicStatus::issue;
    }
    const int answered = inspection.answeredCountIn(section);
    if (answered == section.topics.size())
        return TopicStatus::answered;
    return answered > 0 ? TopicStatus::skipped : TopicStatus::notAnswered;
}

void SectionsScreen::rebuild()
{
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    // A null m_column marks the first run. newColumn fills it, so this branch runs once and later
    // calls only update.
    if (m_column == nullptr) {
        QWidget *column = ScrollColumn::newColumn(&m_column);
        m_list->setColumn(column);
        // headerCard also stores the vessel, dates and lock it shows, so the comparison further
        // down finds no difference on this first run.
        m_header = headerCard(inspection);
        m_column->addWidget(m_header);
        for (const SectionDef &section : inspection.tmpl.sections)
            m_column->addWidget(sectionTile(section));

        auto *buttons = new QWidget(column);
        auto *buttonColumn = new QVBoxLayout(buttons);
        buttonColumn->setContentsMargins(12, 12, 12, 4);
        buttonColumn->setSpacing(10);
        const bool readOnly = m_controller->readOnly();
        // A template without sections has nothing to continue into.
        if (!inspection.tmpl.sections.isEmpty() && !readOnly) {
            m_continue = new QPushButton(buttons);
            setRole(m_continue, role::filled);
            m_continue->setObjectName(QStringLiteral("continueInspection"));
            m_continue->setCursor(Qt::PointingHandCursor);
            m_continue->setMinimumHeight(44);
            connect(m_continue, &QPushButton::clicked, this, &SectionsScreen::continueInspection);
            buttonColumn->addWidget(m_continue);
        }
        m_unanswered = new QPushButton(makeIcon(Icon::checklist, palette::brandNavy), QString(), buttons);
        // Made but hidden for a read-only copy, so the text can be set below without testing the
        // pointer.
        m_unanswered->setVisible(!readOnly);
        setRole(m_unanswered, role::outlined);
        m_unanswered->setObjectName(QStringLiteral("unansweredTopics"));
        m_unanswered->setIconSize(QSize(20, 20));
        m_unanswered->setCursor(Qt::PointingHandCursor);
        connect(m_unanswered, &QPushButton::clicked, this, &SectionsScreen::openUnanswered);
        buttonColumn->addWidget(m_unanswered);
        m_column->addWidget(buttons);
        m_column->addWidget(Card::inList(new StatusLegend));
    }

    // The header's texts change with the details, its pencil with the lock; the rest follows
    // the answers.
    const QString vessel = inspection.headerValue(HeaderValue::vessel);
    const QString dates = formatDateRange(inspection.headerValue(HeaderValue::date));
    if (m_editAction != nullptr)
        m_editAction->setVisible(!m_controller->locked());
    // Compared with the values headerCard stored. A change of answers alone keeps the card and
    // only refreshes its counts.
    if (vessel != m_headerVessel || dates != m_headerDates || m_controller->locked() != m_headerLocked) {
        QWidget *header = headerCard(inspection);
        // replaceWidget returns the old layout item, which the caller owns and deletes. The old
        // card itself is not deleted by this; it is hidden and left to the event loop, since the
        // change may have come while one of its own events was running.
        delete m_column->replaceWidget(m_header, header);
        m_header->hide();
        m_header->deleteLater();
        m_header = header;
        header->show();
    }
    // The labels and the bar written here belong to the card now in place, because headerCard
    // points the members at its new parts.
    refreshHeader(inspection);
    for (const SectionDef &section : inspection.tmpl.sections) {
        // Tiles are made on the first run only, so a section without one is passed over.
        const auto tile = m_tiles.constFind(section.id);
        if (tile == m_tiles.constEnd())
            continue;
        // Three answered of twelve topics read "3 / 12".
        tile->count->setText(
            QStringLiteral("%1 / %2").arg(inspection.answeredCountIn(section)).arg(section.topics.size()));
        const TopicStatus mark = sectionMark(inspection, section);
        tile->mark->setStatus(mark);
        // On a section the skipped mark means some of its topics are answered.
        const QString markName
            = mark == TopicStatus::skipped ? QStringLiteral("Partly answered") : StatusDot::statusName(mark);
        tile->mark->setAccessibleName(markName);
        tile->mark->setAccessibleDescription(markName);
    }
    const int unanswered = int(inspection.unansweredTopics().size());
    // Follows the same split as continueInspection: with topics left, the button leads to the
    // first of them; with none left, it opens the first section for review.
    if (m_continue != nullptr)
        m_continue->setText(unanswered > 0 ? QStringLiteral("Continue Inspection")
                                           : QStringLiteral("Review Inspection"));
    m_unanswered->setText(QStringLiteral("Unanswered topics (%1)").arg(unanswered));
}

// Needs headerCard to have run, as that creates the labels and the bar used here.
void SectionsScreen::refreshHeader(const Inspection &inspection)
{
    const Progress progress = Progress::of(inspection);
    m_answered->setText(ProgressBar::answeredText(progress));
    m_percent->setText(QStringLiteral("%1%").arg(progress.percent()));
    m_bar->setProgress(progress);
}

// Builds a new card on each call and turns m_answered, m_percent and m_bar to its parts, so the
// caller must put the result in the column in place of the old one. What it returns, and what
// m_header holds, is the result of Card::inList rather than the bare card.
QWidget *SectionsScreen::headerCard(const Inspection &inspection)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("headerCard"));
    // Read once and stored, so that the clickable state, the accessible name and the pencil agree
    // with each other and with the later comparison in rebuild.
    m_headerLocked = m_controller->locked();
    card->setClickable(!m_headerLocked);
    card->setAccessibleName(m_headerLocked ? QStringLiteral("Inspection details")
                                           : QStringLiteral("Edit inspection details"));
    card->content()->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    m_headerVessel = inspection.headerValue(HeaderValue::vessel);
    m_headerDates = formatDateRange(inspection.headerValue(HeaderValue::date));
    if (!m_headerVessel.isEmpty())
        top->addWidget(meta(QStringLiteral("Vessel"), m_headerVessel), 1);
    if (!m_headerDates.isEmpty())
        top->addWidget(meta(QStringLiteral("Date"), m_headerDates), 1);
    // With neither text present this stretch takes the free width and keeps the pencil at the
    // right edge; otherwise the vessel and date boxes take it.
    if (m_headerVessel.isEmpty() && m_headerDates.isEmpty())
        top->addStretch(1);
    if (!m_headerLocked)
        top->addWidget(iconLabel(Icon::edit, 16, palette::mutedGrey), 0, Qt::AlignTop);
    card->content()->addLayout(top);

    auto *counts = new QHBoxLayout;
    m_answered = textLabel(QString(), 13, 600, palette::bodyText);
    m_answered->setObjectName(QStringLiteral("answeredCount"));
    counts->addWidget(m_answered);
    counts->addStretch(1);
    m_percent = textLabel(QString(), 13, 400, palette::secondaryText);
    m_percent->setObjectName(QStringLiteral("answeredPercent"));
    counts->addWidget(m_percent);
    card->content()->addLayout(counts);

    m_bar = new ProgressBar;
    m_bar->setObjectName(QStringLiteral("answeredBar"));
    m_bar->setFixedHeight(7);
    // The radius of 3 is just under half the fixed height of 7, which rounds the ends of the bar.
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                             .arg(palette::progressTrack.name(), palette::answeredGreen.name()));
    card->content()->addWidget(m_bar);
    // Fills the labels made empty above, so the card is complete before it is shown.
    refreshHeader(inspection);
    // Connected for a locked inspection too; there the card is not clickable, and editDetails
    // tests the lock itself.
    connect(card, &Card::clicked, this, &SectionsScreen::editDetails);
    return Card::inList(card);
}

// Count and mark begin with neutral values and are stored in m_tiles under the section's id.
// rebuild fills them in the same run that makes the tile, and finds them there again after each
// change.
QWidget *SectionsScreen::sectionTile(const SectionDef &section)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("sectionTile"));
    card->setClickable(!m_controller->readOnly());
    card->setAccessibleName(section.title);
    card->content()->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(numberCircle(QString::number(section.number)), 0, Qt::AlignVCenter);
    QLabel *title = textLabel(section.title, 14.5, 500, palette::bodyText);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    QLabel *count = textLabel(QString(), 13, 400, palette::secondaryText);
    count->setObjectName(QStringLiteral("sectionCount"));
    row->addWidget(count, 0, Qt::AlignVCenter);
    auto *mark = new StatusDot(TopicStatus::notAnswered, 20);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    m_tiles.insert(section.id, Tile {count, mark});
    // section refers into the inspection's template, so the click handler keeps a copy of the id
    // instead of the reference.
    const QString id = section.id;
    connect(card, &Card::clicked, this, [this, id] { openSection(id); });
    // Rows sit closer together than other cards: 3 above and below.
    return Card::inList(card, 3);
}

// Tiles and the continue button both come through here, so the read-only test holds for either.
// With a topic id the section opens on that topic.
void SectionsScreen::openSection(const QString &sectionId, const QString &topicId)
{
    if (!isShown() || !m_controller || m_controller->readOnly())
        return;
    app().navigator().push(new SectionTopicsScreen(app(), m_controller, sectionId, topicId));
}

void SectionsScreen::continueInspection()
{
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    const auto unanswered = inspection.unansweredTopics();
    // Each entry pairs a section with one of its unanswered topics, and the first entry decides
    // where to go on. With everything answered the first section opens from its start; a template
    // without sections opens nothing.
    if (!unanswered.isEmpty())
        openSection(unanswered.first().first.id, unanswered.first().second.id);
    else if (!inspection.tmpl.sections.isEmpty())
        openSection(inspection.tmpl.sections.first().id);
}

void SectionsScreen::editDetails()
{
    // Tests locked() where openSection tests readOnly(): a lock closes the details but does not by
    // itself keep the sections from opening.
    if (isShown() && m_controller && !m_controller->locked())
        app().navigator().push(new EditDetailsScreen(app(), m_controller));
}

void SectionsScreen::openSearch()
{
    if (isShown() && !m_controller->readOnly())
        app().navigator().push(new TopicSearchScreen(app(), m_controller));
}

// The button for this is hidden in a read-only copy, and the test here keeps to the same rule.
void SectionsScreen::openUnanswered()
{
    if (isShown() && !m_controller->readOnly())
        app().navigator().push(new UnansweredScreen(app(), m_controller));
}
