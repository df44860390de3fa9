/*
 * Shows a vessel's name and particulars as plain text fields and writes them to the app state when
 * the user saves or deletes. The fields hold the edits until then: typedVessel() turns them into a
 * record and hasEdits() compares them with the original for the leave guard. save() and remove()
 * are coroutines that ask for confirmation where needed and then pass the started write to
 * storeAndLeave(), which closes the page on success or shows the error and stays.
 */
#include "ui/screens/admin/vessel_edit_screen.h"

#include "core/particular_def.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/theme.h"

#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *textField(const QString &text, const QString &hint)
{
    auto *field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    field->setClearButtonEnabled(false);
    return field;
}

} // namespace

VesselEditScreen::VesselEditScreen(HullmarkApp &app, std::optional<Vessel> vessel, QWidget *parent)
    : Page(app, parent)
    , m_original(std::move(vessel))
{
    // Kept apart from the edited name, as it tells save() whether the vessel was renamed and tells
    // the write which entry is being replaced.
    if (m_original)
        m_originalName = m_original->name;
    appBar()->setTitle(m_original ? QStringLiteral("Edit vessel") : QStringLiteral("New vessel"));
    // A new vessel has nothing to delete, so the button is not made and m_delete stays null.
    if (m_original) {
        m_delete = appBar()->addAction(Icon::deleteBin, QStringLiteral("Delete vessel"));
        connect(m_delete, &QToolButton::clicked, this, &VesselEditScreen::remove);
    }

    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->setContentsMargins(16, 12, 16, 0);

    m_name = textField(m_original ? m_original->name : QString(), QStringLiteral("e.g. MV NORTHERN STAR"));
    m_name->setObjectName(QStringLiteral("vesselName"));
    // This is a request to the input method. typedVessel() does not change the case of the
    // letters.
    m_name->setInputMethodHints(Qt::ImhUppercaseOnly);
    layout->addWidget(new LabeledField(QStringLiteral("Vessel name"), m_name, true));

    layout->addWidget(divider());
    layout->addSpacing(12);
    layout->addWidget(textLabel(QStringLiteral("Particulars"), 14, 700, palette::bodyText));
    layout->addSpacing(4);
    QLabel *note = textLabel(QStringLiteral("These preload when the vessel is chosen for an inspection."),
                             12.5, 400, palette::secondaryText);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addSpacing(12);
    // One field per definition, stored under its key. typedVessel() and hasEdits() use the
    // looked-up pointers without a test, so each key in particularDefs() must get its field here.
    for (const ParticularDef &def : particularDefs()) {
        QLineEdit *field
            = textField(m_original ? m_original->value(def.key) : QString(), QStringLiteral("Optional"));
        field->setObjectName(def.key);
        m_fields.insert(def.key, field);
        layout->addWidget(new LabeledField(def.label, field));
    }

    auto *list = new ScrollColumn(0, 16);
    list->setColumn(column);
    m_save = BottomBar::filledButton(QStringLiteral("Save vessel"));
    connect(m_save, &QPushButton::clicked, this, &VesselEditScreen::save);
    bindKeys(QKeySequence(QKeySequence::Save), m_save);
    setBody(BottomBar::pageBody(list, m_save));

    setLeaveGuard([this] { return hasEdits(); });
    // The navigator focuses a page it shows: here that is the name field.
    setFocusProxy(m_name);
}

Vessel VesselEditScreen::typedVessel() const
{
    Vessel vessel;
    vessel.name = m_name->text().trimmed();
    // Going through the definitions gives the particulars their fixed order. A field that holds
    // only spaces adds no entry, so clearing a field drops that particular from the record.
    for (const ParticularDef &def : particularDefs()) {
        const QString value = m_fields.value(def.key)->text().trimmed();
        if (!value.isEmpty())
            vessel.particulars.insert(def.key, value);
    }
    return vessel;
}

// Compares the text as typed, not trimmed: "MV A " against a stored "MV A" counts as an edit,
// although typedVessel() would give the same name. For a new vessel the fields are compared with
// empty text.
bool VesselEditScreen::hasEdits() const
{
    if (m_name->text() != (m_original ? m_original->name : QString()))
        return true;
    for (const ParticularDef &def : particularDefs()) {
        if (m_fields.value(def.key)->text() != (m_original ? m_original->value(def.key) : QString()))
            return true;
    }
    return false;
}

QFuture<bool> VesselEditScreen::confirmReplace(QString name)
{
    const Confirmation question {QStringLiteral("A vessel named %1 already exists. Replace it?").arg(name),
                                 QStringLiteral("Its particulars will be replaced by the ones on this page."),
                                 QStringLiteral("Cancel"), QStringLiteral("Replace"), true};
    // The answer may be missing as well as yes or no. Comparing with true makes a missing answer
    // count as a refusal.
    return askConfirmation(this, question).then([](std::optional<bool> answer) { return answer == true; });
}

QFuture<void> VesselEditScreen::save()
{
    if (isBusy())
        co_return;
    // The guard is a local of the coroutine, so the page stays busy through the question and the
    // write, until the coroutine ends.
    const BusyGuard busy(*this, m_save);
    // Read once before waiting, so the name the user is asked about and the record that is stored
    // are the same.
    const Vessel vessel = typedVessel();
    if (vessel.name.isEmpty()) {
        showSnackBar(QStringLiteral("Vessel name is required."));
        co_return;
    }
    // Also true for a new vessel, which has no original name. An existing vessel that keeps its
    // name skips the check below, where it would otherwise find itself.
    const bool renamed = !m_originalName || *m_originalName != vessel.name;
    if (renamed && state().vesselByName(vessel.name)) {
        // Renaming onto an existing vessel is refused outright; only a new vessel may replace one,
        // after the question.
        if (m_originalName) {
            // Two entries of one name could never be told apart again.
            showSnackBar(QStringLiteral("A vessel named %1 already exists.").arg(vessel.name));
            co_return;
        }
        const bool replace = co_await confirmReplace(vessel.name);
        if (!replace)
            co_return;
    }
    co_await storeAndLeave(state().upsertVessel(vessel, m_originalName));
}

QFuture<void> VesselEditScreen::remove()
{
    if (isBusy() || !m_original)
        co_return;
    const BusyGuard busy(*this, m_delete);
    const Confirmation question {
        QStringLiteral("Delete this vessel?"),
        QStringLiteral("%1 will be removed from the fleet. Inspections already started are not affected.")
            .arg(m_original->name),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true};
    const std::optional<bool> confirmed = co_await askConfirmation(this, question);
    // The page may have been left while the question was open, and then nothing is deleted. A
    // missing answer counts as no.
    if (confirmed != true || !isShown())
        co_return;
    // Deletes the vessel as it was opened; edits in the fields play no part.
    co_await storeAndLeave(state().deleteVessel(*m_original));
}

// Takes a write that has already been started, so saving and deleting share one ending. The future
// is passed by value and so lives in the coroutine while it waits.
QFuture<void> VesselEditScreen::storeAndLeave(QFuture<void> write)
{
    try {
        // A failed write throws here. The page then stays open with its fields untouched, so the
        // user can try again.
        co_await write;
    } catch (...) {
        if (isShown())
            showSnackBar(
                QStringLiteral("Could not save the fleet: %1").arg(errorText(std::current_exception())));
        co_return;
    }
    // Leaves only if the page is still the one shown; the user may have gone elsewhere during the
    // write.
    if (isShown())
        leave();
}
