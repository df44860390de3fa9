#include "ui/screens/records/record_edit_screen.h"

#include "core/dates.h"
#include "core/inspection.h"
#include "state/draft_photos.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/date_field.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/picker_box.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"
#include "ui/screens/photos/photo_markup_dialog.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A picked day keeps the time of day the stored value had (a finding date is a moment).
std::optional<DateTime> withDay(const std::optional<DateTime> &before, std::optional<QDate> day)
{
    if (!day)
        return std::nullopt;
    if (dayOf(before) == day)
        return before;
    return DateTime::local(*day);
}

} // namespace

RecordEditScreen::RecordEditScreen(HullmarkApp &app, InspectionController *controller,
                                   const QString &recordName, bool isNew, const QStringList &storedPhotoIds,
                                   QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_name(recordName)
    , m_isNew(isNew)
    , m_photos(
          std::make_shared<DraftPhotos>(controller->repository(), isNew ? QStringList() : storedPhotoIds))
{
    appBar()->setTitle(isNew ? QStringLiteral("New %1").arg(recordName)
                             : QStringLiteral("Edit %1").arg(recordName));
    if (!isNew) {
        m_delete = appBar()->addAction(Icon::deleteBin, QStringLiteral("Delete"));
        connect(m_delete, &QToolButton::clicked, this, &RecordEditScreen::remove);
    }
}

RecordEditScreen::~RecordEditScreen()
{
    if (!m_photos->isClosed())
        m_photos->discard();
    if (m_ownsController && m_controller)
        m_controller->release();
}

bool RecordEditScreen::photosAdded() const
{
    return m_photos->hasAdded();
}

QVBoxLayout *RecordEditScreen::startColumn(const QString &topicCode)
{
    m_columnWidget = ScrollColumn::newColumn(&m_layout);
    m_layout->setContentsMargins(16, 16, 16, 0);
    if (!topicCode.isEmpty()) {
        QLabel *raised = plainLabel(QStringLiteral("Raised on topic %1").arg(topicCode), 12.5, 400,
                                    palette::secondaryText);
        raised->setWordWrap(true);
        m_layout->addWidget(raised);
        m_layout->addSpacing(12);
    }
    return m_layout;
}

LookupDropdown *RecordEditScreen::addLookup(const QString &label, QString *value, const QStringList &entries,
                                            bool required, std::function<void(const QString &)> changed)
{
    if (!changed) {
        changed = [this, value](const QString &text) {
            *value = text;
            refresh();
        };
    }
    auto *field = new LookupDropdown(*value, entries, std::move(changed), QStringLiteral("Select..."));
    field->setAccessibleName(label);
    m_layout->addWidget(new LabeledField(label, field, required));
    m_lookups.append({field, value});
    return field;
}

DateField *RecordEditScreen::addDate(const QString &label, std::optional<DateTime> *value)
{
    auto *field = new DateField(
        dayOf(*value),
        [this, value](std::optional<QDate> day) {
            *value = withDay(*value, day);
            refresh();
        },
        QStringLiteral("Select a date"));
    field->setAccessibleName(label);
    m_layout->addWidget(new LabeledField(label, field));
    m_dates.append({field, value});
    return field;
}

MultiLineField *RecordEditScreen::addText(const QString &label, const QString &text, const QString &hint,
                                          int minLines, int maxLines, bool required)
{
    auto *field = new MultiLineField(text, minLines, maxLines);
    field->setFont(appFont(15));
    field->setPlaceholderText(hint);
    field->setAccessibleName(label);
    m_layout->addWidget(new LabeledField(label, field, required));
    return field;
}

void RecordEditScreen::addPhotoStrip()
{
    m_photoStrip = new PhotoStrip(
        m_controller->repository(), draftPhotoIds(), [this] { return addPhotos(); },
        [this](const QString &id) { return removePhoto(id); }, QStringLiteral("Photos"));
    m_photoStrip->setOnMarkUp([this](const QString &id) { return markUpPhoto(id); });
    // The draft's photos are deleted with the save, not at once.
    m_photoStrip->setRemoveMessage(
        QStringLiteral("The photo is removed from this %1. Its file is deleted when the %1 is saved.")
            .arg(m_name.toLower()));
    // A caption belongs to the photo in the inspection: it is kept as typed, saved or not.
    m_photoStrip->setOnCaptionChanged([this](const QString &photoId, const QString &caption) {
        if (!m_controller)
            return;
        m_controller->setPhotoCaption(photoId, caption);
        m_photoStrip->setCaptions(m_controller->photoCaptions(draftPhotoIds()));
    });
    m_photoStrip->setCaptions(m_controller->photoCaptions(draftPhotoIds()));
    m_layout->addWidget(m_photoStrip);
}

ToggleSwitch *RecordEditScreen::addStatusSwitch(const QString &title, const QString &subtitle, bool *value)
{
    m_layout->addSpacing(14);
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(plainLabel(title, 14.5, 600, palette::bodyText));
    texts->addWidget(plainLabel(subtitle, 12.5, 400, palette::secondaryText));
    row->addLayout(texts, 1);
    auto *toggle = new ToggleSwitch;
    toggle->setText(title);
    toggle->setAccessibleName(title);
    toggle->setChecked(*value);
    connect(toggle, &ToggleSwitch::toggleRequested, this, [this, value](bool on) {
        *value = on;
        refresh();
    });
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    m_layout->addLayout(row);
    m_switches.append({toggle, value});
    return toggle;
}

void RecordEditScreen::finishBody(const QString &saveText)
{
    m_notice = new ValidationNotice({});
    m_layout->addWidget(m_notice);
    m_layout->addSpacing(100);

    auto *list = new ScrollColumn(0, 0);
    list->setColumn(m_columnWidget);
    m_save = BottomBar::filledButton(saveText);
    connect(m_save, &QPushButton::clicked, this, &RecordEditScreen::save);
    bindKeys(QKeySequence(QKeySequence::Save), m_save);
    setBody(BottomBar::pageBody(list, m_save));

    setLeaveGuard([this] { return hasEdits(); });
    if (m_controller->locked())
        showReadOnly();
}

void RecordEditScreen::showReadOnly()
{
    for (MultiLineField *text : m_columnWidget->findChildren<MultiLineField *>())
        text->setReadOnly(true);
    for (QWidget *field : m_columnWidget->findChildren<QWidget *>()) {
        if (qobject_cast<LookupDropdown *>(field) || qobject_cast<PickerBox *>(field)
            || qobject_cast<ToggleSwitch *>(field))
            field->setEnabled(false);
    }
    if (m_photoStrip != nullptr)
        m_photoStrip->setReadOnly(true);
    if (m_delete != nullptr)
        m_delete->hide();
    body()->findChild<BottomBar *>()->hide();
}

void RecordEditScreen::refresh()
{
    if (!m_controller)
        return;
    refreshFields();
    for (const auto &[field, value] : std::as_const(m_lookups))
        field->setValue(*value);
    for (const auto &[field, value] : std::as_const(m_dates))
        field->setValue(dayOf(*value));
    for (const auto &[toggle, value] : std::as_const(m_switches)) {
        if (toggle->isChecked() != *value)
            toggle->setChecked(*value);
    }
    m_photoStrip->setPhotoIds(draftPhotoIds());
    m_photoStrip->setCaptions(m_controller->photoCaptions(draftPhotoIds()));
    const QStringList messages = m_showErrors ? errors() : QStringList();
    m_notice->setMessages(messages);
    LabeledField::markFields(m_columnWidget, messages);
}

void RecordEditScreen::updateButtons()
{
    m_save->setEnabled(!isBusy());
    if (m_delete != nullptr)
        m_delete->setEnabled(!isBusy());
}

void RecordEditScreen::save()
{
    if (isBusy() || !m_controller || !isShown())
        return;
    m_showErrors = true;
    refresh();
    if (const QStringList messages = errors(); !messages.isEmpty()) {
        m_notice->reveal(LabeledField::markFields(m_columnWidget, messages));
        return;
    }
    storeDraft();
    // The stored photos the save drops are deleted once the inspection without them is written.
    m_photos->saved(m_controller->saveNow(), draftPhotoIds());
    leave();
}

QFuture<void> RecordEditScreen::remove()
{
    if (isBusy() || m_isNew || !m_controller)
        co_return;
    {
        const BusyGuard saving(*this, m_save);
        const BusyGuard deleting(*this, m_delete);
        const Confirmation question {
            QStringLiteral("Delete this %1?").arg(m_name),
            QStringLiteral("The %1 and its photos will be removed from this inspection.").arg(m_name),
            QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
        const std::optional<bool> answer = co_await askConfirmation(this, question);
        if (answer != true || !isShown() || !m_controller)
            co_return;
        try {
            QFuture<void> deleting = deleteStored();
            co_await deleting;
        } catch (...) {
            if (isShown())
                showSnackBar(QStringLiteral("Could not delete the %1: %2")
                                 .arg(m_name.toLower(), errorText(std::current_exception())));
            co_return;
        }
        // The photos only this draft named go with the record.
        m_photos->deleted();
    }
    if (isShown())
        leave();
}

QFuture<void> RecordEditScreen::addPhotos()
{
    if (!m_controller)
        co_return;
    {
        const BusyGuard saving(*this, m_save);
        const BusyGuard deleting(*this, m_delete);
        const QStringList paths = co_await m_controller->pickPhotoFiles();
        for (const QString &path : paths) {
            // Stored through the draft's photos: a photo that arrives after this page has gone
            // is deleted again there. A file that is not an image ends the adding; the photos
            // stored before it stay in the draft.
            QFuture<std::optional<QString>> storing
                = DraftPhotos::store(m_photos, m_controller->storePhotoFile(path));
            const std::optional<QString> photoId = co_await storing;
            if (!photoId)
                break;
            draftPhotoIds().append(*photoId);
            refresh();
        }
    }
    updateButtons();
}

QFuture<void> RecordEditScreen::removePhoto(QString photoId)
{
    const QString id = photoId;
    draftPhotoIds().removeOne(id);
    refresh();
    co_await m_photos->remove(id);
}

QFuture<void> RecordEditScreen::markUpPhoto(QString photoId)
{
    if (!m_controller)
        co_return;
    {
        const BusyGuard saving(*this, m_save);
        const BusyGuard deleting(*this, m_delete);
        const QPointer<QWidget> window = this->window();
        const InspectionController::MarkUp editor
            = [window](const QImage &photo) { return PhotoMarkupDialog::edit(window, photo); };
        if (m_photos->isStored(photoId)) {
            // The stored record takes the marked photo at once, as it would from any editor;
            // the draft and what it is compared with follow.
            QFuture<QString> marking = m_controller->markUpPhoto(photoPlace(), photoId, editor);
            const QString newId = co_await marking;
            if (newId.isEmpty())
                co_return;
            m_photos->storedReplaced(photoId, newId);
            for (QStringList *ids : {&originalPhotoIds(), &draftPhotoIds()}) {
                if (const qsizetype index = ids->indexOf(photoId); index >= 0)
                    (*ids)[index] = newId;
            }
            refresh();
        } else {
            // A photo added in this editing: the marked one takes its place in the draft only,
            // and the unmarked file goes.
            QFuture<std::optional<QString>> storing
                = DraftPhotos::store(m_photos, m_controller->markUpPhoto(std::nullopt, photoId, editor));
            const std::optional<QString> newId = co_await storing;
            if (!newId)
                co_return;
            QStringList &ids = draftPhotoIds();
            if (const qsizetype index = ids.indexOf(photoId); index >= 0)
                ids[index] = *newId;
            else
                ids.append(*newId);
            refresh();
            if (!ids.contains(photoId))
                co_await m_photos->remove(photoId);
        }
    }
    updateButtons();
}

InspectionController *RecordEditScreen::controller() const
{
    return m_controller;
}
