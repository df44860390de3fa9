/*
 * Builds the vessel and day parts of names for files made from an inspection. Both go through
 * Inspection::headerValue, so they use the values the user entered in the header.
 */
#include "core/file_name_parts.h"

#include "core/dates.h"
#include "core/inspection.h"

QString fileNameVessel(const Inspection &inspection)
{
    // Other characters are dropped, not replaced: "MV Ærø-1" gives "MV r-1". Trimming comes last
    // because a dropped character can leave a space at an end.
    QString vessel;
    for (const QChar c : inspection.headerValue(HeaderValue::vessel)) {
        const char16_t u = c.unicode();
        const bool asciiWord = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
            || (u >= u'0' && u <= u'9') || u == u'_' || u == u'-';
        if (asciiWord || c.isSpace())
            vessel.append(c);
    }
    return vessel.trimmed();
}

QString fileNameDay(const Inspection &inspection)
{
    const QString dateValue = inspection.headerValue(HeaderValue::date);
    // A range is tried first, then a single date; createdAt stays when neither parses.
    DateTime date = inspection.createdAt;
    if (const DateRange range = parseDateRange(dateValue); range.start)
        date = *range.start;
    else if (const std::optional<DateTime> parsed = parseDate(dateValue))
        date = *parsed;
    const QDate d = date.date();
    return QStringLiteral("%1-%2-%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}
