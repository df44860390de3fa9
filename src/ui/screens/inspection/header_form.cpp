/*
 * Builds a form from a template's header fields and keeps the current value of each in m_values,
 * the one source that values() hands out. Typing writes straight into that map, while picks also
 * update the controls and emit picked(). Choosing a vessel spreads its particulars over the linked
 * fields through the same setter. The maps of rows, controls and text fields are keyed by field
 * id, so a value can be shown, or the selector's row replaced, without rebuilding the rest.
 */
#include "ui/screens/inspection/header_form.h"

#include "state/app_state.h"
#include "ui/controls/answer_control.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/text_label.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The "from vessel" badge of an auto-filled field: a boat and the words, in accent blue.
QWidget *fromVesselBadge()
{
    auto *badge = new QWidget;
    badge->setObjectName(QStringLiteral("fromVessel"));
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->setStyleSheet(
        QStringLiteral("QWidget#fromVessel { background: rgba(46, 95, 163, 20); border-radius: 9px; }"));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(6, 1, 8, 1);
    row->setSpacing(4);
    row->addWidget(iconLabel(Icon::boat, 12, palette::accentBlue));
    row->addWidget(textLabel(QStringLiteral("from vessel"), 11, 600, palette::accentBlue));
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return badge;
}

} // namespace

HeaderForm::HeaderForm(AppState &state, QList<TopicDef> fields, OrderedMap<QString, QString> values,
                       Mode mode, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_fields(std::move(fields))
    , m_values(std::move(values))
    , m_mode(mode)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (const TopicDef &field : m_fields) {
        QWidget *row = buildRow(field);
        m_layout->addWidget(row);
        m_rows.insert(field.id, row);
    }
}

bool HeaderForm::differ(const QList<TopicDef> &fields, const OrderedMap<QString, QString> &a,
                        const OrderedMap<QString, QString> &b)
{
    // Only ids in the field list count, so a stored value whose field is not in the list never
    // makes two headers differ.
    return std::any_of(fields.cbegin(), fields.cend(),
                       [&](const TopicDef &field) { return a.value(field.id) != b.value(field.id); });
}

QStringList HeaderForm::requiredErrors(const QList<TopicDef> &fields, const OrderedMap<QString, QString> &values)
{
    QStringList out;
    for (const TopicDef &field : fields) {
        // A value of spaces alone is blank here, though differ() compares it untrimmed and would
        // see it as a change from empty.
        if (field.required && values.value(field.id).trimmed().isEmpty())
            out.append(LabeledField::requiredMessage(field.label));
    }
    return out;
}

QString HeaderForm::vesselIn(const OrderedMap<QString, QString> &values) const
{
    for (const TopicDef &field : m_fields) {
        // The first selector in list order decides; further ones are not looked at.
        if (field.isVesselSelector())
            return values.value(field.id);
    }
    return {};
}

QWidget *HeaderForm::valueControl(const TopicDef &field)
{
    // The callback captures the id by value because the field may be a temporary, as the copy made
    // in buildAutoField() is, and the control outlives it. Typed text is not written back to the
    // control and emits no picked().
    QWidget *control = answercontrol::make(field, m_values.value(field.id), answercontrol::Place::headerForm,
                                           [this, id = field.id](const QString &value, bool typed) {
                                               // Typing only stores the text.
                                               if (typed)
                                                   m_values.insert(id, value);
                                               else
                                                   setPicked(id, value);
                                           });
    control->setObjectName(field.id);
    // Registered apart from the other controls so that setValue() can write the text directly
    // instead of going through answercontrol::show().
    if (auto *text = qobject_cast<QLineEdit *>(control))
        m_texts.insert(field.id, text);
    m_controls.insert(field.id, control);
    return control;
}

QWidget *HeaderForm::buildRow(const TopicDef &field)
{
    if (field.takesVesselParticular() && m_mode == Mode::start)
        return buildAutoField(field);
    QWidget *control = field.isVesselSelector() ? buildVesselSelector(field) : valueControl(field);
    return new LabeledField(field.label, control, field.required);
}

QWidget *HeaderForm::buildVesselSelector(const TopicDef &field)
{
    const QStringList names = m_state.vesselNames();
    const QString hint = m_mode == Mode::start && names.isEmpty()
        ? QStringLiteral("No vessels yet - add them in the admin area")
        : QStringLiteral("Choose a vessel");
    auto *selector = new LookupDropdown(
        m_values.value(field.id), names, [this, field](const QString &name) { selectVessel(field, name); },
        hint);
    selector->setObjectName(field.id);
    m_controls.insert(field.id, selector);
    return selector;
}

QWidget *HeaderForm::buildAutoField(const TopicDef &field)
{
    // One line of text whatever the field's type, with a hint of its own.
    TopicDef typed = field;
    // A number field stays a number and every other type becomes text. Only this copy changes;
    // m_fields keeps the template's type.
    typed.type = field.type == FieldType::number ? FieldType::number : FieldType::text;
    typed.hint = QStringLiteral("Auto-filled");
    auto *row = new LabeledField(field.label, valueControl(typed));
    row->addToLabelRow(fromVesselBadge());
    return row;
}

void HeaderForm::setValue(const QString &fieldId, const QString &value)
{
    m_values.insert(fieldId, value);
    // A text field takes the value even while it has the focus: the pick overwrites the typing.
    if (QLineEdit *text = m_texts.value(fieldId))
        text->setText(value);
    else if (QWidget *control = m_controls.value(fieldId))
        answercontrol::show(control, value);
}

void HeaderForm::setPicked(const QString &fieldId, const QString &value)
{
    setValue(fieldId, value);
    Q_EMIT picked();
}

void HeaderForm::selectVessel(const TopicDef &selector, const QString &name)
{
    setValue(selector.id, name);
    // A name the fleet does not have changes the selector alone, and the linked fields keep their
    // values.
    if (const std::optional<Vessel> vessel = m_state.vesselByName(name)) {
        for (const TopicDef &field : m_fields) {
            // This test also guards the dereference of vesselKey below.
            if (field.takesVesselParticular())
                setValue(field.id, vessel->value(*field.vesselKey));
        }
    }
    // Emitted once, after all linked fields are filled, so that a listener reads the finished set
    // and not a half-filled one. This is why the loop calls setValue() and not setPicked().
    Q_EMIT picked();
}

void HeaderForm::refreshFleet()
{
    // The selector's entries and hint come from the fleet, so a new selector takes them.
    for (const TopicDef &field : m_fields) {
        if (!field.isVesselSelector())
            continue;
        QWidget *old = m_rows.value(field.id);
        // Asked before the swap, because hiding the old row takes the focus away from it.
        const bool hadFocus = old->isAncestorOf(QApplication::focusWidget());
        // Takes the chosen name from m_values, so the choice carries over, and puts the new
        // selector into m_controls in place of the old one.
        QWidget *row = buildRow(field);
        // replaceWidget() hands back the layout item of the old row, which the caller must free;
        // the row widget itself is not deleted by this.
        delete m_layout->replaceWidget(old, row);
        m_rows.insert(field.id, row);
        old->hide();
        // Deleted from the event loop, so that code of the old row still on the call stack does
        // not lose its object.
        old->deleteLater();
        if (hadFocus)
            m_controls.value(field.id)->setFocus();
    }
}
