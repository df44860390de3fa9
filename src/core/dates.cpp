/*
 * Converts dates between stored ISO-8601 text, DateTime and the displayed form. parseIso first
 * tries the fixed layout by position and then a regular expression; both fill an IsoFields, which
 * fromFields turns into a value. The store functions write an absent or invalid value as empty
 * text, and parseDate reads blank text as none, so a missing date survives the round trip.
 */
#include "dates.h"

#include <QRegularExpression>

namespace {

// Calendar years as written in ISO-8601 (year 0 is 1 BC) against QDate, which has no year 0.
int qdateYear(qint64 isoYear)
{
    // Year 0 becomes -1 and year -43 becomes -44; from year 1 on both counts agree. isoYear is the
    // reverse.
    return int(isoYear <= 0 ? isoYear - 1 : isoYear);
}
int isoYear(const QDate &date)
{
    return date.year() < 0 ? date.year() + 1 : date.year();
}

QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

const QString &monthAbbreviation(int month)
{
    static const QString names[12] = {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec"),
    };
    // The month must be 1 to 12. An invalid QDate has month 0, which would read before the array,
    // so callers check validity first.
    return names[month - 1];
}

} // namespace

QString isoText(const DateTime &value)
{
    if (!value.isValid())
        return {};
    const int year = isoYear(value.date());
    QString out;
    // The longest text with a four-digit year: 23 characters up to the milliseconds, 3 for the
    // microseconds and the Z.
    out.reserve(27);
    // Other years get a sign and six digits, which the regular expression in parseIso accepts:
    // 12345 is written as +012345.
    if (year >= 0 && year <= 9999)
        out += padded(year, 4);
    else
        out += (year < 0 ? QLatin1Char('-') : QLatin1Char('+')) + padded(std::abs(qint64(year)), 6);
    out += QLatin1Char('-') + padded(value.date().month(), 2) + QLatin1Char('-')
        + padded(value.date().day(), 2);
    out += QLatin1Char('T') + padded(value.hour(), 2) + QLatin1Char(':') + padded(value.minute(), 2)
        + QLatin1Char(':') + padded(value.second(), 2) + QLatin1Char('.') + padded(value.millisecond(), 3);
    // With a four-digit year this leaves 23 or 26 characters before the Z, the two lengths
    // canonicalFields takes.
    if (const int micros = value.microsecond() % 1000)
        out += padded(micros, 3);
    if (value.isUtc())
        out += QLatin1Char('Z');
    return out;
}

namespace {

struct IsoFields
{
    qint64 year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, micros = 0;
    bool utc = false;
    qint64 offsetMinutes = 0; // to subtract to get UTC
};

std::optional<DateTime> fromFields(const IsoFields &f)
{
    // Out-of-range fields roll over into the next unit, as in a calendar computation:
    // month 13 is January of the next year, day 0 the last day of the previous month.
    QDate date = QDate(qdateYear(f.year), 1, 1);
    if (!date.isValid())
        return std::nullopt;
    // Months go first, so that days count from the first of the target month: 30 February 2023
    // becomes 2 March.
    date = date.addMonths(int(f.month - 1)).addDays(f.day - 1);
    if (!date.isValid())
        return std::nullopt;
    // The time is added as one amount, so 24:00 becomes midnight of the next day.
    const qint64 micros = ((f.hour * 60 + f.minute) * 60 + f.second) * 1'000'000LL + f.micros;
    DateTime value = (f.utc ? DateTime::utc(date) : DateTime::local(date)).addMicros(micros);
    // An offset of +02:00 is 120 minutes, so 14:30 becomes 12:30 UTC.
    if (f.offsetMinutes)
        value = value.addMicros(-f.offsetMinutes * 60'000'000LL);
    if (!value.isValid())
        return std::nullopt;
    return value;
}

// The form every stored time stamp has, "YYYY-MM-DDTHH:mm:ss.mmm[uuu][Z]", read without the
// regular expression: loading a store reads hundreds of thousands of them.
std::optional<IsoFields> canonicalFields(QStringView t)
{
    qsizetype n = t.size();
    const bool utc = n > 0 && t[n - 1] == QLatin1Char('Z');
    if (utc)
        --n;
    // This test also guards the fixed positions read below, which are not checked against the
    // length again.
    if (n != 23 && n != 26)
        return std::nullopt;
    auto digits = [&t](qsizetype from, qsizetype count, qint64 &out) {
        qint64 v = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        return true;
    };
    if (t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || t[10] != QLatin1Char('T')
        || t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':') || t[19] != QLatin1Char('.'))
        return std::nullopt;
    IsoFields f;
    f.utc = utc;
    qint64 fraction = 0;
    if (!digits(0, 4, f.year) || !digits(5, 2, f.month) || !digits(8, 2, f.day) || !digits(11, 2, f.hour)
        || !digits(14, 2, f.minute) || !digits(17, 2, f.second) || !digits(20, n - 20, fraction))
        return std::nullopt;
    // Three digits are milliseconds, so .250 becomes 250000, while .250125 is already in
    // microseconds.
    f.micros = n == 23 ? fraction * 1000 : fraction;
    return f;
}

} // namespace

