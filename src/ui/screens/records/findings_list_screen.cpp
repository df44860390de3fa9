#include "ui/screens/records/findings_list_screen.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/app_bar.h"
#include "ui/content_width.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/record_row_delegate.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/text_label.h"
#include "ui/hullmark_app.h"
#include "ui/navigator.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString separator = QStringLiteral("  -  ");

QString filterLabel(FindingsListScreen::Filter filter)
{
    switch (filter) {
    case FindingsListScreen::Filter::all:
        return QStringLiteral("All");
    case FindingsListScreen::Filter::open:
        return QStringLiteral("Open");
    case FindingsListScreen::Filter::closed:
        return QStringLiteral("Closed");
    }
    return {};
}

} // namespace

FindingsListScreen::FindingsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
{
    appBar()->setTitle(QStringLiteral("Findings"));

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("filterStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (Filter filter : {Filter::all, Filter::open, Filter::closed}) {
        auto *chip = new QPushButton(filterLabel(filter));
        setRole(chip, role::filterChip);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    auto *chipBox = new QWidget;
    chipBox->setLayout(chips);
    auto *stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(16, 10, 16, 10);
    stripLayout->addWidget(new ContentWidth(chipBox, strip));
    column->addWidget(strip);
    column->addWidget(divider());

    m_views = new QStackedWidget;
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("findingsList"));
    m_model = new RecordRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecordRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setAccessibleName(QStringLiteral("Findings"));
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex &index) { openFinding(m_model->row(index.row()).id); });
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { openFinding(m_model->row(index.row()).id); });
    m_views->addWidget(new ContentWidth(m_list, m_views));
    m_views->addWidget(
        new EmptyPanel(Icon::warning, QStringLiteral("No findings here yet."),
                       QStringLiteral("Tap \"New Finding\", or raise one from inside a topic.")));
    column->addWidget(m_views, 1);
    setBody(body);

    auto *add = new QPushButton(makeIcon(Icon::add, Qt::white), QStringLiteral("New Finding"));
    setRole(add, role::fab);
    setStyleFlag(add, "issue", true);
    add->setIconSize(QSize(20, 20));
    add->setCursor(Qt::PointingHandCursor);
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this, &FindingsListScreen::newFinding);
    setFloatingButton(add);

    rebuildOn(controller);
    rebuild();
}

bool FindingsListScreen::passes(const Finding &finding, Filter filter)
{
    switch (filter) {
    case Filter::all:
        return true;
    case Filter::open:
        return !finding.closed;
    case Filter::closed:
        return finding.closed;
    }
    return true;
}

RecordRow FindingsListScreen::rowOf(const Finding &finding)
{
    RecordRow row;
    row.id = finding.id;
    row.icon = finding.closed ? Icon::checkCircleOutline : Icon::warning;
    row.iconColour = finding.closed ? palette::answeredGreen : palette::issueOrange;
    row.title = finding.title.isEmpty() ? QStringLiteral("(untitled finding)") : finding.title;
    if (!finding.topicCode.isEmpty() || !finding.category.isEmpty()) {
        QStringList parts;
        for (const QString &part : {finding.topicCode, finding.category, finding.subcategory}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        row.lines.append({parts.join(separator), palette::secondaryText, false});
    }
    if (finding.dueDate) {
        const bool overdue = !finding.closed && isOverdue(finding.dueDate);
        row.lines.append({QStringLiteral("Due: %1").arg(formatDate(finding.dueDate)),
                          overdue ? palette::requiredRed : palette::secondaryText, overdue});
    }
    if (!finding.photoIds.isEmpty()) {
        row.hasTrailing = true;
        row.trailingIcon = Icon::photoLibrary;
        row.trailingText = QStringLiteral(" %1").arg(finding.photoIds.size());
    }
    return row;
}

void FindingsListScreen::setFilter(Filter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    rebuild();
}

bool FindingsListScreen::showsEmptyPanel() const
{
    return m_views->currentIndex() == 1;
}

void FindingsListScreen::rebuild()
{
    if (!m_controller)
        return;
    const QList<Finding> &findings = m_controller->inspection().findings;
    QList<RecordRow> rows;
    int counts[3] = {0, 0, 0};
    for (const Finding &finding : findings) {
        for (Filter filter : {Filter::all, Filter::open, Filter::closed}) {
            if (passes(finding, filter))
                ++counts[int(filter)];
        }
        if (passes(finding, m_filter))
            rows.append(rowOf(finding));
    }
    for (Filter filter : {Filter::all, Filter::open, Filter::closed}) {
        QPushButton *chip = m_chips.at(int(filter));
        const QString text = QStringLiteral("%1  %2").arg(filterLabel(filter)).arg(counts[int(filter)]);
        if (chip->text() != text) {
            chip->setText(text);
            chip->setAccessibleName(text);
        }
        setStyleFlag(chip, "selected", filter == m_filter);
    }
    m_model->setRows(rows);
    m_views->setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

void FindingsListScreen::openFinding(const QString &findingId)
{
    if (!isShown() || !m_controller)
        return;
    for (const Finding &finding : m_controller->inspection().findings) {
        if (finding.id == findingId) {
            app().navigator().push(new FindingEditScreen(app(), m_controller, finding, false));
            return;
        }
    }
}

void FindingsListScreen::newFinding()
{
    if (!isShown() || !m_controller)
        return;
    app().navigator().push(
        new FindingEditScreen(app(), m_controller, m_controller->newStandaloneFinding(), true));
}
