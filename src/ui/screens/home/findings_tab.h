#pragma once

#include "state/findings_register.h"
#include "state/findings_sheet.h"
#include "ui/kit/page.h"

#include <QFuture>
#include <QList>
#include <QPointer>

class DateRangeField;
class LineField;
class LookupDropdown;
class QAbstractScrollArea;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class RecordRowModel;
class RegisterChart;
class ToggleSwitch;
struct RecordRow;

// The home screen's findings tab: the register of every finding (or, with the "Jobs" switch,
// every job) of the stored inspections, drafts and completed ones. Filter chips by status with
// their counts, a vessel, a category, a range of inspection dates, a search over the title, the
// notes and the topic's text, and a sort by any column; a small chart of the open findings per
// category, whose bars filter to their category. A row opens its record's editor inside its
// inspection (read-only when the inspection is completed); back here, the filters and the
// scroll position are as they were. "Export to spreadsheet..." writes the rows shown.
//
// The lines come from the inspections' summaries (the summary cache keeps them), so nothing
// is read from disk for the register; they are sorted once per change, and a filter only picks
// among the sorted lines and their ready-made rows.
class FindingsTab : public Page
{
    Q_OBJECT
public:
    explicit FindingsTab(HullmarkApp &app, QWidget *parent = nullptr);

    const RegisterFilter &filter() const { return m_filter; }
    void setFilter(const RegisterFilter &filter);
    RegisterColumn sortColumn() const { return m_sort; }
    bool sortDescending() const { return m_descending; }
    void setSort(RegisterColumn column, bool descending);

    QListView *list() const { return m_list; }
    RecordRowModel *model() const { return m_model; }
    RegisterChart *chart() const { return m_chart; }
    QPushButton *chipAt(RegisterShow show) const { return m_chips.at(int(show)); }
    ToggleSwitch *jobsSwitch() const { return m_jobs; }
    QLabel *footer() const { return m_footer; }
    bool showsEmptyPanel() const;
    QList<QAbstractScrollArea *> scrollAreas() const;

    // The lines shown, in order.
    QList<RegisterLine> shownLines() const;
    // Writes the rows shown to a file the user picks: a workbook with the findings under the
    // filters (and the jobs, when they are shown), or the rows shown as CSV.
    QFuture<void> exportRows(SheetFormat format);
    // Opens the record of the shown row in its editor.
    QFuture<void> openRow(int row);

protected:
    // Takes the inspections' lines again; a hidden tab does so when it is shown.
    void rebuild() override;

private:
    QWidget *buildFilters();
    void takeLines();
    void refreshView();
    void refreshControls();
    RecordRow rowOf(const RegisterLine &line) const;
    bool anyJobs() const;
    void chooseExport();

    RegisterFilter m_filter;
    RegisterColumn m_sort = RegisterColumn::dueDate;
    bool m_descending = false;
    QDate m_today;
    QList<RegisterLine> m_lines; // every line, sorted
    QList<RecordRow> m_rows; // the row of each line
    RegisterView m_view;
    QList<QStringList> m_vessels; // of the findings, of the jobs
    QStringList m_categories; // of the findings
    bool m_anyJobs = false; // a template has jobs on, or a job is listed

    QWidget *m_filters = nullptr; // the strip of filters and the chart
    QList<QPushButton *> m_chips;
    ToggleSwitch *m_jobs = nullptr;
    QWidget *m_jobsBox = nullptr;
    LookupDropdown *m_vessel = nullptr;
    LookupDropdown *m_category = nullptr;
    DateRangeField *m_dates = nullptr;
    LineField *m_search = nullptr;
    LookupDropdown *m_sortField = nullptr;
    QToolButton *m_direction = nullptr;
    QPushButton *m_export = nullptr;
    RegisterChart *m_chart = nullptr;
    QStackedWidget *m_views = nullptr;
    QListView *m_list = nullptr;
    RecordRowModel *m_model = nullptr;
    QAbstractScrollArea *m_emptyColumn = nullptr;
    QLabel *m_footer = nullptr;
    QPointer<QLabel> m_progress;
};
