/*
 * Edits the header fields of an open inspection in a HeaderForm and writes them to the controller
 * only when saving succeeds. Until then the form's values are compared with m_original, the header
 * as it stood when the page opened, to tell whether leaving would lose edits. Saving checks the
 * required fields first, then may wait for an answer about vessel particulars, and only after that
 * changes the inspection and leaves.
 */
#include "ui/screens/inspection/edit_details_screen.h"

#include "core/inspection.h"
#include "state/app_state.h"
#include "state/future_coroutine.h"
#include "state/inspection_controller.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/modal_dialog.h"
#include "ui/screens/inspection/header_form.h"

#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

EditDetailsScreen::EditDetailsScreen(HullmarkApp &app, InspectionController *controller, QWidget *parent)
    : Page(app, parent)
    , m_controller(controller)
    , m_original(controller->inspection().initialData)
{
    appBar()->setTitle(title);
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->setContentsMargins(16, 12, 16, 0);
    m_form = new HeaderForm(state(), controller->inspection().tmpl.initialFields, m_original,
                            HeaderForm::Mode::edit);
    // A pick can fill several fields at once, so the messages are worked out again from the whole
    // form.
    connect(m_form, &HeaderForm::picked, this, &EditDetailsScreen::showErrors);
    layout->addWidget(m_form);
    m_notice = new ValidationNotice({});
    m_notice->setObjectName(QStringLiteral("detailsErrors"));
    layout->addWidget(m_notice);
    auto *list = new ScrollColumn(8, 24);
    list->setColumn(column);

    m_save = BottomBar::filledButton(QStringLiteral("Save changes"));
    connect(m_save, &QPushButton::clicked, this, &EditDetailsScreen::save);
    bindKeys(QKeySequence(QKeySequence::Save), m_save);
    setBody(BottomBar::pageBody(list, m_save));

    setLeaveGuard([this] { return HeaderForm::differ(m_form->fields(), m_form->values(), m_original); });
}

QFuture<bool> EditDetailsScreen::askUpdateAnswers(int count, QString oldName, QString newName)
{
    const Confirmation question {
        QStringLiteral("Update the answers from %1?").arg(newName),
        QStringLiteral("%1 answer(s) still hold the particulars of %2. Replace them with those of %3?")
            .arg(count)
            .arg(oldName, newName),
        QStringLiteral("Keep them"), QStringLiteral("Update")};
    // A question closed without a choice gives an empty optional, which compares unequal to true
    // and so counts as keeping the answers.
    return askConfirmation(this, question).then([](std::optional<bool> answer) { return answer == true; });
}

LabeledField *EditDetailsScreen::showErrors()
{
    // Before the first save attempt the list is empty, which also clears any marks, so a fresh
    // form shows no complaints.
    const QStringList messages
        = m_submitted ? HeaderForm::requiredErrors(m_form->fields(), m_form->values()) : QStringList();
    m_notice->setMessages(messages);
    return LabeledField::markFields(m_form, messages);
}

QFuture<void> EditDetailsScreen::save()
{
    if (isBusy() || !m_controller)
        co_return;
    m_submitted = true;
    // The messages decide whether saving stops, not the pointer, which only says where to scroll.
    if (LabeledField *firstInvalid = showErrors(); !m_notice->messages().isEmpty()) {
        m_notice->reveal(firstInvalid);
        co_return;
    }
    const BusyGuard busy(*this, m_save);
    const OrderedMap<QString, QString> values = m_form->values();
    const QString oldName = m_form->vesselIn(m_original);
    const QString newName = m_form->vesselIn(values);
    std::optional<Vessel> oldVessel;
    std::optional<Vessel> newVessel;
    // Both vessels must be known to the fleet for the question to come up; a name it lacks has no
    // particulars to compare or copy.
    if (oldName != newName) {
        oldVessel = state().vesselByName(oldName);
        newVessel = state().vesselByName(newName);
    }
    bool updateAnswers = false;
    if (oldVessel && newVessel) {
        const int count = int(m_controller->answersFromVessel(*oldVessel).size());
        if (count > 0)
            updateAnswers = co_await askUpdateAnswers(count, oldName, newName);
        // The controller or the page may have gone while the question was open; then neither the
        // header nor the answers are changed.
        if (!m_controller || !isShown())
            co_return;
    }
    m_controller->updateInitialData(values);
    if (updateAnswers)
        m_controller->replaceVesselAnswers(*oldVessel, *newVessel);
    leave();
}
