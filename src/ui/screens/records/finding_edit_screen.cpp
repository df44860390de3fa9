/*
 * Builds the form for one finding and keeps the user's changes in m_draft, with m_original as the
 * state to compare against. The lookup, date and switch fields are given pointers into the draft,
 * while title and notes stay in their widgets and are read from there by hasEdits, errors and
 * storeDraft. A change of category runs through setCategory, and refreshFields then remakes the
 * subcategory field when its entries no longer fit.
 */
#include "ui/screens/records/finding_edit_screen.h"

#include "core/inspection.h"
#include "state/finding_validation.h"
#include "state/inspection_controller.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"

#include <QVBoxLayout>

// The controller is used at once to read the lookups, so it must not be null; open checks this
// before making a screen.
FindingEditScreen::FindingEditScreen(HullmarkApp &app, InspectionController *controller,
                                     const Finding &finding, bool isNew, QWidget *parent)
    : RecordEditScreen(app, controller, QStringLiteral("Finding"), isNew, finding.photoIds, parent)
    , m_original(finding)
    , m_draft(finding)
{
    const Lookups &lookups = controller->inspection().tmpl.lookups;
    QVBoxLayout *layout = startColumn(m_draft.topicCode);

    m_type = addLookup(QStringLiteral("Type"), &m_draft.type, lookups.findingTypes, false);
    // A list without entries cannot be picked from, so it is not required.
    m_category = addLookup(QStringLiteral("Category"), &m_draft.category, lookups.categories,
                           !lookups.categories.isEmpty(), [this](const QString &text) { setCategory(text); });

    // The box holds the subcategory's place in the column, so a field made anew later lands in the
    // same spot.
    auto *subcategoryBox = new QWidget;
    m_subcategoryLayout = new QVBoxLayout(subcategoryBox);
    m_subcategoryLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(subcategoryBox);
    // The first field must be made here. A new finding with no category equals the empty
    // m_subcategoryFor, so refreshFields would see no change and call setValue on a null field.
    rebuildSubcategory();

    m_title = addText(QStringLiteral("Title"), m_draft.title,
                      QStringLiteral("Short description of the finding"), 1, 5, true);
    // The title's text feeds errors, so each edit has to refresh the page.
    connect(m_title, &MultiLineField::edited, this, &FindingEditScreen::refresh);
    addDate(QStringLiteral("Finding Date"), &m_draft.findingDate);
    addDate(QStringLiteral("Due Date"), &m_draft.dueDate);
    addLookup(QStringLiteral("Department"), &m_draft.department, lookups.departments, false);
    addLookup(QStringLiteral("Vessel"), &m_draft.vessel, lookups.vessels, false);
    m_notes = addText(QStringLiteral("Notes"), m_draft.notes, QStringLiteral("Optional notes"), 3, 6, false);
    addPhotoStrip();
    // A new finding gets no switch, so m_closed and closedSwitch stay null for it.
    if (!isNew)
        m_closed = addStatusSwitch(QStringLiteral("Closed"), QStringLiteral("Shows under the Closed filter"),
                                   &m_draft.closed);
    finishBody(QStringLiteral("Save Finding"));
    refresh();
}

// Does nothing when the asking page is no longer shown or there is no controller, so a late call
// cannot push an editor over some other page.
void FindingEditScreen::open(Page &from, InspectionController *controller, const Finding &finding, bool isNew)
{
    if (from.isShown() && controller != nullptr)
        from.app().navigator().push(new FindingEditScreen(from.app(), controller, finding, isNew));
}

// The typed title and notes reach m_draft only in storeDraft, so they are put into a copy for the
// comparison. Photos added are asked for separately.
bool FindingEditScreen::hasEdits() const
{
    Finding finding = m_draft;
    finding.title = m_title->text();
    finding.notes = m_notes->text();
    return finding != m_original || photosAdded();
}

QStringList FindingEditScreen::errors() const
{
    if (controller() == nullptr)
        return {};
    return findingvalidation::errors(controller()->inspection().tmpl.lookups, m_draft, m_title->text());
}

void FindingEditScreen::setCategory(const QString &category)
{
    if (controller() == nullptr)
        return;
    m_draft.category = category;
    const QStringList offered = controller()->inspection().tmpl.lookups.subcategoriesFor(category);
    // A subcategory that the new category also offers is kept; one it does not offer is cleared,
    // so the draft never holds a pair the lists do not allow after a change.
    if (!offered.contains(m_draft.subcategory))
        m_draft.subcategory.clear();
    refresh();
}

// The subcategory's entries and its required mark follow the category: the field is made
// anew when the category changes.
void FindingEditScreen::rebuildSubcategory()
{
    if (controller() == nullptr)
        return;
    const Lookups &lookups = controller()->inspection().tmpl.lookups;
    // Remembered so that refreshFields can tell a real change of category from an ordinary
    // refresh.
    m_subcategoryFor = m_draft.category;
    // A category of spaces only counts as not chosen and gets the hint to select one first.
    const bool chosen = !m_draft.category.trimmed().isEmpty();
    if (m_subcategoryRow != nullptr) {
        // deleteLater keeps the old row alive until the event loop runs, so a handler still
        // working in it can finish. Hiding it stops both rows from showing meanwhile.
        m_subcategoryRow->hide();
        m_subcategoryRow->deleteLater();
    }
    m_subcategory = new LookupDropdown(
        m_draft.subcategory, lookups.subcategoriesFor(m_draft.category),
        [this](const QString &text) {
            m_draft.subcategory = text;
            refresh();
        },
        chosen ? QStringLiteral("Select...") : QStringLiteral("Select a category first"), chosen);
    m_subcategory->setAccessibleName(QStringLiteral("Subcategory"));
    m_subcategoryRow = new LabeledField(QStringLiteral("Subcategory"), m_subcategory,
                                        findingvalidation::subcategoryRequired(lookups, m_draft.category));
    m_subcategoryLayout->addWidget(m_subcategoryRow);
}

// Remaking the field only on a changed category keeps the widget, and whatever the user is doing
// in it, through other refreshes.
void FindingEditScreen::refreshFields()
{
    if (m_draft.category != m_subcategoryFor)
        rebuildSubcategory();
    m_subcategory->setValue(m_draft.subcategory);
}

// Needs a controller. The title loses its outer spaces here, while the notes are stored as typed.
void FindingEditScreen::storeDraft()
{
    m_draft.title = m_title->text().trimmed();
    m_draft.notes = m_notes->text();
    controller()->updateFinding(m_draft);
}

QFuture<void> FindingEditScreen::deleteStored()
{
    // Looks the finding up by id so that the controller gets the record the inspection holds now,
    // not the copy taken when the screen opened. It returns straight from the loop, so the list is
    // not walked further after the deletion has begun.
    for (const Finding &finding : controller()->inspection().findings) {
        if (finding.id == m_original.id)
            return controller()->deleteFinding(finding);
    }
    // A finding that is not in the inspection, such as one never stored, counts as already
    // deleted.
    return QtFuture::makeReadyFuture();
}
