#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>

// A calendar date and time of day with microseconds, either a local time of this computer
// or a UTC instant. QDateTime keeps only milliseconds, and stored time stamps must come back
// exactly as they were written, so the fields are held here.
class DateTime
{
public:
    DateTime() = default; // not a date-time: isValid() is false

    static DateTime local(QDate date, int hour = 0, int minute = 0, int second = 0, int microsecond = 0);
    static DateTime utc(QDate date, int hour = 0, int minute = 0, int second = 0, int microsecond = 0);
    // The current local time, to the microsecond.
    static DateTime now();
    // A local or UTC value from a QDateTime (milliseconds only); other time specs become local.
    static DateTime fromQDateTime(const QDateTime &value);

    bool isValid() const { return m_date.isValid(); }
    bool isUtc() const { return m_utc; }
    QDate date() const { return m_date; }
    int hour() const { return int(m_micros / 3'600'000'000LL); }
    int minute() const { return int(m_micros / 60'000'000LL % 60); }
    int second() const { return int(m_micros / 1'000'000LL % 60); }
    int millisecond() const { return int(m_micros / 1000 % 1000); }
    int microsecond() const { return int(m_micros % 1'000'000LL); } // within the second
    qint64 microsOfDay() const { return m_micros; }

    // The value as a QDateTime (milliseconds only).
    QDateTime toQDateTime() const;
    // The same instant as local time (a local value comes back unchanged).
    DateTime toLocal() const;
    // Microseconds since 1970-01-01T00:00Z of the instant this value stands for.
    qint64 toMicrosSinceEpoch() const;
    // The value moved by a number of microseconds, keeping local or UTC.
    DateTime addMicros(qint64 micros) const;

    // Same fields and the same kind (local or UTC).
    friend bool operator==(const DateTime &a, const DateTime &b)
    {
        return a.m_date == b.m_date && a.m_micros == b.m_micros && a.m_utc == b.m_utc;
    }
    // Orders by instant.
    friend std::strong_ordering operator<=>(const DateTime &a, const DateTime &b)
    {
        return a.toMicrosSinceEpoch() <=> b.toMicrosSinceEpoch();
    }

private:
    QDate m_date;
    qint64 m_micros = 0; // since the start of the day
    bool m_utc = false;
};
