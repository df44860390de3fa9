/*
 * Implements an input box for a local date and time, asked for in two pickers one after the other.
 * A single coroutine runs both steps and reports once at the end, so the owner never receives a
 * day without its time. As the report leaves m_value alone, the owner shows the new moment by
 * calling setValue.
 */
#include "ui/controls/date_time_field.h"

#include "core/dates.h"
#include "state/future_coroutine.h"
#include "ui/controls/date_field.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/platform.h"

#include <QTime>

namespace {

bool hasValue(const std::optional<DateTime> &value)
{
    return value && value->isValid();
}

} // namespace

DateTimeField::DateTimeField(std::optional<DateTime> value, OnChange onChange, const QString &hint,
                             QWidget *parent)
    : PickerBox(formatDateTime(value), hint, Icon::event, parent)
    , m_value(hasValue(value) ? value : std::nullopt)
    , m_onChange(std::move(onChange))
{ }

// An invalid moment becomes none first, so later code may read m_value's date and hour whenever it
// is set.
void DateTimeField::setValue(std::optional<DateTime> value)
{
    if (!hasValue(value))
        value.reset();
    if (value == m_value)
        return;
    m_value = value;
    setText(formatDateTime(value));
}

void DateTimeField::pick()
{
    pickDateAndTime();
}

QFuture<void> DateTimeField::pickDateAndTime()
{
    HullmarkApp *app = HullmarkApp::of(this);
    if (app == nullptr)
        co_return;
    const std::optional<QDate> day = m_value ? std::optional<QDate>(m_value->date()) : std::nullopt;
    // Borrows the date field's default range, so a stored day more than about ten years away opens
    // the picker at the nearest bound.
    const DateField::PickerBounds bounds
        = DateField::pickerBounds(day, std::nullopt, std::nullopt, QDate::currentDate());
    // Each step resumes only while this field exists.
    const std::optional<QDate> picked
        = co_await app->platform().pickDate(this, bounds.first, bounds.last, bounds.initial);
    if (!picked)
        co_return;
    // Looked up afresh after the wait instead of reusing the pointer found before it.
    app = HullmarkApp::of(this);
    if (app == nullptr)
        co_return;
    // Only hours and minutes are offered: at 14:35:50 with no value, the time picker starts at
    // 14:35.
    const QTime now = QTime::currentTime();
    const QTime initial
        = m_value ? QTime(m_value->hour(), m_value->minute()) : QTime(now.hour(), now.minute());
    const std::optional<QTime> time = co_await app->platform().pickTime(this, initial);
    report(DateTime::local(*picked, time ? time->hour() : 0, time ? time->minute() : 0));
}

void DateTimeField::clear()
{
    report(std::nullopt);
}

void DateTimeField::report(std::optional<DateTime> value)
{
    const OnChange onChange = m_onChange; // the owner may rebuild and delete this field
    if (onChange)
        onChange(value);
}
