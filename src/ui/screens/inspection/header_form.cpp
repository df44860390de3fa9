#include "ui/screens/inspection/header_form.h"

#include "core/dates.h"
#include "state/app_state.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/labeled_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/text_label.h"
#include "ui/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QVBoxLayout>

namespace {

std::optional<QDate> dateOf(const QString &text)
{
    const std::optional<DateTime> value = parseDate(text);
    return value ? std::optional<QDate>(value->date()) : std::nullopt;
}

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
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const TopicDef &field : m_fields) {
        auto *slot = new QVBoxLayout;
        slot->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(slot);
        m_slots.insert(field.id, slot);
        QWidget *control = buildControl(field);
        slot->addWidget(control);
        m_controls.insert(field.id, control);
    }
}

bool HeaderForm::differ(const QList<TopicDef> &fields, const OrderedMap<QString, QString> &a,
                        const OrderedMap<QString, QString> &b)
{
    return std::any_of(fields.cbegin(), fields.cend(),
                       [&](const TopicDef &field) { return a.value(field.id) != b.value(field.id); });
}

bool HeaderForm::isLinked(const TopicDef &field) const
{
    return field.vesselKey && !field.isVesselSelector();
}

QLineEdit *HeaderForm::buildTextField(const TopicDef &field, const QString &hint)
{
    auto *edit = new QLineEdit(m_values.value(field.id));
    edit->setObjectName(field.id);
    edit->setPlaceholderText(hint);
    if (field.type == FieldType::number)
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Typing stores the text and rebuilds nothing.
    connect(edit, &QLineEdit::textEdited, this,
            [this, id = field.id](const QString &text) { m_values.insert(id, text); });
    m_texts.insert(field.id, edit);
    return edit;
}

QWidget *HeaderForm::buildAutoField(const TopicDef &field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(5);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *label = textLabel(field.label, 12.5, 600, palette::labelText);
    label->setWordWrap(true);
    row->addWidget(label);
    row->addWidget(fromVesselBadge());
    row->addStretch(1);
    column->addLayout(row);
    QLineEdit *edit = buildTextField(field, QStringLiteral("Auto-filled"));
    edit->setAccessibleName(field.label);
    label->setBuddy(edit);
    column->addWidget(edit);
    return box;
}

QWidget *HeaderForm::buildControl(const TopicDef &field)
{
    const QString value = m_values.value(field.id);
    const QString id = field.id;
    QWidget *control = nullptr;
    if (field.isVesselSelector()) {
        const QStringList names = m_state.vesselNames();
        const QString hint = m_mode == Mode::start && names.isEmpty()
            ? QStringLiteral("No vessels yet - add them in the admin area")
            : QStringLiteral("Choose a vessel");
        control = new LookupDropdown(
            value, names, [this, field](const QString &name) { selectVessel(field, name); }, hint);
    } else if (isLinked(field) && m_mode == Mode::start) {
        return buildAutoField(field);
    } else {
        switch (field.type) {
        case FieldType::dateRange:
            control = new DateRangeField(value, [this, id](const QString &range) { setPicked(id, range); });
            break;
        case FieldType::dropdown:
            control = new LookupDropdown(
                value, field.options, [this, id](const QString &text) { setPicked(id, text); },
                QStringLiteral("Select..."));
            break;
        case FieldType::dateTime:
            control = new DateTimeField(
                parseDate(value),
                [this, id](std::optional<DateTime> picked) { setPicked(id, storeDateTime(picked)); },
                QStringLiteral("Select a date and time"));
            break;
        case FieldType::date:
            control = new DateField(
                dateOf(value),
                [this, id](std::optional<QDate> picked) {
                    setPicked(
                        id,
                        storeDate(picked ? std::optional<DateTime>(DateTime::local(*picked)) : std::nullopt));
                },
                QStringLiteral("Select a date"));
            break;
        default:
            control = buildTextField(field, field.hint.value_or(QString()));
            break;
        }
    }
    control->setObjectName(field.id);
    return new LabeledField(field.label, control, field.required);
}

void HeaderForm::setPicked(const QString &fieldId, const QString &value)
{
    m_values.insert(fieldId, value);
    refreshLater(fieldId);
    Q_EMIT picked();
}

void HeaderForm::selectVessel(const TopicDef &selector, const QString &name)
{
    m_values.insert(selector.id, name);
    refreshLater(selector.id);
    if (const std::optional<Vessel> vessel = m_state.vesselByName(name)) {
        for (const TopicDef &field : m_fields) {
            if (!isLinked(field))
                continue;
            const QString value = vessel->value(*field.vesselKey);
            m_values.insert(field.id, value);
            if (QLineEdit *edit = m_texts.value(field.id))
                edit->setText(value);
            else
                refreshLater(field.id);
        }
    }
    Q_EMIT picked();
}

void HeaderForm::refreshPicks()
{
    for (const TopicDef &field : m_fields) {
        if (!m_texts.contains(field.id))
            refresh(field.id);
    }
}

void HeaderForm::refreshLater(const QString &fieldId)
{
    // The control that reported the pick is still handling its own signal: replace it after.
    QMetaObject::invokeMethod(
        this, [this, fieldId] { refresh(fieldId); }, Qt::QueuedConnection);
}

void HeaderForm::refresh(const QString &fieldId)
{
    QVBoxLayout *slot = m_slots.value(fieldId);
    QWidget *old = m_controls.value(fieldId);
    if (slot == nullptr || old == nullptr || m_texts.contains(fieldId))
        return;
    const auto field = std::find_if(m_fields.cbegin(), m_fields.cend(),
                                    [&](const TopicDef &f) { return f.id == fieldId; });
    QWidget *control = buildControl(*field);
    slot->addWidget(control);
    m_controls.insert(fieldId, control);
    const bool hadFocus = old->isAncestorOf(QApplication::focusWidget());
    slot->removeWidget(old);
    old->hide();
    old->deleteLater();
    if (hadFocus) {
        if (LabeledField *labeled = qobject_cast<LabeledField *>(control))
            labeled->child()->setFocus();
    }
}
