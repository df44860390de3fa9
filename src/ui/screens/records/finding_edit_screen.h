#pragma once

#include "core/finding.h"
#include "ui/screens/records/record_edit_screen.h"

class LookupDropdown;
class MultiLineField;
class QVBoxLayout;
class ToggleSwitch;

// Edits one finding, new or existing, as a draft (see RecordEditScreen). The subcategory's
// entries follow the chosen category. A live page: built once, refreshed in place.
class FindingEditScreen : public RecordEditScreen
{
    Q_OBJECT
public:
    // finding: a new record of the controller (isNew), or the one the inspection holds.
    FindingEditScreen(HullmarkApp &app, InspectionController *controller, const Finding &finding, bool isNew,
                      QWidget *parent = nullptr);
    // Opens the editor over the page that asks for it, while that page is shown.
    static void open(Page &from, InspectionController *controller, const Finding &finding, bool isNew);

    const Finding &draft() const { return m_draft; }
    QStringList errors() const override;
    bool hasEdits() const override;

    LookupDropdown *typeField() const { return m_type; }
    LookupDropdown *categoryField() const { return m_category; }
    LookupDropdown *subcategoryField() const { return m_subcategory; }
    MultiLineField *titleField() const { return m_title; }
    MultiLineField *notesField() const { return m_notes; }
    ToggleSwitch *closedSwitch() const { return m_closed; }

protected:
    QStringList &draftPhotoIds() override { return m_draft.photoIds; }
    QStringList &originalPhotoIds() override { return m_original.photoIds; }
    InspectionController::PhotoPlace photoPlace() const override
    {
        return {InspectionController::PhotoPlace::Record::finding, m_original.id};
    }
    void storeDraft() override;
    QFuture<void> deleteStored() override;
    void refreshFields() override;

private:
    void rebuildSubcategory();
    void setCategory(const QString &category);

    Finding m_original;
    Finding m_draft;

    LookupDropdown *m_type = nullptr;
    LookupDropdown *m_category = nullptr;
    QVBoxLayout *m_subcategoryLayout = nullptr;
    QWidget *m_subcategoryRow = nullptr;
    LookupDropdown *m_subcategory = nullptr;
    QString m_subcategoryFor; // the category the subcategory entries were made for
    MultiLineField *m_title = nullptr;
    MultiLineField *m_notes = nullptr;
    ToggleSwitch *m_closed = nullptr;
};
