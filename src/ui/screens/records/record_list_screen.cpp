#include "ui/screens/records/record_list_screen.h"

#include "state/inspection_controller.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/record_row_delegate.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/row_list_view.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/content_width.h"
#include "ui/kit/theme.h"
#include "ui/screens/records/record_text.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr RecordListScreen::Show allShows[]
    = {RecordListScreen::Show::all, RecordListScreen::Show::open, RecordListScreen::Show::done};

bool passes(bool done, RecordListScreen::Show show)
{
    switch (show) {
    case RecordListScreen::Show::all:
        return true;
    case RecordListScreen::Show::open:
        return !done;
    case RecordListScreen::Show::done:
        return done;
    }
    return true;
}

} // namespace

RecordListScreen::RecordListScreen(HullmarkApp &app, InspectionController *controller, const QString &title,
                                   const QStringList &labels, const EmptyTexts &empty, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_labels(labels)
{
    appBar()->setTitle(title);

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
    for (Show show : allShows) {
        auto *chip = new QPushButton(m_labels.value(int(show)));
        setRole(chip, role::filterChip);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, show] { setShown(show); });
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
    m_list = new RowListView(title);
    m_list->setObjectName(QStringLiteral("recordList"));
    m_model = new RecordRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecordRowDelegate(m_list));
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    m_views->addWidget(new ContentWidth(m_list, m_views));
    m_views->addWidget(new EmptyPanel(empty.icon, empty.title, empty.text));
    column->addWidget(m_views, 1);
    setBody(body);

    rebuildOn(controller, &InspectionController::changed);
}

void RecordListScreen::setShown(Show show)
{
    if (m_show == show)
        return;
    m_show = show;
    rebuild();
}

bool RecordListScreen::showsEmptyPanel() const
{
    return m_views->currentIndex() == 1;
}

void RecordListScreen::rebuild()
{
    if (!m_controller)
        return;
    const QList<Entry> records = entries();
    QList<RecordRow> rows;
    int counts[3] = {0, 0, 0};
    for (qsizetype i = 0; i < records.size(); ++i) {
        for (Show show : allShows) {
            if (passes(records.at(i).done, show))
                ++counts[int(show)];
        }
        if (passes(records.at(i).done, m_show))
            rows.append(rowAt(i));
    }
    for (Show show : allShows) {
        QPushButton *chip = m_chips.at(int(show));
        const QString text = QStringLiteral("%1  %2").arg(m_labels.value(int(show))).arg(counts[int(show)]);
        if (chip->text() != text) {
            chip->setText(text);
            chip->setAccessibleName(text);
        }
        setStyleFlag(chip, "selected", show == m_show);
    }
    m_model->setRows(rows);
    m_views->setCurrentIndex(rows.isEmpty() ? 1 : 0);
    // Nothing is added to a locked inspection; its records open read-only.
    if (QPushButton *add = floatingButton())
        add->setVisible(!m_controller->locked());
}

void RecordListScreen::openRow(int row)
{
    if (!isShown() || !m_controller || row < 0 || row >= m_model->rowCount())
        return;
    open(m_model->row(row).id);
}

void RecordListScreen::addDueLine(RecordRow &row, const RecordText &text)
{
    if (!text.due.isEmpty())
        row.lines.append(
            {text.due, text.overdue ? palette::requiredRed : palette::secondaryText, text.overdue});
}

InspectionController *RecordListScreen::controller() const
{
    return m_controller;
}