std::optional<DateTime> parseIso(const QString &text)
{
    if (const auto fields = canonicalFields(text))
        return fromFields(*fields);

    // Anchored on the whole text: a plain "$" would also match before a final line feed.
    static const QRegularExpression iso(QRegularExpression::anchoredPattern(
        QStringLiteral("([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)"
                       "(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?")));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A group that matched nothing is empty and reads as 0, so a date alone gives midnight.
    const auto number = [&m](int group) { return m.capturedView(group).toLongLong(); };

    IsoFields f;
    f.year = number(1);
    f.month = number(2);
    f.day = number(3);
    f.hour = number(4);
    f.minute = number(5);
    f.second = number(6);
    // Cut or filled to six digits: .5 becomes 500000, and .1234567 loses its 7 without rounding.
    QString fraction = m.captured(7).left(6);
    while (fraction.size() < 6)
        fraction += QLatin1Char('0');
    f.micros = fraction.toLongLong();
    // Group 8 is the whole zone part, a Z or an offset; either makes the value UTC, and without it
    // the time is local.
    f.utc = m.capturedLength(8) > 0;
    if (m.capturedLength(9) > 0) {
        const qint64 sign = m.capturedView(9) == QLatin1String("-") ? -1 : 1;
        // For example, -03:30 gives -210.
        f.offsetMinutes = sign * (number(10) * 60 + number(11));
    }
    return fromFields(f);
}

QString storeDate(const std::optional<DateTime> &value)
{
    if (!value || !value->isValid())
        return {};
    // Rebuilt from the day alone, which drops the time and the UTC mark: 22:15 UTC on 1 May is
    // stored as local midnight of 1 May.
    return isoText(DateTime::local(value->date()));
}

QString storeDateTime(const std::optional<DateTime> &value)
{
    if (!value || !value->isValid())
        return {};
    return isoText(*value);
}

QString storeDateRange(const std::optional<DateTime> &start, const std::optional<DateTime> &end)
{
    // The bar is written even when both sides are empty, so isDateRangeValue still recognises the
    // text.
    return storeDate(start) + QLatin1Char('|') + storeDate(end);
}

std::optional<DateTime> parseDate(const std::optional<QString> &text)
{
    if (!text || isBlank(*text))
        return std::nullopt;
    return parseIso(*text);
}

DateRange parseDateRange(const QString &text)
{
    if (isBlank(text))
        return {};
    const QStringList pieces = text.split(QLatin1Char('|'));
    // A text without a bar is no range, even if it holds a date; pieces after the second are
    // ignored.
    if (pieces.size() < 2)
        return {};
    DateRange range {parseDate(pieces[0]), parseDate(pieces[1])};
    // A reversed range is put in order, but only when both ends could be read.
    if (range.start && range.end && *range.end < *range.start)
        std::swap(range.start, range.end);
    return range;
}

std::optional<QDate> dayOf(const std::optional<DateTime> &value)
{
    return value && value->isValid() ? std::optional<QDate>(value->date()) : std::nullopt;
}

std::optional<QDate> parseDay(const QString &text)
{
    return dayOf(parseDate(text));
}

std::optional<DateTime> atMidnight(std::optional<QDate> day)
{
    return day && day->isValid() ? std::optional<DateTime>(DateTime::local(*day)) : std::nullopt;
}

QString formatDate(const std::optional<DateTime> &value)
{
    if (!value || !value->isValid())
        return {};
    const QDate d = value->date();
    return padded(d.day(), 2) + QLatin1Char(' ') + monthAbbreviation(d.month()) + QLatin1Char(' ')
        + padded(isoYear(d), 4);
}

QString formatDateTime(const std::optional<DateTime> &value)
{
    if (!value || !value->isValid())
        return {};
    return formatDate(value) + QLatin1Char(' ') + padded(value->hour(), 2) + QLatin1Char(':')
        + padded(value->minute(), 2);
}

QString formatDateRange(const QString &text)
{
    const DateRange range = parseDateRange(text);
    if (range.start && range.end)
        return formatDate(range.start) + QStringLiteral(" - ") + formatDate(range.end);
    // A range with one end is shown like a single date.
    if (range.start)
        return formatDate(range.start);
    if (range.end)
        return formatDate(range.end);
    return {};
}

bool hasTimeOfDay(const DateTime &value)
{
    // Seconds do not count, in line with formatDateTime, which shows none: 00:00:59 has no time of
    // day.
    return value.hour() != 0 || value.minute() != 0;
}

bool isDateRangeValue(const QString &text)
{
    return text.contains(QLatin1Char('|'));
}

bool isOverdue(const std::optional<DateTime> &value)
{
    if (!value || !value->isValid())
        return false;
    // Midnight today is not before itself, so a stored date becomes overdue only on the following
    // day.
    return *value < DateTime::local(QDate::currentDate());
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}
