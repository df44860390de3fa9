#include "ui/screens/home/findings_tab.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "state/inspection_entry.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/empty_panel.h"
#include "ui/controls/flow_layout.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/popup_menu.h"
#include "ui/controls/record_row_delegate.h"
#include "ui/controls/record_row_model.h"
#include "ui/controls/row_list_view.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/kit/content_width.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigator.h"
#include "ui/kit/platform.h"
#include "ui/kit/theme.h"
#include "ui/screens/home/register_chart.h"
#include "ui/screens/records/finding_edit_screen.h"
#include "ui/screens/records/job_edit_screen.h"
#include "ui/screens/records/record_text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr RegisterShow allShows[]
    = {RegisterShow::all, RegisterShow::open, RegisterShow::overdue, RegisterShow::done};

const QString allVessels = QStringLiteral("All vessels");
const QString allCategories = QStringLiteral("All categories");

QString chipLabel(RegisterShow show, RegisterItem::Kind kind)
{
    switch (show) {
    case RegisterShow::all:
        return QStringLiteral("All");
    case RegisterShow::open:
        return QStringLiteral("Open");
    case RegisterShow::overdue:
        return QStringLiteral("Overdue");
    case RegisterShow::done:
        return kind == RegisterItem::Kind::job ? QStringLiteral("Completed") : QStringLiteral("Closed");
    }
    return {};
}

// The row's key: its inspection's file and the record's id.
QString rowKey(const RegisterLine &line)
{
    return line.inspectionKey + QLatin1Char('\n') + line.item.id;
}

std::optional<QDate> rangeDay(const std::optional<DateTime> &value)
{
    return dayOf(value);
}

} // namespace

FindingsTab::FindingsTab(HullmarkApp &app, QWidget *parent)
    : Page(app, parent)
    , m_today(QDate::currentDate())
{
    setAppBarVisible(false);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildFilters());

    m_views = new QStackedWidget;
    m_list = new RowListView(QStringLiteral("Findings register"));
    m_list->setObjectName(QStringLiteral("registerList"));
    // A filter lays the rows out again: a small first batch fills the screen, the rest follow
    // between keystrokes.
    m_list->setBatchSize(25);
    m_model = new RecordRowModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new RecordRowDelegate(m_list));
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    m_views->addWidget(new ContentWidth(m_list, m_views));
    auto *empty = new ScrollColumn(8, 24);
    empty->setColumn(new EmptyPanel(Icon::checklist, QStringLiteral("Nothing in the register yet"),
                                    QStringLiteral("The findings raised in inspections are listed here.")),
                     true);
    m_emptyColumn = empty;
    m_views->addWidget(empty);
    m_views->addWidget(new EmptyPanel(Icon::search, QStringLiteral("Nothing matches the filters"),
                                      QStringLiteral("Change or clear the filters to see more.")));
    column->addWidget(m_views, 1);

    m_footer = textLabel(QString(), 12, 400, palette::requiredRed);
    m_footer->setObjectName(QStringLiteral("registerFooter"));
    m_footer->setContentsMargins(16, 6, 16, 6);
    m_footer->setVisible(false);
    column->addWidget(m_footer);
    setBody(body);

    rebuildOn(&state(), &AppState::inspectionsChanged);
    rebuildOn(&state(), &AppState::templatesChanged);
    rebuildOn(&state(), &AppState::unreadableFilesChanged);
    // Made when first shown: a home screen that never shows the register pays nothing for it.
    scheduleRebuild();
}

