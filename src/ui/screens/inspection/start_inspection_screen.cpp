/*
 * Lets the user pick a template, fill in its header form and create an inspection from the two.
 * The constructor and chooseTemplate() both go through buildColumn(), which makes a fresh column
 * and calls rebuild() for the template dropdown; changes of the app state call rebuild() alone, so
 * the form survives them. m_baseline holds the prefilled values: they fill a new form, and
 * hasEdits() compares against them for the leave guard. start() validates the form, awaits the new
 * inspection and replaces this page with its shell.
 */
#include "ui/screens/inspection/start_inspection_screen.h"

#include "core/dates.h"
#include "core/template.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "ui/controls/bottom_bar.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/scroll_column.h"
#include "ui/controls/text_label.h"
#include "ui/controls/validation_notice.h"
#include "ui/kit/app_bar.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/kit/theme.h"
#include "ui/screens/inspection/header_form.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartInspectionScreen::StartInspectionScreen(HullmarkApp &app, std::shared_ptr<Template> tmpl,
                                             QWidget *parent)
    : Page(app, parent)
    , m_template(std::move(tmpl))
    , m_list(new ScrollColumn(8, 24))
{
    appBar()->setTitle(title);
    m_start = BottomBar::filledButton(QStringLiteral("Start Inspection"));
    connect(m_start, &QPushButton::clicked, this, &StartInspectionScreen::start);
    setBody(BottomBar::pageBody(m_list, m_start));

    if (m_template)
        m_baseline = prefilledValues(*m_template);
    // Comes after m_start is made, because buildColumn() enables or disables that button.
    buildColumn();
    setLeaveGuard([this] { return hasEdits(); });
    rebuildOn(&state(), &AppState::templatesChanged);
    rebuildOn(&state(), &AppState::fleetChanged);
}

// Works only on its arguments, so showErrors() can list the messages while start() decides with
// the same rule whether to go on.
QStringList StartInspectionScreen::errors(const Template *tmpl, const OrderedMap<QString, QString> &values)
{
    if (tmpl == nullptr)
        return {QStringLiteral("Choose a template first.")};
    return HeaderForm::requiredErrors(tmpl->initialFields, values);
}

OrderedMap<QString, QString> StartInspectionScreen::prefilledValues(const Template &tmpl)
{
    OrderedMap<QString, QString> values;
    // Taken once, so the date and range fields of one header agree even when midnight passes
    // during the loop. Date and time fields read the clock for themselves.
    const DateTime today = DateTime::local(QDate::currentDate());
    for (const TopicDef &field : tmpl.initialFields) {
        switch (field.type) {
        case FieldType::date:
            values.insert(field.id, storeDate(today));
            break;
        case FieldType::dateTime:
            values.insert(field.id, storeDateTime(DateTime::now()));
            break;
        case FieldType::dateRange:
            // The range gets a start but no end; the end is left for the user.
            values.insert(field.id, storeDateRange(today, std::nullopt));
            break;
        // Other types get no entry at all rather than a blank one: a template with one date field
        // and two text fields gives a map of one entry.
        default:
            break;
        }
    }
    return values;
}

void StartInspectionScreen::buildColumn()
{
    QVBoxLayout *layout = nullptr;
    QWidget *column = ScrollColumn::newColumn(&layout);
    layout->setContentsMargins(16, 12, 16, 0);

    m_templateSlot = new QVBoxLayout;
    m_templateSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_templateSlot);
    // Cleared by hand, since a QPointer turns null only when its object is destroyed, and the new
    // column is not handed over until setColumn() below. Otherwise rebuild() would look for the
    // old field in the new slot and refresh the old form.
    m_templateField = nullptr;
    m_form = nullptr;
    m_notice = nullptr;
    // With m_form still null this fills only the template slot. It stands here because the
    // dropdown is needed even when no template is chosen.
    rebuild();

    if (m_template) {
        QLabel *summary = textLabel(QStringLiteral("%1 section(s), %2 topic(s)")
                                        .arg(m_template->sections.size())
                                        .arg(m_template->topicCount()),
                                    13, 400, palette::secondaryText);
        summary->setObjectName(QStringLiteral("templateSummary"));
        layout->addWidget(summary);
        layout->addSpacing(12);
        layout->addWidget(divider());
        layout->addSpacing(12);
        layout->addWidget(textLabel(QStringLiteral("Inspection details"), 15, 700, palette::bodyText));
        layout->addSpacing(10);
        m_form = new HeaderForm(state(), m_template->initialFields, m_baseline, HeaderForm::Mode::start);
        connect(m_form, &HeaderForm::picked, this, &StartInspectionScreen::showErrors);
        layout->addWidget(m_form);
        m_notice = new ValidationNotice({});
        m_notice->setObjectName(QStringLiteral("startErrors"));
        layout->addWidget(m_notice);
    }
    m_list->setColumn(column);
    m_start->setEnabled(m_template != nullptr && !isBusy());
    // m_submitted outlives a change of template: once Start was pressed, the blank required fields
    // of a new header are marked at once.
    showErrors();
}

