#include "ui/screens/records/job_edit_screen.h"

#include "core/inspection.h"
#include "state/inspection_controller.h"
#include "state/job_validation.h"
#include "ui/controls/multi_line_field.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"

JobEditScreen::JobEditScreen(HullmarkApp &app, InspectionController *controller, const Job &job, bool isNew,
                             QWidget *parent)
    : RecordEditScreen(app, controller, QStringLiteral("Job"), isNew, job.photoIds, parent)
    , m_original(job)
    , m_draft(job)
{
    const Lookups &lookups = controller->inspection().tmpl.lookups;
    startColumn(m_draft.topicCode);
    // A list without entries cannot be picked from, so it is not required.
    m_jobType = addLookup(QStringLiteral("Job Type"), &m_draft.jobType, lookups.jobTypes,
                          !lookups.jobTypes.isEmpty());
    m_department = addLookup(QStringLiteral("Department"), &m_draft.department, lookups.departments,
                             !lookups.departments.isEmpty());
    m_title
        = addText(QStringLiteral("Title"), m_draft.title, QStringLiteral("What has to be done"), 1, 5, true);
    connect(m_title, &MultiLineField::edited, this, &JobEditScreen::refresh);
    m_description = addText(QStringLiteral("Description"), m_draft.description,
                            QStringLiteral("Optional description of the work"), 3, 6, false);
    addDate(QStringLiteral("Due Date"), &m_draft.dueDate);
    addLookup(QStringLiteral("Vessel"), &m_draft.vessel, lookups.vessels, false);
    addPhotoStrip();
    if (!isNew)
        m_completed = addStatusSwitch(QStringLiteral("Completed"),
                                      QStringLiteral("Shows under the Completed filter"), &m_draft.completed);
    finishBody(QStringLiteral("Save Job"));
    refresh();
}

void JobEditScreen::open(Page &from, InspectionController *controller, const Job &job, bool isNew)
{
    if (from.isShown() && controller != nullptr)
        from.app().navigator().push(new JobEditScreen(from.app(), controller, job, isNew));
}

bool JobEditScreen::hasEdits() const
{
    Job job = m_draft;
    job.title = m_title->text();
    job.description = m_description->text();
    return job != m_original || photosAdded();
}

QStringList JobEditScreen::errors() const
{
    if (controller() == nullptr)
        return {};
    return jobvalidation::errors(controller()->inspection().tmpl.lookups, m_draft, m_title->text());
}

void JobEditScreen::storeDraft()
{
    m_draft.title = m_title->text().trimmed();
    m_draft.description = m_description->text();
    controller()->updateJob(m_draft);
}

QFuture<void> JobEditScreen::deleteStored()
{
    for (const Job &job : controller()->inspection().jobs) {
        if (job.id == m_original.id)
            return controller()->deleteJob(job);
    }
    return QtFuture::makeReadyFuture();
}
