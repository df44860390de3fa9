/*
 * Searches the labels and codes of all topics in the inspection's template while the user types.
 * Each edit of the field goes through search(), which keeps the query, to showRows(), which
 * computes the matches, adds their status and picks either the hint or the list. showEvent() runs
 * showRows() again with the kept query, so the marks are current after a return from a topic. A
 * picked row is opened by its section and topic ids.
 */
#include "ui/screens/inspection/topic_search_screen.h"

#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/controls/row_list_view.h"
#include "ui/controls/text_label.h"
#include "ui/controls/topic_row_delegate.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/topic_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Section 3 "Roof" with topic code "R2" gives "R2  -  3. Roof", and without a code just "3. Roof".
// Both values go into one arg() call, so a "%1" inside a title is not taken for a placeholder.
QString subtitleOf(const SectionDef &section, const TopicDef &topic)
{
    const QString place = QStringLiteral("%1. %2").arg(QString::number(section.number), section.title);
    return topic.code.isEmpty() ? place : topic.code + QStringLiteral("  -  ") + place;
}

} // namespace

TopicSearchScreen::TopicSearchScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
{
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(QStringLiteral("Search all sections..."));
    m_field->setAccessibleName(QStringLiteral("Search all sections"));
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 178));
    colours.setColor(QPalette::Text, Qt::white);
    m_field->setPalette(colours);
    m_field->setFrame(false);
    appBar()->setTitleWidget(m_field);
    m_clear = appBar()->addAction(Icon::close, QStringLiteral("Clear"));
    m_clear->setVisible(false);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        // Clearing emits textChanged, so search() runs with an empty query, brings back the
        // opening hint and hides this button.
        m_field->clear();
        m_field->setFocus();
    });
    connect(m_field, &QLineEdit::textChanged, this, &TopicSearchScreen::search);

    m_views = new QStackedWidget;
    m_hint = textLabel(QString(), 14, 400, palette::secondaryText);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(32, 32, 32, 32);
    // The order of the two addWidget() calls matters: the hint is page 0 and the list page 1, and
    // showRows() and hintText() rely on these numbers.
    m_views->addWidget(m_hint);
    m_list = new RowListView(QStringLiteral("Matching topics"));
    m_list->setObjectName(QStringLiteral("searchResults"));
    m_model = new TopicRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TopicRowDelegate(TopicRowDelegate::Look::detailed, m_list));
    // The activated signal covers the keyboard, and clicked a single mouse click.
    connect(m_list, &QListView::activated, this, &TopicSearchScreen::openTopic);
    connect(m_list, &QListView::clicked, this, &TopicSearchScreen::openTopic);
    m_views->addWidget(new ContentWidth(m_list, m_views));
    setBody(m_views);
    // Focus given to the page lands in the field, so typing can start at once.
    setFocusProxy(m_field);
    // Sets the first hint; the field, the model and both views must exist by now.
    search(QString());
}

QList<TopicRow> TopicSearchScreen::results(const Template &tmpl, const QString &query)
{
    // The search runs on the texts as written, not on lower-case copies: a character whose
    // lower case is longer or shorter would move every position after it.
    const QString q = query.trimmed();
    QList<TopicRow> rows;
    if (q.isEmpty())
        return rows;
    for (const SectionDef &section : tmpl.sections) {
        for (const TopicDef &topic : section.topics) {
            const qsizetype inLabel = topic.label.indexOf(q, 0, Qt::CaseInsensitive);
            // A topic is left out only when both its label and its code miss the query.
            if (inLabel < 0 && !topic.code.contains(q, Qt::CaseInsensitive))
                continue;
            TopicRow row;
            row.sectionId = section.id;
            row.topicId = topic.id;
            row.code = topic.code;
            row.label = topic.label;
            row.subtitle = subtitleOf(section, topic);
            // The query " roof " is trimmed to "roof"; in "Flat roof" it is found at 5, so the
            // highlight starts at 5 and is 4 long.
            if (inLabel >= 0) {
                row.highlightStart = int(inLabel);
                row.highlightLength = int(q.size());
            }
            rows.append(row);
        }
    }
    return rows;
}

QString TopicSearchScreen::hintText() const
{
    return m_views->currentIndex() == 0 ? m_hint->text() : QString();
}

void TopicSearchScreen::search(const QString &query)
{
    m_query = query;
    // Tests the untrimmed text: a query of spaces matches nothing, yet there is still something to
    // clear.
    m_clear->setVisible(!query.isEmpty());
    showRows();
}

void TopicSearchScreen::showRows()
{
    if (!m_controller)
        return;
    const Inspection &inspection = m_controller->inspection();
    QList<TopicRow> rows = results(inspection.tmpl, m_query);
    // results() sees only the template, so the status has to be filled in here from the
    // inspection.
    for (TopicRow &row : rows)
        row.status = inspection.statusOf(row.topicId);
    m_model->setRows(rows);
    // When there are matches the hint keeps its old text, which does no harm as its page is not
    // shown.
    if (m_query.trimmed().isEmpty())
        m_hint->setText(QStringLiteral("Type to search every topic in every section."));
    else if (rows.isEmpty())
        m_hint->setText(QStringLiteral("No topics match \"%1\".").arg(m_query));
    m_views->setCurrentIndex(rows.isEmpty() ? 0 : 1);
}

void TopicSearchScreen::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Back from a topic answered from here: the marks follow, the rows and scroll stay.
    showRows();
}

void TopicSearchScreen::openTopic(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const TopicRow &row = m_model->row(index.row());
    TopicScreen::open(*this, m_controller, row.sectionId, row.topicId);
}
