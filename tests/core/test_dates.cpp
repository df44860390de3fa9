/*
 * Checks how date and time texts are read, written back in the stored form and shown to the user,
 * and what form new ids take. Qt Test calls the private slots, and a slot ending in _data fills a
 * table that the slot of the same base name then fetches row by row. Most checks go from text
 * through the reader to a value and back to text, so a fault in either direction shows up as a
 * text difference. The slots share no state, so each can be run alone.
 */
#include "core/dates.h"
#include "core/ids.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a table with its test by name alone: renaming one of the two slots without the
    // other leaves the test without its rows.
    void readerAcceptsAndRejects_data();
    void readerAcceptsAndRejects();
    void storedTextsRoundTrip_data();
    void storedTextsRoundTrip();
    void storeForms();
    void daysOfTexts_data();
    void daysOfTexts();
    void ranges_data();
    void ranges();
    void displayForms();
    void timeOfDayAndOverdue();
    void nowKeepsMicrosecondsThroughText();
    void newIdsAreRandomVersion4();
};

void TestDates::readerAcceptsAndRejects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the value written back, empty when not a date

    // Both texts are decoded as UTF-8, which the row with escaped non-ASCII digits depends on.
    auto row = [](const char *name, const char *text, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(expected);
    };
    row("stored date-time", "2026-03-05T14:07:00.000", "2026-03-05T14:07:00.000");
    row("microseconds", "2026-03-05T14:07:00.000123", "2026-03-05T14:07:00.000123");
    row("date only", "2026-03-05", "2026-03-05T00:00:00.000");
    row("no separators", "20260305T140709", "2026-03-05T14:07:09.000");
    row("blank instead of T", "2026-03-05 14:07", "2026-03-05T14:07:00.000");
    row("hours only", "2026-03-05T14", "2026-03-05T14:00:00.000");
    row("comma fraction", "2026-03-05T14:07:09,5", "2026-03-05T14:07:09.500");
    // Digits past the sixth are dropped, not rounded: .1234567 would round to .123457, but .123456
    // is expected.
    row("finer than micro is cut", "2026-03-05T14:07:09.1234567", "2026-03-05T14:07:09.123456");
    row("utc", "2026-03-05T14:07:00.000Z", "2026-03-05T14:07:00.000Z");
    row("lower z after blank", "2026-03-05T14:07 z", "2026-03-05T14:07:00.000Z");
    // A text with an offset becomes a UTC value and the offset itself is not kept: 14:07 at +02:00
    // is written as 12:07Z.
    row("offset", "2026-03-05T14:07:00+02:00", "2026-03-05T12:07:00.000Z");
    // Converting can change the day: 23:30 plus 1 h 30 min is 01:00 on the 6th.
    row("negative offset no colon", "2026-03-05T23:30-0130", "2026-03-06T01:00:00.000Z");
    row("offset hours only", "2026-03-05T01:00+02", "2026-03-04T23:00:00.000Z");
    row("six digit year", "+012026-03-05", "+012026-03-05T00:00:00.000");
    // Out-of-range months and days carry over instead of being refused: month 13 of 2026 is
    // January 2027, and day 0 of March is the last day of February.
    row("month rolls over", "2026-13-01", "2027-01-01T00:00:00.000");
    row("day zero rolls back", "2026-03-00", "2026-02-28T00:00:00.000");
    row("empty", "", "");
    row("leading blank", " 2026-03-05", "");
    row("trailing blank", "2026-03-05 ", "");
    row("slashes", "05/03/2026", "");
    row("three digit year", "026-03-05", "");
    row("seven digit year", "2026000-03-05", "");
    row("zone without time", "2026-03-05Z", "");
    row("single digit month", "2026-3-05", "");
    row("words", "yesterday", "");
    // These bytes are the year 2026 in Arabic-Indic digits. A digit test that accepts Unicode
    // digits would let them through, so the reader has to accept ASCII digits only.
    row("arabic-indic digits", "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-03-05", "");
    row("fraction without digits", "2026-03-05T14:07:09.", "");
    // In a regular expression a plain $ also matches just before a final line feed. The three rows
    // cover the places where a text can end: after the date, the time and the zone.
    row("trailing line feed", "2026-03-05\n", "");
    row("trailing line feed after time", "2026-03-05T14:07:00.000\n", "");
    row("trailing line feed after zone", "2026-03-05T14:07Z\n", "");
}

