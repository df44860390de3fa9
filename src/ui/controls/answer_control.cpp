/*
 * Builds the input control for a stored value by switching on the field's type, and later
 * refreshes or locks that control. Each control make() returns reports a user's change through
 * OnChange as new stored text. show() and setReadOnly() get a plain QWidget and find the concrete
 * control with qobject_cast, so a control class added to make() needs a branch in show() too.
 */
#include "ui/controls/answer_control.h"

#include "core/dates.h"
#include "ui/controls/choice_buttons.h"
#include "ui/controls/date_field.h"
#include "ui/controls/date_range_field.h"
#include "ui/controls/date_time_field.h"
#include "ui/controls/line_field.h"
#include "ui/controls/lookup_dropdown.h"
#include "ui/controls/multi_line_field.h"
#include "ui/kit/theme.h"

namespace answercontrol {

namespace {

// Used when a choice field names no options. A chip reports its own label as the stored text and
// is selected only on an exact match, so changing a word here leaves older answers with no
// selected chip.
const QStringList defaultChoices {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("N/A")};

// The topic's own hint on a card, else the control's.
QString hintFor(const TopicDef &field, Place place, const QString &fallback)
{
    // A hint that is set but empty counts as none, so the card still shows the fallback.
    if (place == Place::topicCard && field.hint && !field.hint->isEmpty())
        return *field.hint;
    return fallback;
}

LineField *lineField(const TopicDef &field, const QString &value, Place place, const OnChange &onChange,
                     QWidget *parent)
{
    auto *line = new LineField(value, parent);
    const bool number = field.type == FieldType::number;
    if (place == Place::topicCard) {
        line->setFont(appFont(15));
        line->setPlaceholderText(
            hintFor(field, place, number ? QStringLiteral("Number") : QStringLiteral("Text field")));
        if (number)
            line->setNumbersOnly();
    } else {
        // No fallback here: without a hint the placeholder stays empty.
        line->setPlaceholderText(field.hint.value_or(QString()));
        // Input method hints only advise an on-screen keyboard; they reject no typed character.
        if (number)
            line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    QObject::connect(line, &LineField::edited, line,
                     [onChange](const QString &text) { onChange(text, true); });
    return line;
}

} // namespace

QWidget *make(const TopicDef &field, const QString &value, Place place, OnChange onChange, QWidget *parent)
{
    // For controls whose change is complete at once: typed is false.
    const auto picked = [onChange](const QString &text) { onChange(text, false); };
    switch (field.type) {
    case FieldType::text:
    case FieldType::number:
        return lineField(field, value, place, onChange, parent);
    case FieldType::multiline: {
        if (place == Place::headerForm)
            return lineField(field, value, place, onChange, parent);
        auto *multi = new MultiLineField(value, 3, 8, parent);
        multi->setFont(appFont(15));
        multi->setPlaceholderText(hintFor(field, place, QStringLiteral("Text field")));
        QObject::connect(multi, &MultiLineField::edited, multi,
                         [onChange](const QString &text) { onChange(text, true); });
        return multi;
    }
    case FieldType::choice:
        // The options are not consulted here: any text can be entered, and it is reported as
        // typed.
        if (place == Place::headerForm)
            return lineField(field, value, place, onChange, parent);
        return new ChoiceButtons(field.options.isEmpty() ? defaultChoices : field.options, value, picked,
                                 parent);
    case FieldType::date:
        // The day goes from stored text through parseDay() and back through atMidnight() and
        // storeDate(). The optional is passed on unchecked, so an empty one takes the same path.
        return new DateField(
            parseDay(value), [picked](std::optional<QDate> day) { picked(storeDate(atMidnight(day))); },
            hintFor(field, place, QStringLiteral("Select a date")), std::nullopt, std::nullopt, parent);
    case FieldType::dateTime:
        return new DateTimeField(
            parseDate(value), [picked](std::optional<DateTime> moment) { picked(storeDateTime(moment)); },
            hintFor(field, place, QStringLiteral("Select a date and time")), parent);
    case FieldType::dateRange:
        // The range control takes and reports the stored text itself, so nothing is parsed here.
        return new DateRangeField(value, picked, parent);
    case FieldType::dropdown:
        return new LookupDropdown(value, field.options, picked, QStringLiteral("Select..."), true, parent);
    }
    // A type without a case ends here, so the caller still gets a widget to place; show() leaves
    // such a widget alone.
    return new QWidget(parent);
}

void show(QWidget *control, const QString &value)
{
    // Dates are parsed with the same functions as in make(), so both read a stored text alike.
    if (auto *line = qobject_cast<LineField *>(control))
        line->setModelText(value);
    else if (auto *multi = qobject_cast<MultiLineField *>(control))
        multi->setModelText(value);
    else if (auto *date = qobject_cast<DateField *>(control))
        date->setValue(parseDay(value));
    else if (auto *moment = qobject_cast<DateTimeField *>(control))
        moment->setValue(parseDate(value));
    else if (auto *range = qobject_cast<DateRangeField *>(control))
        range->setValue(value);
    else if (auto *dropdown = qobject_cast<LookupDropdown *>(control))
        dropdown->setValue(value);
    else if (auto *choices = qobject_cast<ChoiceButtons *>(control))
        choices->setValue(value);
}

void setReadOnly(QWidget *control, bool readOnly)
{
    // Text controls have their own read-only state because a disabled widget could not be selected
    // from. Passing false unlocks either kind again.
    if (auto *line = qobject_cast<LineField *>(control))
        line->setReadOnly(readOnly);
    else if (auto *multi = qobject_cast<MultiLineField *>(control))
        multi->setReadOnly(readOnly);
    else
        control->setEnabled(!readOnly);
}

} // namespace answercontrol
