#pragma once

#include "core/finding.h"
#include "ui/screens/records/record_list_screen.h"

// The "Findings" page of the inspection shell: every finding of the inspection under a filter
// (all, open, closed), and "New Finding" for one raised on its own.
class FindingsListScreen : public RecordListScreen
{
    Q_OBJECT
public:
    enum class Filter { all, open, closed };

    FindingsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    Filter filter() const { return Filter(shown()); }
    void setFilter(Filter filter) { setShown(Show(filter)); }
    // The chip of a filter, reading "{label}  {count}".
    QPushButton *chip(Filter filter) const { return chipAt(Show(filter)); }

    // The row of a finding: its icon and colour by closed, title, code line, due line, photos.
    static RecordRow rowOf(const Finding &finding);

protected:
    QList<Entry> entries() const override;
    RecordRow rowAt(qsizetype index) const override;
    void open(const QString &findingId) override;

private:
    void newFinding();
};
