#include "ui/screens/records/jobs_list_screen.h"

#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "ui/controls/record_row_model.h"
#include "ui/kit/theme.h"
#include "ui/screens/records/job_edit_screen.h"
#include "ui/screens/records/record_text.h"

JobsListScreen::JobsListScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : RecordListScreen(app, controller, QStringLiteral("Jobs"),
                       {QStringLiteral("All"), QStringLiteral("Open"), QStringLiteral("Completed")},
                       {Icon::build, QStringLiteral("No jobs here yet."),
                        QStringLiteral("Jobs are created from inside a topic.")},
                       parent)
{
    rebuild();
}

RecordRow JobsListScreen::rowOf(const Job &job)
{
    const RecordText text = RecordText::of(job);
    RecordRow row;
    row.id = job.id;
    row.icon = job.completed ? Icon::checkCircleOutline : Icon::build;
    row.iconColour = job.completed ? palette::answeredGreen : palette::accentBlue;
    row.title = text.title;
    // The code line is always there, empty when the job has none of its parts.
    row.lines.append({text.codes, palette::secondaryText, false});
    addDueLine(row, text);
    return row;
}

QList<RecordListScreen::Entry> JobsListScreen::entries() const
{
    QList<Entry> out;
    for (const Job &job : controller()->inspection().jobs)
        out.append({job.id, job.completed});
    return out;
}

RecordRow JobsListScreen::rowAt(qsizetype index) const
{
    return rowOf(controller()->inspection().jobs.at(index));
}

void JobsListScreen::open(const QString &jobId)
{
    for (const Job &job : controller()->inspection().jobs) {
        if (job.id == jobId) {
            JobEditScreen::open(*this, controller(), job, false);
            return;
        }
    }
}
