#pragma once

#include "core/finding.h"
#include "ui/page.h"

#include <QList>
#include <QPointer>

class InspectionController;
class QListView;
class QPushButton;
class QStackedWidget;
class RecordRowModel;
struct RecordRow;

// The "Findings" page of the inspection shell: every finding of the inspection under a filter
// (all, open, closed), and "New Finding" for one raised on its own. The rows are a model and a
// delegate: a change of the inspection changes the rows that differ.
class FindingsListScreen : public Page
{
    Q_OBJECT
public:
    enum class Filter { all, open, closed };

    FindingsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    // The chip of a filter, reading "{label}  {count}".
    QPushButton *chip(Filter filter) const { return m_chips.at(int(filter)); }
    QListView *listView() const { return m_list; }
    RecordRowModel *model() const { return m_model; }
    // Whether the empty panel is shown instead of the list.
    bool showsEmptyPanel() const;

    static bool passes(const Finding &finding, Filter filter);
    // The row of a finding: its icon and colour by closed, title, code line, due line, photos.
    static RecordRow rowOf(const Finding &finding);

protected:
    void rebuild() override;

private:
    void openFinding(const QString &findingId);
    void newFinding();

    QPointer<InspectionController> m_controller;
    Filter m_filter = Filter::all;
    QList<QPushButton *> m_chips;
    QStackedWidget *m_views = nullptr;
    QListView *m_list = nullptr;
    RecordRowModel *m_model = nullptr;
};