QWidget *FindingsTab::buildFilters()
{
    auto *strip = new QWidget;
    auto *outer = new QVBoxLayout(strip);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("filterStrip"));
    filters->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(filters);
    outer->addWidget(divider());
    auto *inner = new QWidget;
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    for (RegisterShow show : allShows) {
        auto *chip = new QPushButton(chipLabel(show, m_filter.kind));
        setRole(chip, role::filterChip);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::clicked, this, [this, show] {
            RegisterFilter filter = m_filter;
            filter.show = show;
            setFilter(filter);
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    m_jobsBox = new QWidget;
    auto *jobsRow = new QHBoxLayout(m_jobsBox);
    jobsRow->setContentsMargins(0, 0, 0, 0);
    jobsRow->setSpacing(6);
    jobsRow->addWidget(textLabel(QStringLiteral("Jobs"), 13, 500, palette::labelText));
    m_jobs = new ToggleSwitch;
    m_jobs->setObjectName(QStringLiteral("registerJobs"));
    m_jobs->setAccessibleName(QStringLiteral("Jobs"));
    connect(m_jobs, &ToggleSwitch::toggleRequested, this, [this](bool on) {
        RegisterFilter filter = m_filter;
        filter.kind = on ? RegisterItem::Kind::job : RegisterItem::Kind::finding;
        filter.category.clear(); // jobs have no category
        setFilter(filter);
    });
    jobsRow->addWidget(m_jobs);
    chips->addWidget(m_jobsBox);
    layout->addLayout(chips);

    auto *fieldsBox = new QWidget;
    auto *fields = new FlowLayout(fieldsBox, 8, 8);
    m_vessel = new LookupDropdown(
        QString(), {},
        [this](const QString &value) {
            RegisterFilter filter = m_filter;
            filter.vessel = value == allVessels ? QString() : value;
            setFilter(filter);
        },
        allVessels);
    m_vessel->setObjectName(QStringLiteral("registerVessel"));
    m_vessel->setAccessibleName(QStringLiteral("Vessel"));
    m_vessel->setMinimumWidth(170);
    fields->addWidget(m_vessel);
    m_category = new LookupDropdown(
        QString(), {},
        [this](const QString &value) {
            RegisterFilter filter = m_filter;
            filter.category = value == allCategories ? QString() : value;
            setFilter(filter);
        },
        allCategories);
    m_category->setObjectName(QStringLiteral("registerCategory"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setMinimumWidth(170);
    fields->addWidget(m_category);
    m_dates = new DateRangeField(QString(), [this](const QString &stored) {
        const DateRange range = parseDateRange(stored);
        RegisterFilter filter = m_filter;
        filter.from = rangeDay(range.start);
        filter.to = rangeDay(range.end);
        setFilter(filter);
    });
    m_dates->setObjectName(QStringLiteral("registerDates"));
    m_dates->setAccessibleName(QStringLiteral("Inspection dates"));
    fields->addWidget(m_dates);
    m_search = new LineField;
    m_search->setObjectName(QStringLiteral("registerSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search title, notes and topic"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(220);
    connect(m_search, &LineField::edited, this, [this](const QString &text) {
        RegisterFilter filter = m_filter;
        filter.search = text;
        setFilter(filter);
    });
    fields->addWidget(m_search);

    QStringList sortEntries;
    for (const QString &header : registerHeaders())
        sortEntries.append(QStringLiteral("Sort by %1").arg(header.toLower()));
    m_sortField = new LookupDropdown(sortEntries.value(int(m_sort)), sortEntries,
                                     [this, sortEntries](const QString &value) {
                                         const qsizetype at = sortEntries.indexOf(value);
                                         if (at >= 0)
                                             setSort(RegisterColumn(at), m_descending);
                                     });
    m_sortField->setObjectName(QStringLiteral("registerSort"));
    m_sortField->setAccessibleName(QStringLiteral("Sort"));
    // Wide enough for the longest entry, with room for the arrow.
    int widest = 0;
    for (const QString &entry : std::as_const(sortEntries))
        widest = std::max(widest, m_sortField->fontMetrics().horizontalAdvance(entry));
    m_sortField->setMinimumWidth(widest + 64);
    fields->addWidget(m_sortField);
    m_direction = new QToolButton;
    m_direction->setObjectName(QStringLiteral("registerDirection"));
    setRole(m_direction, role::text);
    m_direction->setCursor(Qt::PointingHandCursor);
    m_direction->setIconSize(QSize(22, 22));
    connect(m_direction, &QToolButton::clicked, this, [this] { setSort(m_sort, !m_descending); });
    fields->addWidget(m_direction);
    m_export = new QPushButton(makeIcon(Icon::download, palette::brandNavy),
                               QStringLiteral("Export to spreadsheet..."));
    setRole(m_export, role::outlined);
    m_export->setObjectName(QStringLiteral("registerExport"));
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setIconSize(QSize(18, 18));
    m_export->setAutoDefault(false);
    connect(m_export, &QPushButton::clicked, this, &FindingsTab::chooseExport);
    fields->addWidget(m_export);
    layout->addWidget(fieldsBox);

    m_progress = textLabel(QString(), 12, 400, palette::secondaryText);
    m_progress->setObjectName(QStringLiteral("registerProgress"));
    m_progress->setVisible(false);
    layout->addWidget(m_progress);

    m_chart = new RegisterChart;
    connect(m_chart, &RegisterChart::categoryPicked, this, [this](const QString &category) {
        RegisterFilter filter = m_filter;
        filter.category = category;
        setFilter(filter);
    });
    layout->addWidget(m_chart);

    auto *stripLayout = new QVBoxLayout(filters);
    stripLayout->setContentsMargins(16, 10, 16, 10);
    stripLayout->addWidget(new ContentWidth(inner, filters));
    m_filters = strip;
    return strip;
}

bool FindingsTab::showsEmptyPanel() const
{
    return m_views->currentIndex() != 0;
}

QList<QAbstractScrollArea *> FindingsTab::scrollAreas() const
{
    return {m_list, m_emptyColumn};
}

void FindingsTab::setFilter(const RegisterFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refreshView();
}

void FindingsTab::setSort(RegisterColumn column, bool descending)
{
    if (column == m_sort && descending == m_descending)
        return;
    m_sort = column;
    m_descending = descending;
    takeLines();
    refreshView();
}

bool FindingsTab::anyJobs() const
{
    for (const std::shared_ptr<Template> &form : state().templates()) {
        if (form->settings.jobsEnabled)
            return true;
    }
    for (const RegisterLine &line : m_lines) {
        if (line.item.kind == RegisterItem::Kind::job)
            return true;
    }
    return false;
}

void FindingsTab::rebuild()
{
    m_today = QDate::currentDate();
    takeLines();
    refreshView();
}

void FindingsTab::takeLines()
{
    m_lines = registerLinesOf(state().inspections());
    sortRegisterLines(m_lines, m_sort, m_descending, m_today);
    m_rows.clear();
    m_rows.reserve(m_lines.size());
    for (const RegisterLine &line : std::as_const(m_lines))
        m_rows.append(rowOf(line));
    // The filter lists change with the lines, not with the filters.
    m_vessels.clear();
    for (const auto kind : {RegisterItem::Kind::finding, RegisterItem::Kind::job})
        m_vessels.append(registerVessels(m_lines, kind));
    m_categories = registerCategories(m_lines, RegisterItem::Kind::finding);
    m_anyJobs = anyJobs();
}

RecordRow FindingsTab::rowOf(const RegisterLine &line) const
{
    const RegisterItem &item = line.item;
    const bool job = item.kind == RegisterItem::Kind::job;
    const bool overdue = isRegisterOverdue(item, m_today);
    RecordRow row;
    row.id = rowKey(line);
    row.icon = item.done ? Icon::checkCircleOutline : job ? Icon::build : Icon::warning;
    row.iconColour = item.done ? palette::answeredGreen
        : overdue              ? palette::requiredRed
                               : palette::issueOrange;
    row.title = item.title.trimmed().isEmpty()
        ? (job ? QStringLiteral("(untitled job)") : QStringLiteral("(untitled finding)"))
        : item.title;
    const QString day
        = item.inspectionDate.isValid() ? formatDate(atMidnight(item.inspectionDate)) : QString();
    row.lines.append({RecordText::joined({item.vessel, day, item.templateName}), palette::labelText, false});
    const QString kinds = item.subcategory.isEmpty()
        ? item.category
        : QStringLiteral("%1 / %2").arg(item.category, item.subcategory);
    const QString codes = RecordText::joined({item.topicCode, kinds, item.type, item.department});
    if (!codes.isEmpty())
        row.lines.append({codes, palette::secondaryText, false});
    QString status = registerStatus(item, m_today);
    if (item.dueDate)
        status += QStringLiteral("  -  Due: %1").arg(formatDate(atMidnight(*item.dueDate)));
    row.lines.append({status,
                      overdue         ? palette::requiredRed
                          : item.done ? palette::answeredGreen
                                      : palette::secondaryText,
                      overdue});
    return row;
}

void FindingsTab::refreshView()
{
    m_view = filterRegister(m_lines, m_filter, m_today);
    QList<RecordRow> rows;
    rows.reserve(m_view.shown.size());
    for (qsizetype at : std::as_const(m_view.shown))
        rows.append(m_rows.at(at));
    m_model->setRows(rows);
    const bool anyOfKind = !m_vessels.value(m_filter.kind == RegisterItem::Kind::job ? 1 : 0).isEmpty()
        || std::any_of(m_lines.cbegin(), m_lines.cend(),
                       [this](const RegisterLine &line) { return line.item.kind == m_filter.kind; });
    m_views->setCurrentIndex(!rows.isEmpty() ? 0 : anyOfKind ? 2 : 1);
    // With nothing to list at all, there is nothing to filter either.
    m_filters->setVisible(!m_lines.isEmpty());
    refreshControls();
}

void FindingsTab::refreshControls()
{
    const bool jobs = m_filter.kind == RegisterItem::Kind::job;
    for (RegisterShow show : allShows) {
        QPushButton *chip = m_chips.at(int(show));
        const QString text
            = QStringLiteral("%1  %2").arg(chipLabel(show, m_filter.kind)).arg(m_view.counts[int(show)]);
        if (chip->text() != text) {
            chip->setText(text);
            chip->setAccessibleName(text);
        }
        setStyleFlag(chip, "selected", show == m_filter.show);
    }
    m_jobsBox->setVisible(m_anyJobs);
    m_jobs->setChecked(jobs);

    m_vessel->setValue(QString());
    QStringList vessels {allVessels};
    vessels += m_vessels.value(m_filter.kind == RegisterItem::Kind::job ? 1 : 0);
    // The dropdown is made again only when its entries change, never while it is open.
    if (m_vessel->property("entries").toStringList() != vessels) {
        m_vessel->blockSignals(true);
        m_vessel->clear();
        m_vessel->addItems(vessels);
        m_vessel->blockSignals(false);
        m_vessel->setProperty("entries", vessels);
    }
    m_vessel->setValue(m_filter.vessel);

    m_category->setVisible(!jobs);
    QStringList categories {allCategories};
    categories += m_categories;
    if (m_category->property("entries").toStringList() != categories) {
        m_category->blockSignals(true);
        m_category->clear();
        m_category->addItems(categories);
        m_category->blockSignals(false);
        m_category->setProperty("entries", categories);
    }
    m_category->setValue(m_filter.category);

    m_direction->setIcon(makeIcon(m_descending ? Icon::expandMore : Icon::expandLess, palette::brandNavy));
    const QString direction = m_descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
    m_direction->setToolTip(direction);
    m_direction->setAccessibleName(direction);
    m_export->setEnabled(!isBusy() && !m_view.shown.isEmpty());

    m_chart->setVisible(!jobs && !m_view.openByCategory.isEmpty());
    m_chart->setBars(m_view.openByCategory, m_filter.category);

    int unreadable = 0;
    for (const UnreadableFile &file : state().unreadableFiles()) {
        if (file.key.startsWith(QStringLiteral("inspection/")))
            ++unreadable;
    }
    m_footer->setVisible(unreadable > 0);
    if (unreadable > 0)
        m_footer->setText(unreadable == 1
                              ? QStringLiteral("1 inspection could not be read")
                              : QStringLiteral("%1 inspections could not be read").arg(unreadable));
}

QList<RegisterLine> FindingsTab::shownLines() const
{
    QList<RegisterLine> lines;
    lines.reserve(m_view.shown.size());
    for (qsizetype at : m_view.shown)
        lines.append(m_lines.at(at));
    return lines;
}

void FindingsTab::chooseExport()
{
    if (!isShown() || isBusy())
        return;
    popupMenu(this, m_export,
              {{QStringLiteral("Excel workbook (.xlsx)"), QStringLiteral("xlsx"),
                [this] { exportRows(SheetFormat::xlsx); }},
               {QStringLiteral("CSV file (.csv)"), QStringLiteral("csv"),
                [this] { exportRows(SheetFormat::csv); }}});
}

// A coroutine of the page: a step after an await is dropped with the page; the writing itself
// runs on the pool and ends whole either way.
QFuture<void> FindingsTab::exportRows(SheetFormat format)
{
    if (!isShown() || isBusy() || m_view.shown.isEmpty())
        co_return;
    const BusyGuard busy(*this, m_export);
    const bool csv = format == SheetFormat::csv;
    const QString extension = csv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    HullmarkApp *window = &app();
    const QFuture<std::optional<QString>> choosing = window->platform().saveFileLocation(
        this, registerSheetName(m_today, extension),
        csv ? QStringLiteral("CSV file") : QStringLiteral("Spreadsheet"), extension);
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen)
        co_return;

    // The rows are taken now: what changes while the file is written is not in it.
    const auto rowsOf = [this](RegisterItem::Kind kind) {
        RegisterFilter filter = m_filter;
        filter.kind = kind;
        QList<RegisterRow> rows;
        for (qsizetype at : filterRegister(m_lines, filter, m_today).shown)
            rows.append(registerRowOf(m_lines.at(at).item, m_today));
        return rows;
    };
    QList<RegisterSheet> sheets;
    const bool jobs = m_filter.kind == RegisterItem::Kind::job;
    if (csv) {
        sheets.append({QString(), rowsOf(m_filter.kind)});
    } else {
        sheets.append({QStringLiteral("Findings"), rowsOf(RegisterItem::Kind::finding)});
        if (jobs)
            sheets.append({QStringLiteral("Jobs"), rowsOf(RegisterItem::Kind::job)});
    }
    const QString path = *chosen;
    QPointer<QLabel> progress = m_progress;
    progress->setText(QStringLiteral("Exporting..."));
    progress->setVisible(true);
    const auto tell = [progress](qsizetype done, qsizetype total) {
        QMetaObject::invokeMethod(progress, [progress, done, total] {
            if (progress)
                progress->setText(QStringLiteral("Exporting: %1 of %2 rows").arg(done).arg(total));
        });
    };
    try {
        co_await saveRegisterSheets(sheets, path, format, tell);
        window->showSnackBar(QStringLiteral("Saved as %1").arg(QFileInfo(path).fileName()),
                             QStringLiteral("Open"),
                             [window, path] { window->platform().openWithDefaultProgram(path); });
    } catch (...) {
        window->showSnackBar(
            QStringLiteral("Could not export the register: %1").arg(errorText(std::current_exception())));
    }
    if (progress)
        progress->setVisible(false);
}

QFuture<void> FindingsTab::openRow(int row)
{
    if (!isShown() || isBusy() || row < 0 || row >= m_view.shown.size())
        co_return;
    const RegisterLine line = m_lines.at(m_view.shown.at(row));
    std::shared_ptr<InspectionEntry> entry;
    for (const std::shared_ptr<InspectionEntry> &candidate : state().inspections()) {
        if (candidate->key() == line.inspectionKey)
            entry = candidate;
    }
    if (!entry)
        co_return;
    std::shared_ptr<Inspection> inspection;
    {
        // A record not yet in memory is read first; a tap meanwhile opens nothing more.
        const BusyGuard busy(*this, nullptr);
        try {
            inspection = co_await state().openInspection(entry);
        } catch (...) {
            showSnackBar(
                QStringLiteral("Could not open the inspection: %1").arg(errorText(std::current_exception())));
            co_return;
        }
    }
    if (!isShown())
        co_return;
    RecordEditScreen *editor = nullptr;
    // The controller belongs to the application's state, as an open inspection's does, and the
    // editor releases it when it goes.
    const auto newController = [this, inspection] {
        return new InspectionController(state(), inspection, app().repository(), &state(),
                                        InspectionController::Access::edit);
    };
    if (line.item.kind == RegisterItem::Kind::job) {
        for (const Job &job : inspection->jobs) {
            if (job.id == line.item.id)
                editor = new JobEditScreen(app(), newController(), job, false);
        }
    } else {
        for (const Finding &finding : inspection->findings) {
            if (finding.id == line.item.id)
                editor = new FindingEditScreen(app(), newController(), finding, false);
        }
    }
    if (!editor) {
        showSnackBar(QStringLiteral("The record is no longer in its inspection."));
        co_return;
    }
    editor->releaseControllerWhenGone();
    app().navigator().push(editor);
}