void TestDates::readerAcceptsAndRejects()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const auto value = parseIso(text);
    // A refused text gives a null QString, which compares equal to the empty expected text.
    QCOMPARE(value ? isoText(*value) : QString(), expected);
}

void TestDates::storedTextsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("millis") << QStringLiteral("2026-03-05T14:07:09.120");
    QTest::newRow("micros") << QStringLiteral("2026-12-31T23:59:59.999999");
    QTest::newRow("utc micros") << QStringLiteral("2026-01-01T00:00:00.000001Z");
    // Year 0 and negative years have to survive too; a year outside four digits is written with a
    // sign and six digits.
    QTest::newRow("year 0") << QStringLiteral("0000-01-01T00:00:00.000");
    QTest::newRow("negative year") << QStringLiteral("-000044-03-15T12:00:00.000");
    QTest::newRow("leap day") << QStringLiteral("2028-02-29T00:00:00.000");
}

void TestDates::storedTextsRoundTrip()
{
    QFETCH(QString, text);
    const auto value = parseIso(text);
    QVERIFY(value);
    QCOMPARE(isoText(*value), text);
}

void TestDates::storeForms()
{
    const DateTime moment = DateTime::local(QDate(2026, 3, 5), 14, 7, 9);
    // The same moment loses its time of day in the date form and keeps it in the date-time form.
    QCOMPARE(storeDate(moment), QStringLiteral("2026-03-05T00:00:00.000"));
    QCOMPARE(storeDateTime(moment), QStringLiteral("2026-03-05T14:07:09.000"));
    QCOMPARE(storeDateTime(std::nullopt), QString());
    // The bar stays when the end is missing, so the text can still be told from a plain date.
    QCOMPARE(storeDateRange(moment, std::nullopt), QStringLiteral("2026-03-05T00:00:00.000|"));
    QCOMPARE(parseDate(QStringLiteral("   ")), std::nullopt);
    QCOMPARE(parseDate(std::nullopt), std::nullopt);
}

void TestDates::daysOfTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day"); // null: none
    QTest::addColumn<QString>("stored"); // the day stored again as a date

    QTest::newRow("stored date") << "2026-03-05T00:00:00.000" << QDate(2026, 3, 5)
                                 << "2026-03-05T00:00:00.000";
    QTest::newRow("time of day dropped")
        << "2026-03-05T23:59:00.000" << QDate(2026, 3, 5) << "2026-03-05T00:00:00.000";
    // The day is taken as written, without conversion to local time; east of UTC, 23:30Z would
    // otherwise fall on 6 March.
    QTest::newRow("a UTC instant keeps its own day")
        << "2026-03-05T23:30:00.000Z" << QDate(2026, 3, 5) << "2026-03-05T00:00:00.000";
    QTest::newRow("blank") << "  " << QDate() << "";
    QTest::newRow("not a date") << "tomorrow" << QDate() << "";
}

void TestDates::daysOfTexts()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QFETCH(QString, stored);
    const std::optional<QDate> read = parseDay(text);
    QCOMPARE(read.value_or(QDate()), day);
    // Checked separately because value_or gives the same null QDate for no value and for an
    // optional that holds a null date.
    QCOMPARE(read.has_value(), day.isValid());
    // The direct way to a day and the way through a full date-time must agree for every row.
    QCOMPARE(dayOf(parseDate(text)), read);
    QCOMPARE(storeDate(atMidnight(read)), stored);
    // A null QDate counts as no day, so it must not become a moment at midnight.
    QCOMPARE(atMidnight(QDate()), std::nullopt);
}

