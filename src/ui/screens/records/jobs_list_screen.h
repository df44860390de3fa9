#pragma once

#include "core/job.h"
#include "ui/screens/records/record_list_screen.h"

// The "Jobs" page of the inspection shell: every job of the inspection under a filter (all,
// open, completed). Jobs are raised from inside a topic, so this page has no button to add one.
class JobsListScreen : public RecordListScreen
{
    Q_OBJECT
public:
    enum class Filter { all, open, completed };

    JobsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent = nullptr);

    Filter filter() const { return Filter(shown()); }
    void setFilter(Filter filter) { setShown(Show(filter)); }
    // The chip of a filter, reading "{label}  {count}".
    QPushButton *chip(Filter filter) const { return chipAt(Show(filter)); }

    // The row of a job: its icon and colour by completed, title, code line, due line.
    static RecordRow rowOf(const Job &job);

protected:
    QList<Entry> entries() const override;
    RecordRow rowAt(qsizetype index) const override;
    void open(const QString &jobId) override;
};