void StartInspectionScreen::rebuild()
{
    // The template list and the fleet changed: their dropdowns follow, typed text stays.
    if (m_templateSlot != nullptr) {
        QList<LookupDropdown::Entry> entries;
        for (const std::shared_ptr<Template> &tmpl : state().templates())
            entries.append({tmpl->id, tmpl->name});
        auto *dropdown = LookupDropdown::keyed(
            m_template ? m_template->id : QString(), entries,
            [this](const QString &id) {
                // Rebuilt after the dropdown has finished with its own signal.
                QMetaObject::invokeMethod(
                    this, [this, id] { chooseTemplate(id); }, Qt::QueuedConnection);
            },
            QStringLiteral("Choose a template"));
        dropdown->setObjectName(QStringLiteral("templateDropdown"));
        auto *field = new LabeledField(QStringLiteral("Template"), dropdown, true);
        // The old field is hidden straight away because deleteLater() keeps it until control
        // returns to the event loop, and until then it would still be painted beside its
        // successor.
        if (m_templateField) {
            m_templateSlot->removeWidget(m_templateField);
            m_templateField->hide();
            m_templateField->deleteLater();
        }
        m_templateSlot->addWidget(field);
        m_templateField = field;
    }
    if (m_form)
        m_form->refreshFleet();
}

void StartInspectionScreen::chooseTemplate(const QString &id)
{
    for (const std::shared_ptr<Template> &tmpl : state().templates()) {
        if (tmpl->id == id) {
            m_template = tmpl;
            break;
        }
    }
    // The choice arrives queued, so the template may have left the list by now. An id found
    // neither there nor in m_template leaves the page as it is.
    if (!m_template || m_template->id != id)
        return;
    // A new template starts a new header.
    m_baseline = prefilledValues(*m_template);
    // Read before buildColumn(), which replaces the focused dropdown and so loses the answer.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    buildColumn();
    // The dropdown the user chose with was replaced: the keyboard stays on its successor.
    if (hadFocus && m_templateField != nullptr) {
        if (auto *dropdown = m_templateField->findChild<LookupDropdown *>(QStringLiteral("templateDropdown")))
            dropdown->setFocus(Qt::OtherFocusReason);
    }
}

LabeledField *StartInspectionScreen::showErrors()
{
    if (m_notice == nullptr)
        return nullptr;
    // Before the first press of Start the list is empty, yet it is still passed on below, so the
    // notice and the field marks are set in every case where there is a notice.
    const QStringList messages
        = m_submitted && m_form ? errors(m_template.get(), m_form->values()) : QStringList();
    m_notice->setMessages(messages);
    return LabeledField::markFields(m_form, messages);
}

bool StartInspectionScreen::hasEdits() const
{
    return m_form && HeaderForm::differ(m_form->fields(), m_form->values(), m_baseline);
}

QFuture<void> StartInspectionScreen::start()
{
    if (isBusy() || !m_template || !m_form)
        co_return;
    // Set before showErrors(), which would otherwise show no messages on the first press.
    m_submitted = true;
    LabeledField *firstInvalid = showErrors();
    const OrderedMap<QString, QString> values = m_form->values();
    if (!errors(m_template.get(), values).isEmpty()) {
        // The messages stand under the last field, often below the fold.
        m_notice->reveal(firstInvalid);
        co_return;
    }
    // Lives in the coroutine frame, so it spans the co_await and ends on success and failure
    // alike. The isBusy() test above turns away a second start meanwhile.
    const BusyGuard busy(*this, m_start);
    const QString vesselName = m_form->vesselIn(values);
    std::shared_ptr<Inspection> inspection;
    try {
        inspection = co_await state().startInspection(m_template, values, state().vesselByName(vesselName));
    } catch (...) {
        if (isShown())
            showSnackBar(QStringLiteral("Could not start the inspection: %1")
                             .arg(errorText(std::current_exception())));
        co_return;
    }
    // The user may have moved on during the wait. The inspection is created all the same, but the
    // shell takes over only if this page is still on top.
    if (isShown() && app().navigator().top() == this)
        app().navigator().replace(new InspectionShell(app(), inspection));
}