void TestDates::ranges_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("isRange");
    QTest::newRow("both") << QStringLiteral("2026-03-05T00:00:00.000|2026-03-07T00:00:00.000")
                          << QStringLiteral("05 Mar 2026 - 07 Mar 2026") << true;
    // The two ends are put in order on reading, so the earlier day is shown first.
    QTest::newRow("swapped") << QStringLiteral("2026-03-07T00:00:00.000|2026-03-05T00:00:00.000")
                             << QStringLiteral("05 Mar 2026 - 07 Mar 2026") << true;
    QTest::newRow("start only") << QStringLiteral("2026-03-05T00:00:00.000|") << QStringLiteral("05 Mar 2026")
                                << true;
    QTest::newRow("end only") << QStringLiteral("|2026-03-07T00:00:00.000") << QStringLiteral("07 Mar 2026")
                              << true;
    // The bar alone makes a text a range, even when neither end is given and there is nothing to
    // show.
    QTest::newRow("bar only") << QStringLiteral("|") << QString() << true;
    QTest::newRow("plain date") << QStringLiteral("2026-03-05T00:00:00.000") << QString() << false;
    // Were the third piece used, the 2020 date would change the range.
    QTest::newRow("extra pieces ignored") << QStringLiteral("2026-03-05|2026-03-06|2020-01-01")
                                          << QStringLiteral("05 Mar 2026 - 06 Mar 2026") << true;
    QTest::newRow("blank") << QStringLiteral("  ") << QString() << false;
}

void TestDates::ranges()
{
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(bool, isRange);
    QCOMPARE(formatDateRange(text), display);
    QCOMPARE(isDateRangeValue(text), isRange);
    const DateRange r = parseDateRange(text);
    // The order can be checked only when both ends are present; open ranges skip it.
    if (r.start && r.end)
        QVERIFY(*r.start <= *r.end);
}

void TestDates::displayForms()
{
    // The 59 seconds show that the display cuts to the minute: 14:07, not 14:08.
    const DateTime moment = DateTime::local(QDate(2026, 3, 5), 14, 7, 59);
    QCOMPARE(formatDate(moment), QStringLiteral("05 Mar 2026"));
    QCOMPARE(formatDateTime(moment), QStringLiteral("05 Mar 2026 14:07"));
    QCOMPARE(formatDate(DateTime::local(QDate(2026, 12, 25))), QStringLiteral("25 Dec 2026"));
    QCOMPARE(formatDate(std::nullopt), QString());
    QCOMPARE(formatDateTime(std::nullopt), QString());
}

void TestDates::timeOfDayAndOverdue()
{
    const QDate today = QDate::currentDate();
    // Seconds alone do not count as a time of day; 00:00:59 is still a bare date, while 00:01 is
    // not.
    QVERIFY(!hasTimeOfDay(DateTime::local(today, 0, 0, 59)));
    QVERIFY(hasTimeOfDay(DateTime::local(today, 0, 1)));
    // Due today is not overdue, though midnight today has already passed; the day decides, not the
    // moment.
    QVERIFY(!isOverdue(DateTime::local(today)));
    QVERIFY(isOverdue(DateTime::local(today.addDays(-1), 23, 59)));
    QVERIFY(!isOverdue(std::nullopt));
}

void TestDates::nowKeepsMicrosecondsThroughText()
{
    // Time stamps from the clock carry microseconds; they must survive a write and read.
    for (int i = 0; i < 50; ++i) {
        // Repeated readings give varied fractions, where a single one might happen to fall on a
        // whole millisecond.
        const DateTime now = DateTime::now();
        const auto back = parseIso(storeDateTime(now));
        QVERIFY(back);
        QCOMPARE(*back, now);
    }
}

void TestDates::newIdsAreRandomVersion4()
{
    // The third group starts with the version digit 4, and the fourth with 8, 9, a or b, the
    // values that the variant bits allow. Upper case and braces do not match.
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = newId();
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        seen.insert(id);
    }
    // A set drops duplicates, so a size of 1000 means that no id came twice.
    QCOMPARE(seen.size(), 1000);
}

// Supplies a main function that needs no display. The moc include after it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
