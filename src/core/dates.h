#pragma once

#include "date_time.h"

#include <QString>

#include <optional>
#include <utility>

// Stored and displayed forms of dates, date-times and date ranges. Stored texts are
// ISO-8601 (local time unless the text carries a zone); a date is stored as its local
// midnight, a range as two stored dates joined by "|".

// The ISO-8601 text of a value: YYYY-MM-DDTHH:mm:ss.mmm, then microseconds when not zero,
// then "Z" for a UTC instant.
QString isoText(const DateTime &value);
// Reads an ISO-8601 text; nullopt when the text is not one.
std::optional<DateTime> parseIso(const QString &text);

QString storeDate(const std::optional<DateTime> &value);
QString storeDateTime(const std::optional<DateTime> &value);
QString storeDateRange(const std::optional<DateTime> &start, const std::optional<DateTime> &end);
// nullopt for blank text or text that is not a date (the text is not trimmed first).
std::optional<DateTime> parseDate(const std::optional<QString> &text);

struct DateRange
{
    std::optional<DateTime> start;
    std::optional<DateTime> end;
};
DateRange parseDateRange(const QString &text);

// The calendar day of a value as written in it (a UTC value keeps its UTC day); none for none.
std::optional<QDate> dayOf(const std::optional<DateTime> &value);
// The day of a stored date text (parseDate); none when the text is not a date.
std::optional<QDate> parseDay(const QString &text);
// The local midnight that starts a day, the form a picked day is stored in; none for none.
std::optional<DateTime> atMidnight(std::optional<QDate> day);

// "dd MMM yyyy" and "dd MMM yyyy HH:mm", English month abbreviations.
QString formatDate(const std::optional<DateTime> &value);
QString formatDateTime(const std::optional<DateTime> &value);
QString formatDateRange(const QString &text);

bool hasTimeOfDay(const DateTime &value);
bool isDateRangeValue(const QString &text);
// True when the value lies before the start of today (local midnight).
bool isOverdue(const std::optional<DateTime> &value);

// True when the text is empty or holds white space only.
bool isBlank(const QString &text);
