#include "ui/screens/records/finding_edit_screen.h"

#include "core/inspection.h"
#include "state/draft_photos.h"
#include "state/error_text.h"
#include "state/finding_validation.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "ui/app_bar.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/date_field.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/controls/photo_strip.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/toggle_switch.h"
#include "ui/controls/validation_notice.h"
#include "ui/modal_dialog.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString selectHint = QStringLiteral("Select...");

std::optional<QDate> dayOf(const std::optional<DateTime> &value)
{
    return value && value->isValid() ? std::optional<QDate>(value->date()) : std::nullopt;
}

// A picked day keeps the time of day the stored value had (a finding date is a moment).
std::optional<DateTime> withDay(const std::optional<DateTime> &before, std::optional<QDate> day)
{
    if (!day)
        return std::nullopt;
    if (before && before->isValid() && before->date() == *day)
        return before;
    return DateTime::local(*day);
}

MultiLineField *textField(const QString &text, const QString &hint, int minLines, int maxLines)
{
    auto *field = new MultiLineField(text, minLines, maxLines);
    field->setFont(appFont(15));
    field->setPlaceholderText(hint);
    return field;
}

} // namespace

FindingEditScreen::FindingEditScreen(HullmarkApp &app, InspectionController *controller,
                                     const Finding &finding, bool isNew, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_original(finding)
    , m_isNew(isNew)
    , m_draft(finding)
    , m_photos(
          std::make_shared<DraftPhotos>(controller->repository(), isNew ? QStringList() : finding.photoIds))
{
    const Lookups &lookups = controller->inspection().tmpl.lookups;
    appBar()->setTitle(isNew ? QStringLiteral("New Finding") : QStringLiteral("Edit Finding"));
    if (!isNew) {
        m_delete = appBar()->addAction(Icon::deleteBin, QStringLiteral("Delete"));
        connect(m_delete, &QToolButton::clicked, this, &FindingEditScreen::remove);
    }

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->setContentsMargins(16, 16, 16, 0);
    if (!m_draft.topicCode.isEmpty()) {
        QLabel *raised = plainLabel(QStringLiteral("Raised on topic %1").arg(m_draft.topicCode), 12.5, 400,
                                    palette::secondaryText);
        raised->setWordWrap(true);
        layout->addWidget(raised);
        layout->addSpacing(12);
    }

    m_type = new LookupDropdown(
        m_draft.type, lookups.findingTypes,
        [this](const QString &text) {
            m_draft.type = text;
            refresh();
        },
        selectHint);
    m_type->setAccessibleName(QStringLiteral("Type"));
    layout->addWidget(new LabeledField(QStringLiteral("Type"), m_type));

    // A list without entries cannot be picked from, so it is not required.
    m_category = new LookupDropdown(
        m_draft.category, lookups.categories, [this](const QString &text) { setCategory(text); }, selectHint);
    m_category->setAccessibleName(QStringLiteral("Category"));
    layout->addWidget(
        new LabeledField(QStringLiteral("Category"), m_category, !lookups.categories.isEmpty()));

    m_subcategoryBox = new QWidget;
    m_subcategoryLayout = new QVBoxLayout(m_subcategoryBox);
    m_subcategoryLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subcategoryBox);
    rebuildSubcategory();

    m_title = textField(m_draft.title, QStringLiteral("Short description of the finding"), 1, 5);
    m_title->setAccessibleName(QStringLiteral("Title"));
    connect(m_title, &MultiLineField::edited, this, &FindingEditScreen::refresh);
    layout->addWidget(new LabeledField(QStringLiteral("Title"), m_title, true));

    m_findingDate = new DateField(
        dayOf(m_draft.findingDate),
        [this](std::optional<QDate> day) {
            m_draft.findingDate = withDay(m_draft.findingDate, day);
            refresh();
        },
        QStringLiteral("Select a date"));
    m_findingDate->setAccessibleName(QStringLiteral("Finding Date"));
    layout->addWidget(new LabeledField(QStringLiteral("Finding Date"), m_findingDate));
    m_dueDate = new DateField(
        dayOf(m_draft.dueDate),
        [this](std::optional<QDate> day) {
            m_draft.dueDate = withDay(m_draft.dueDate, day);
            refresh();
        },
        QStringLiteral("Select a date"));
    m_dueDate->setAccessibleName(QStringLiteral("Due Date"));
    layout->addWidget(new LabeledField(QStringLiteral("Due Date"), m_dueDate));

    m_department = new LookupDropdown(
        m_draft.department, lookups.departments,
        [this](const QString &text) {
            m_draft.department = text;
            refresh();
        },
        selectHint);
    m_department->setAccessibleName(QStringLiteral("Department"));
    layout->addWidget(new LabeledField(QStringLiteral("Department"), m_department));
    m_vessel = new LookupDropdown(
        m_draft.vessel, lookups.vessels,
        [this](const QString &text) {
            m_draft.vessel = text;
            refresh();
        },
        selectHint);
    m_vessel->setAccessibleName(QStringLiteral("Vessel"));
    layout->addWidget(new LabeledField(QStringLiteral("Vessel"), m_vessel));

    m_notes = textField(m_draft.notes, QStringLiteral("Optional notes"), 3, 6);
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    layout->addWidget(new LabeledField(QStringLiteral("Notes"), m_notes));

    m_photoStrip = new PhotoStrip(
        controller->repository(), m_draft.photoIds, [this](PictureSource source) { return addPhoto(source); },
        [this](const QString &id) { return removePhoto(id); }, QStringLiteral("Photos"));
    layout->addWidget(m_photoStrip);

    if (!isNew) {
        layout->addSpacing(14);
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(plainLabel(QStringLiteral("Closed"), 14.5, 600, palette::bodyText));
        texts->addWidget(
            plainLabel(QStringLiteral("Shows under the Closed filter"), 12.5, 400, palette::secondaryText));
        row->addLayout(texts, 1);
        m_closed = new ToggleSwitch;
        m_closed->setText(QStringLiteral("Closed"));
        m_closed->setAccessibleName(QStringLiteral("Closed"));
        m_closed->setChecked(m_draft.closed);
        connect(m_closed, &ToggleSwitch::toggleRequested, this, [this](bool on) {
            m_draft.closed = on;
            refresh();
        });
        row->addWidget(m_closed, 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }

    m_notice = new ValidationNotice({});
    layout->addWidget(m_notice);
    layout->addSpacing(100);

    auto *list = new ScrollColumn(0, 0);
    list->setColumn(column);
    m_save = BottomBar::filledButton(QStringLiteral("Save Finding"));
    connect(m_save, &QPushButton::clicked, this, &FindingEditScreen::save);
    setBody(BottomBar::pageBody(list, m_save));

    setLeaveGuard([this] { return hasEdits(); });
    refresh();
}

FindingEditScreen::~FindingEditScreen()
{
    if (!m_photos->isClosed())
        m_photos->discard();
}

Finding FindingEditScreen::typed() const
{
    Finding finding = m_draft;
    finding.title = m_title->text().trimmed();
    finding.notes = m_notes->text();
    return finding;
}

bool FindingEditScreen::hasEdits() const
{
    Finding finding = m_draft;
    finding.title = m_title->text();
    finding.notes = m_notes->text();
    return finding != m_original || m_photos->hasAdded();
}

QStringList FindingEditScreen::errors() const
{
    if (!m_controller)
        return {};
    return findingvalidation::errors(m_controller->inspection().tmpl.lookups, m_draft, m_title->text());
}

void FindingEditScreen::setCategory(const QString &category)
{
    if (!m_controller)
        return;
    m_draft.category = category;
    const QStringList offered = m_controller->inspection().tmpl.lookups.subcategoriesFor(category);
    if (!offered.contains(m_draft.subcategory))
        m_draft.subcategory.clear();
    refresh();
}

// The subcategory's entries and its required mark follow the category: the field is made
// anew when the category changes.
void FindingEditScreen::rebuildSubcategory()
{
    if (!m_controller)
        return;
    const Lookups &lookups = m_controller->inspection().tmpl.lookups;
    m_subcategoryFor = m_draft.category;
    const bool chosen = !m_draft.category.trimmed().isEmpty();
    if (m_subcategoryRow != nullptr) {
        m_subcategoryRow->hide();
        m_subcategoryRow->deleteLater();
    }
    m_subcategory = new LookupDropdown(
        m_draft.subcategory, lookups.subcategoriesFor(m_draft.category),
        [this](const QString &text) {
            m_draft.subcategory = text;
            refresh();
        },
        chosen ? selectHint : QStringLiteral("Select a category first"), chosen);
    m_subcategory->setAccessibleName(QStringLiteral("Subcategory"));
    m_subcategoryRow = new LabeledField(QStringLiteral("Subcategory"), m_subcategory,
                                        findingvalidation::subcategoryRequired(lookups, m_draft.category));
    m_subcategoryLayout->addWidget(m_subcategoryRow);
}

void FindingEditScreen::refresh()
{
    if (!m_controller)
        return;
    if (m_draft.category != m_subcategoryFor)
        rebuildSubcategory();
    m_type->setValue(m_draft.type);
    m_category->setValue(m_draft.category);
    m_subcategory->setValue(m_draft.subcategory);
    m_findingDate->setValue(dayOf(m_draft.findingDate));
    m_dueDate->setValue(dayOf(m_draft.dueDate));
    m_department->setValue(m_draft.department);
    m_vessel->setValue(m_draft.vessel);
    m_photoStrip->setPhotoIds(m_draft.photoIds);
    if (m_closed != nullptr && m_closed->isChecked() != m_draft.closed)
        m_closed->setChecked(m_draft.closed);
    m_notice->setMessages(m_showErrors ? errors() : QStringList());
}

void FindingEditScreen::updateButtons()
{
    m_save->setEnabled(!isBusy());
    if (m_delete != nullptr)
        m_delete->setEnabled(!isBusy());
}

void FindingEditScreen::save()
{
    if (isBusy() || !m_controller || !isShown())
        return;
    m_showErrors = true;
    refresh();
    if (!errors().isEmpty()) {
        if (auto *scroll = findChild<ScrollColumn *>())
            scroll->ensureWidgetVisible(m_notice);
        return;
    }
    m_draft = typed();
    m_controller->updateFinding(m_draft);
    // The stored photos the save drops are deleted once the inspection without them is written.
    m_photos->saved(m_controller->saveNow(), m_draft.photoIds);
    leave();
}

QFuture<void> FindingEditScreen::remove()
{
    if (isBusy() || m_isNew || !m_controller)
        co_return;
    {
        const BusyGuard saving(*this, m_save);
        const BusyGuard deleting(*this, m_delete);
        const Confirmation question {
            QStringLiteral("Delete this Finding?"),
            QStringLiteral("The Finding and its photos will be removed from this inspection."),
            QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
        const std::optional<bool> answer = co_await askConfirmation(this, question);
        if (answer != true || !isShown() || !m_controller)
            co_return;
        std::optional<Finding> stored;
        for (const Finding &finding : m_controller->inspection().findings) {
            if (finding.id == m_original.id)
                stored = finding;
        }
        try {
            if (stored)
                co_await m_controller->deleteFinding(*stored);
        } catch (...) {
            if (isShown())
                showSnackBar(QStringLiteral("Could not delete the finding: %1")
                                 .arg(errorText(std::current_exception())));
            co_return;
        }
        // The photos only this draft named go with the finding.
        m_photos->deleted();
    }
    if (isShown())
        leave();
}

QFuture<void> FindingEditScreen::addPhoto(PictureSource source)
{
    if (!m_controller)
        co_return;
    std::optional<QString> photoId;
    {
        const BusyGuard saving(*this, m_save);
        const BusyGuard deleting(*this, m_delete);
        // Stored through the draft's photos: a photo that arrives after this page has gone is
        // deleted again there.
        QFuture<std::optional<QString>> storing
            = DraftPhotos::store(m_photos, m_controller->pickAndStorePhoto(source));
        photoId = co_await storing;
    }
    updateButtons();
    if (!photoId)
        co_return;
    m_draft.photoIds.append(*photoId);
    refresh();
}

QFuture<void> FindingEditScreen::removePhoto(QString photoId)
{
    const QString id = photoId;
    m_draft.photoIds.removeOne(id);
    refresh();
    co_await m_photos->remove(id);
}
