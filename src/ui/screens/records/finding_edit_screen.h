#pragma once

#include "core/finding.h"
#include "state/image_picker.h"
#include "ui/page.h"

#include <QFuture>
#include <QPointer>
#include <QStringList>

#include <memory>

class DateField;
class DraftPhotos;
class InspectionController;
class LookupDropdown;
class MultiLineField;
class PhotoStrip;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class ToggleSwitch;
class ValidationNotice;

// Edits one finding, new or existing, as a draft: nothing reaches the inspection before
// "Save Finding", and leaving with changes asks "Discard changes?". The photo files follow
// the draft through DraftPhotos, so no file is left that nothing names and none is deleted
// that the stored finding still names. A live page: built once, refreshed in place.
class FindingEditScreen : public Page
{
    Q_OBJECT
public:
    // finding: a new record of the controller (isNew), or the one the inspection holds.
    FindingEditScreen(HullmarkApp &app, InspectionController *controller, const Finding &finding, bool isNew,
                      QWidget *parent = nullptr);
    // A draft that was neither saved nor deleted drops the photos added in this editing.
    ~FindingEditScreen() override;

    const Finding &draft() const { return m_draft; }
    // The messages shown once "Save Finding" was pressed.
    QStringList errors() const;
    bool hasEdits() const;

    LookupDropdown *typeField() const { return m_type; }
    LookupDropdown *categoryField() const { return m_category; }
    LookupDropdown *subcategoryField() const { return m_subcategory; }
    MultiLineField *titleField() const { return m_title; }
    MultiLineField *notesField() const { return m_notes; }
    PhotoStrip *photoStrip() const { return m_photoStrip; }
    ValidationNotice *notice() const { return m_notice; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *deleteButton() const { return m_delete; }
    ToggleSwitch *closedSwitch() const { return m_closed; }

private:
    void refresh();
    void rebuildSubcategory();
    void setCategory(const QString &category);
    void updateButtons();
    void save();
    QFuture<void> remove();
    QFuture<void> addPhoto(PictureSource source);
    QFuture<void> removePhoto(QString photoId);
    // The draft with the typed texts as they would be saved.
    Finding typed() const;

    QPointer<InspectionController> m_controller;
    const Finding m_original;
    const bool m_isNew;
    Finding m_draft;
    std::shared_ptr<DraftPhotos> m_photos;
    bool m_showErrors = false;

    LookupDropdown *m_type = nullptr;
    LookupDropdown *m_category = nullptr;
    QWidget *m_subcategoryBox = nullptr;
    QVBoxLayout *m_subcategoryLayout = nullptr;
    QWidget *m_subcategoryRow = nullptr;
    LookupDropdown *m_subcategory = nullptr;
    QString m_subcategoryFor; // the category the subcategory entries were made for
    MultiLineField *m_title = nullptr;
    DateField *m_findingDate = nullptr;
    DateField *m_dueDate = nullptr;
    LookupDropdown *m_department = nullptr;
    LookupDropdown *m_vessel = nullptr;
    MultiLineField *m_notes = nullptr;
    PhotoStrip *m_photoStrip = nullptr;
    ToggleSwitch *m_closed = nullptr;
    ValidationNotice *m_notice = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_delete = nullptr;
};
