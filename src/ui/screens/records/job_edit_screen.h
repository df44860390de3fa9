#pragma once

#include "core/job.h"
#include "ui/screens/records/record_edit_screen.h"

class LookupDropdown;
class MultiLineField;
class ToggleSwitch;

// Edits one job, new or existing, as a draft (see RecordEditScreen). A live page: built once,
// refreshed in place.
class JobEditScreen : public RecordEditScreen
{
    Q_OBJECT
public:
    // job: a new record of the controller (isNew), or the one the inspection holds.
    JobEditScreen(HullmarkApp &app, InspectionController *controller, const Job &job, bool isNew,
                  QWidget *parent = nullptr);
    // Opens the editor over the page that asks for it, while that page is shown.
    static void open(Page &from, InspectionController *controller, const Job &job, bool isNew);

    const Job &draft() const { return m_draft; }
    QStringList errors() const override;
    bool hasEdits() const override;

    LookupDropdown *jobTypeField() const { return m_jobType; }
    LookupDropdown *departmentField() const { return m_department; }
    MultiLineField *titleField() const { return m_title; }
    MultiLineField *descriptionField() const { return m_description; }
    ToggleSwitch *completedSwitch() const { return m_completed; }

protected:
    QStringList &draftPhotoIds() override { return m_draft.photoIds; }
    QStringList &originalPhotoIds() override { return m_original.photoIds; }
    InspectionController::PhotoPlace photoPlace() const override
    {
        return {InspectionController::PhotoPlace::Record::job, m_original.id};
    }
    void storeDraft() override;
    QFuture<void> deleteStored() override;

private:
    Job m_original;
    Job m_draft;

    LookupDropdown *m_jobType = nullptr;
    LookupDropdown *m_department = nullptr;
    MultiLineField *m_title = nullptr;
    MultiLineField *m_description = nullptr;
    ToggleSwitch *m_completed = nullptr;
};
