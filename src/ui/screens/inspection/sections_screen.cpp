#include "ui/screens/inspection/sections_screen.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/app_bar.h"
#include "ui/controls/card.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/status_dot.h"
#include "ui/controls/status_legend.h"
#include "ui/controls/text_label.h"
#include "ui/hullmark_app.h"
#include "ui/navigator.h"
#include "ui/screens/inspection/edit_details_screen.h"
#include "ui/screens/inspection/section_topics_screen.h"
#include "ui/screens/inspection/topic_search_screen.h"
#include "ui/screens/inspection/unanswered_screen.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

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
    appBar()->setTitle(controller->inspection().tmpl.name);
    QToolButton *search = appBar()->addAction(Icon::search, QStringLiteral("Search all sections"));
    connect(search, &QToolButton::clicked, this, &SectionsScreen::openSearch);
    QToolButton *edit = appBar()->addAction(Icon::event, QStringLiteral("Edit inspection details / dates"));
    connect(edit, &QToolButton::clicked, this, &SectionsScreen::editDetails);
    setBody(m_list);
    rebuildOn(controller);
    rebuild();
}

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

int SectionsScreen::percent(int answered, int total)
{
    if (total <= 0)
        return 0;
    return int(std::lround(100.0 * answered / total));
}

void SectionsScreen::rebuild()
{
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->addWidget(headerCard(inspection));
    for (const SectionDef &section : inspection.tmpl.sections)
        layout->addWidget(sectionTile(inspection, section));

    const int unanswered = int(inspection.unansweredTopics().size());
    auto *buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(buttons);
    buttonColumn->setContentsMargins(12, 12, 12, 4);
    buttonColumn->setSpacing(10);
    // A template without sections has nothing to continue into.
    if (!inspection.tmpl.sections.isEmpty()) {
        auto *next = new QPushButton(unanswered > 0 ? QStringLiteral("Continue Inspection")
                                                    : QStringLiteral("Review Inspection"));
        setRole(next, role::filled);
        next->setObjectName(QStringLiteral("continueInspection"));
        next->setCursor(Qt::PointingHandCursor);
        next->setMinimumHeight(44);
        connect(next, &QPushButton::clicked, this, &SectionsScreen::continueInspection);
        buttonColumn->addWidget(next);
    }
    auto *open = new QPushButton(makeIcon(Icon::checklist, palette::brandNavy),
                                 QStringLiteral("Unanswered topics (%1)").arg(unanswered));
    setRole(open, role::outlined);
    open->setObjectName(QStringLiteral("unansweredTopics"));
    open->setIconSize(QSize(20, 20));
    open->setCursor(Qt::PointingHandCursor);
    connect(open, &QPushButton::clicked, this, &SectionsScreen::openUnanswered);
    buttonColumn->addWidget(open);
    layout->addWidget(buttons);
    layout->addWidget(Card::inList(new StatusLegend));
    m_list->setColumn(column);
}

QWidget *SectionsScreen::headerCard(const Inspection &inspection)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("headerCard"));
    card->setClickable(true);
    card->setAccessibleName(QStringLiteral("Edit inspection details"));
    card->content()->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    const QString vessel = inspection.initialValueByLabel(QStringLiteral("Vessel"));
    const QString dates = formatDateRange(inspection.initialValueByLabel(QStringLiteral("Date")));
    if (!vessel.isEmpty())
        top->addWidget(meta(QStringLiteral("Vessel"), vessel), 1);
    if (!dates.isEmpty())
        top->addWidget(meta(QStringLiteral("Date"), dates), 1);
    if (vessel.isEmpty() && dates.isEmpty())
        top->addStretch(1);
    top->addWidget(iconLabel(Icon::edit, 16, palette::mutedGrey), 0, Qt::AlignTop);
    card->content()->addLayout(top);

    const int answered = inspection.totalAnswered();
    const int total = inspection.tmpl.topicCount();
    auto *counts = new QHBoxLayout;
    QLabel *count
        = textLabel(QStringLiteral("%1 of %2 answered").arg(answered).arg(total), 13, 600, palette::bodyText);
    count->setObjectName(QStringLiteral("answeredCount"));
    counts->addWidget(count);
    counts->addStretch(1);
    QLabel *share
        = textLabel(QStringLiteral("%1%").arg(percent(answered, total)), 13, 400, palette::secondaryText);
    share->setObjectName(QStringLiteral("answeredPercent"));
    counts->addWidget(share);
    card->content()->addLayout(counts);

    auto *bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("answeredBar"));
    bar->setTextVisible(false);
    bar->setRange(0, 1000);
    bar->setValue(total > 0 ? int(1000LL * answered / total) : 0);
    bar->setFixedHeight(7);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                                      "QProgressBar::chunk { background: %2; border-radius: 3px; }")
                           .arg(palette::progressTrack.name(), palette::answeredGreen.name()));
    card->content()->addWidget(bar);
    connect(card, &Card::clicked, this, &SectionsScreen::editDetails);
    return Card::inList(card);
}

QWidget *SectionsScreen::sectionTile(const Inspection &inspection, const SectionDef &section)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("sectionTile"));
    card->setClickable(true);
    card->setAccessibleName(section.title);
    card->content()->setContentsMargins(14, 10, 14, 10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(numberCircle(QString::number(section.number)), 0, Qt::AlignVCenter);
    QLabel *title = textLabel(section.title, 14.5, 500, palette::bodyText);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    QLabel *count = textLabel(
        QStringLiteral("%1 / %2").arg(inspection.answeredCountIn(section)).arg(section.topics.size()), 13,
        400, palette::secondaryText);
    count->setObjectName(QStringLiteral("sectionCount"));
    row->addWidget(count, 0, Qt::AlignVCenter);
    row->addWidget(new StatusDot(sectionMark(inspection, section), 20), 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    const QString id = section.id;
    connect(card, &Card::clicked, this, [this, id] { openSection(id); });
    // Rows sit closer together than other cards: 3 above and below.
    return Card::inList(card, 3);
}

void SectionsScreen::openSection(const QString &sectionId, const QString &topicId)
{
    if (!isShown() || !m_controller)
        return;
    app().navigator().push(new SectionTopicsScreen(app(), m_controller, sectionId, topicId));
}

void SectionsScreen::continueInspection()
{
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    const auto unanswered = inspection.unansweredTopics();
    if (!unanswered.isEmpty())
        openSection(unanswered.first().first.id, unanswered.first().second.id);
    else if (!inspection.tmpl.sections.isEmpty())
        openSection(inspection.tmpl.sections.first().id);
}

void SectionsScreen::editDetails()
{
    if (isShown() && m_controller)
        app().navigator().push(new EditDetailsScreen(app(), m_controller));
}

void SectionsScreen::openSearch()
{
    if (isShown())
        app().navigator().push(new TopicSearchScreen(app(), m_controller));
}

void SectionsScreen::openUnanswered()
{
    if (isShown())
        app().navigator().push(new UnansweredScreen(app(), m_controller));
}
