/*
 * Implements an input box for one local date. Opening the box leads through pick to a coroutine
 * that waits on the platform's picker, and a chosen date goes to the owner's callback through
 * report. The field does not store the pick: m_value changes only in setValue, which the owner
 * calls with the date it accepted.
 */
#include "ui/controls/date_field.h"

#include "core/dates.h"
#include "state/future_coroutine.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/platform.h"

namespace {

QString displayText(std::optional<QDate> value)
{
    return value && value->isValid() ? formatDate(DateTime::local(*value)) : QString();
}

} // namespace

// Each missing bound is filled from today's year: with today in 2025 the range is 1 January 2015
// to 1 January 2035. A value in 2040 then starts the picker at the last day, 1 January 2035.
DateField::PickerBounds DateField::pickerBounds(std::optional<QDate> value, std::optional<QDate> firstDate,
                                                std::optional<QDate> lastDate, QDate today)
{
    PickerBounds bounds;
    bounds.first = firstDate.value_or(QDate(today.year() - 10, 1, 1));
    bounds.last = lastDate.value_or(QDate(today.year() + 10, 1, 1));
    bounds.initial = value.value_or(today);
    if (bounds.initial < bounds.first)
        bounds.initial = bounds.first;
    if (bounds.initial > bounds.last)
        bounds.initial = bounds.last;
    return bounds;
}

DateField::DateField(std::optional<QDate> value, OnChange onChange, const QString &hint,
                     std::optional<QDate> firstDate, std::optional<QDate> lastDate, QWidget *parent)
    : PickerBox(displayText(value), hint, Icon::calendar, parent)
    , m_value(value && value->isValid() ? value : std::nullopt)
    , m_onChange(std::move(onChange))
    , m_firstDate(firstDate)
    , m_lastDate(lastDate)
{ }

void DateField::setValue(std::optional<QDate> value)
{
    // An invalid date counts as none, so m_value is either empty or valid and the comparison below
    // treats both forms of "no date" alike.
    if (value && !value->isValid())
        value.reset();
    if (value == m_value)
        return;
    m_value = value;
    setText(displayText(value));
}

void DateField::setBounds(std::optional<QDate> firstDate, std::optional<QDate> lastDate)
{
    m_firstDate = firstDate;
    m_lastDate = lastDate;
}

void DateField::pick()
{
    pickDate();
}

QFuture<void> DateField::pickDate()
{
    HullmarkApp *app = HullmarkApp::of(this);
    if (app == nullptr)
        co_return;
    // Worked out before the wait, so a setBounds call while the picker is open counts from the
    // next opening.
    const PickerBounds bounds = pickerBounds(m_value, m_firstDate, m_lastDate, QDate::currentDate());
    // Resumes only while this field exists.
    const std::optional<QDate> picked
        = co_await app->platform().pickDate(this, bounds.first, bounds.last, bounds.initial);
    if (picked)
        report(picked);
}

void DateField::clear()
{
    report(std::nullopt);
}

void DateField::report(std::optional<QDate> value)
{
    const OnChange onChange = m_onChange; // the owner may rebuild and delete this field
    if (onChange)
        onChange(value);
}
