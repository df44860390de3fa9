/*
 * Lists the topics the inspection reports as unanswered, or shows a closing panel when there are
 * none. rebuild() makes the rows anew with rowsOf(), hands them to the model and picks the view;
 * it runs once from the constructor and is tied to the controller's changed signal for later
 * updates. A picked row opens its topic's page by the ids stored in the row.
 */
#include "ui/screens/inspection/unanswered_screen.h"

#include "state/inspection_controller.h"
#include "ui/controls/row_list_view.h"
#include "ui/controls/text_label.h"
#include "ui/controls/topic_row_delegate.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/topic_screen.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The stretches above and below keep the block centred vertically. The panel is made without a
// parent; the stacked widget it is added to takes ownership.
QWidget *allDone()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(iconLabel(Icon::checkCircleOutline, 56, palette::answeredGreen), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel *title = textLabel(QStringLiteral("Every topic has been answered."), 15, 600, palette::bodyText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(4);
    QLabel *text = textLabel(QStringLiteral("You can review the inspection and export it."), 13, 400,
                             palette::secondaryText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addStretch(1);
    return panel;
}

} // namespace

UnansweredScreen::UnansweredScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
{
    appBar()->setTitle(QStringLiteral("Unanswered topics"));
    m_views = new QStackedWidget;
    m_list = new RowListView(QStringLiteral("Unanswered topics"));
    m_list->setObjectName(QStringLiteral("unansweredList"));
    m_model = new TopicRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TopicRowDelegate(TopicRowDelegate::Look::detailed, m_list));
    connect(m_list, &QListView::activated, this, &UnansweredScreen::openTopic);
    connect(m_list, &QListView::clicked, this, &UnansweredScreen::openTopic);
    // The list must be added first: rebuild() and showsAllDone() count on the list being page 0
    // and the panel page 1.
    m_views->addWidget(new ContentWidth(m_list, m_views));
    m_views->addWidget(allDone());
    setBody(m_views);
    rebuildOn(controller, &InspectionController::changed);
    // Fills the page at once, without waiting for a first change. The call comes last because
    // rebuild() uses the model and both views.
    rebuild();
}

QList<TopicRow> UnansweredScreen::rowsOf(const Inspection &inspection)
{
    QList<TopicRow> rows;
    // The rows keep the order in which the inspection returns the topics; nothing is sorted or
    // filtered here.
    for (const auto &[section, topic] : inspection.unansweredTopics()) {
        TopicRow row;
        row.sectionId = section.id;
        row.topicId = topic.id;
        row.code = topic.code;
        row.label = topic.label;
        // The code and its separator stand even when the code is empty: every row reads alike.
        row.subtitle
            = QStringLiteral("%1  -  %2. %3").arg(topic.code, QString::number(section.number), section.title);
        // Lets the row's mark tell a skipped topic from one not yet touched, as both are listed.
        row.status = inspection.statusOf(topic.id);
        rows.append(row);
    }
    return rows;
}

bool UnansweredScreen::showsAllDone() const
{
    return m_views->currentIndex() == 1;
}

void UnansweredScreen::rebuild()
{
    // If the controller is gone, the rows last shown stay as they are.
    if (!m_controller)
        return;
    const QList<TopicRow> rows = rowsOf(m_controller->inspection());
    m_model->setRows(rows);
    // Chosen on every rebuild, so the list also comes back when an answer is removed.
    m_views->setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

void UnansweredScreen::openTopic(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The model holds the same rows in the same order as the list, so the index's row number finds
    // the ids.
    const TopicRow &row = m_model->row(index.row());
    TopicScreen::open(*this, m_controller, row.sectionId, row.topicId);
}
