#pragma once

#include "core/date_time.h"
#include "state/inspection_controller.h"
#include "ui/kit/page.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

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

// What the editors of a record raised in an inspection (a finding, a job) share: the record is
// edited as a draft and nothing reaches the inspection before the save button; leaving with
// changes asks "Discard changes?"; the photo files follow the draft through DraftPhotos, so no
// file is left that nothing names and none is deleted that the stored record still names.
// Lookup and date fields are bound to a field of the draft and refreshed from it in place.
// The record of a locked inspection (a completed one) is only shown: every field is read-only,
// and there is no save, delete or photo change.
class RecordEditScreen : public Page
{
    Q_OBJECT
public:
    // A draft that was neither saved nor deleted drops the photos added in this editing.
    ~RecordEditScreen() override;

    // The messages shown once the save button was pressed.
    virtual QStringList errors() const = 0;
    virtual bool hasEdits() const = 0;

    PhotoStrip *photoStrip() const { return m_photoStrip; }
    // For an editor opened on its own (from the fleet's register) rather than from the pages of
    // an open inspection: the editor releases the controller when it goes.
    void releaseControllerWhenGone() { m_ownsController = true; }
    ValidationNotice *notice() const { return m_notice; }
    QPushButton *saveButton() const { return m_save; }
    QToolButton *deleteButton() const { return m_delete; }

protected:
    // The record's name as its texts show it ("Finding", "Job").
    RecordEditScreen(HullmarkApp &app, InspectionController *controller, const QString &recordName,
                     bool isNew, const QStringList &storedPhotoIds, QWidget *parent);

    // The draft's photo list; the editor adds and removes photos there.
    virtual QStringList &draftPhotoIds() = 0;
    // The photo list of the record as it was opened, what the draft is compared with; a
    // marked-up photo replaced in the stored record is replaced here too.
    virtual QStringList &originalPhotoIds() = 0;
    // Where the stored record keeps its photos in the inspection.
    virtual InspectionController::PhotoPlace photoPlace() const = 0;
    // Takes the typed texts into the draft and hands it to the controller.
    virtual void storeDraft() = 0;
    // Deletes the record the inspection holds, if it still holds it.
    virtual QFuture<void> deleteStored() = 0;
    // Sets the fields that are not bound from the draft; called by refresh().
    virtual void refreshFields() { }

    // The column of fields, started with "Raised on topic {code}" when the record has a code.
    QVBoxLayout *startColumn(const QString &topicCode);
    LookupDropdown *addLookup(const QString &label, QString *value, const QStringList &entries, bool required,
                              std::function<void(const QString &)> changed = {});
    DateField *addDate(const QString &label, std::optional<DateTime> *value);
    MultiLineField *addText(const QString &label, const QString &text, const QString &hint, int minLines,
                            int maxLines, bool required);
    void addPhotoStrip();
    // The switch of an existing record's closed or completed flag.
    ToggleSwitch *addStatusSwitch(const QString &title, const QString &subtitle, bool *value);
    // The notice, the free space, and the save button in a bottom bar.
    void finishBody(const QString &saveText);

    void refresh();
    InspectionController *controller() const;
    QVBoxLayout *column() const { return m_layout; }
    bool isNew() const { return m_isNew; }
    bool photosAdded() const;

private:
    void showReadOnly();
    void updateButtons();
    void save();
    QFuture<void> remove();
    QFuture<void> addPhotos();
    QFuture<void> removePhoto(QString photoId);
    QFuture<void> markUpPhoto(QString photoId);

    QPointer<InspectionController> m_controller;
    const QString m_name;
    const bool m_isNew;
    bool m_ownsController = false;
    std::shared_ptr<DraftPhotos> m_photos;
    bool m_showErrors = false;
    QWidget *m_columnWidget = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QList<std::pair<LookupDropdown *, QString *>> m_lookups;
    QList<std::pair<DateField *, std::optional<DateTime> *>> m_dates;
    QList<std::pair<ToggleSwitch *, bool *>> m_switches;
    PhotoStrip *m_photoStrip = nullptr;
    ValidationNotice *m_notice = nullptr;
    QPushButton *m_save = nullptr;
    QToolButton *m_delete = nullptr;
};
