/*
 * Holds a date-time as a day plus the microseconds into it, and goes through QDateTime for time
 * zones and the epoch. QDateTime stops at milliseconds, so toLocal and toMicrosSinceEpoch add the
 * last three digits, m_micros % 1000, back afterwards.
 */
#include "date_time.h"

#include <QTime>

#include <chrono>

namespace {
constexpr qint64 microsPerDay = 86'400'000'000LL;

qint64 microsOf(int hour, int minute, int second, int microsecond)
{
    return ((qint64(hour) * 60 + minute) * 60 + second) * 1'000'000LL + microsecond;
}
} // namespace

DateTime DateTime::local(QDate date, int hour, int minute, int second, int microsecond)
{
    DateTime d;
    d.m_date = date;
    d.m_micros = microsOf(hour, minute, second, microsecond);
    return d;
}

DateTime DateTime::utc(QDate date, int hour, int minute, int second, int microsecond)
{
    DateTime d = local(date, hour, minute, second, microsecond);
    d.m_utc = true;
    return d;
}

DateTime DateTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    DateTime d;
    d.m_date = local.date();
    // Zone offsets are whole seconds, so the digits below the millisecond can be taken from the
    // epoch count.
    d.m_micros = qint64(local.time().msecsSinceStartOfDay()) * 1000 + micros % 1000;
    return d;
}

DateTime DateTime::fromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return {};
    const bool utc = value.timeSpec() == Qt::UTC;
    const QDateTime v = utc ? value : value.toLocalTime();
    DateTime d;
    d.m_date = v.date();
    d.m_micros = qint64(v.time().msecsSinceStartOfDay()) * 1000;
    d.m_utc = utc;
    return d;
}

QDateTime DateTime::toQDateTime() const
{
    if (!isValid())
        return {};
    return QDateTime(m_date, QTime::fromMSecsSinceStartOfDay(int(m_micros / 1000)),
                     m_utc ? Qt::UTC : Qt::LocalTime);
}

DateTime DateTime::toLocal() const
{
    if (!m_utc || !isValid())
        return *this;
    DateTime d = fromQDateTime(toQDateTime().toLocalTime());
    d.m_micros += m_micros % 1000;
    return d;
}

qint64 DateTime::toMicrosSinceEpoch() const
{
    // The smallest number puts invalid values ahead of valid ones when operator<=> compares them.
    if (!isValid())
        return std::numeric_limits<qint64>::min();
    return toQDateTime().toMSecsSinceEpoch() * 1000 + m_micros % 1000;
}

DateTime DateTime::addMicros(qint64 micros) const
{
    if (!isValid())
        return *this;
    // Works on the clock fields alone: a local value moved by 24 hours keeps its time of day.
    qint64 total = m_micros + micros;
    qint64 days = total / microsPerDay;
    total %= microsPerDay;
    // Division truncates towards zero, so a negative remainder borrows a day: a total of -1
    // becomes the last microsecond of the day before.
    if (total < 0) {
        total += microsPerDay;
        --days;
    }
    DateTime d = *this;
    d.m_date = m_date.addDays(days);
    d.m_micros = total;
    return d;
}
