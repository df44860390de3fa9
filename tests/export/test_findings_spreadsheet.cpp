// The register spreadsheets as readers see them: the .xlsx read back by openpyxl, the .csv by
// Python's csv module, both through python3. A check skips when python3 (or openpyxl) is not
// installed, and fails instead when HULLMARK_REQUIRE_TOOLS is set (test.sh installs them).

#include "core/inspection.h"
#include "export/findings_csv.h"
#include "export/findings_xlsx.h"
#include "export/register_row.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Starts with an equals sign and holds quotes and a comma, so one string tests both formula
// handling and CSV quoting. The workbook must give it back unchanged as text, the CSV with an
// apostrophe in front.
const QString hostileTitle = QStringLiteral("=HYPERLINK(\"http://x\",\"y\")");
// A line break, a tab, Arabic (right to left) and an emoji outside the basic plane.
const QString mixedNotes
    = QStringLiteral("First line\nsecond\tcolumn, \u0633\u0641\u064A\u0646\u0629 \U0001F6A2");

// The read-back tests find these rows by position: below the header, row 1 is hostile, row 2 mixed
// and row 3 closed. Reordering them, or the values inside a row, breaks the indexes in readXlsx,
// xlsxReadBack and csvReadBack. Each call builds a fresh list, so a test may change its copy.
QList<RegisterRow> sampleRows()
{
    // The values fill the struct in column order: the inspection date is column B, the title E,
    // the due date J, the status K and the notes L. The status is given as text here and not
    // worked out from the due date, so the expected cells don't depend on the day of the run.
    RegisterRow hostile {QStringLiteral("Nordic Star"),
                         QDate(2026, 3, 14),
                         QStringLiteral("Vetting"),
                         QStringLiteral("4.2"),
                         hostileTitle,
                         QStringLiteral("Safety"),
                         QStringLiteral("Fire"),
                         QStringLiteral("Observation"),
                         QStringLiteral("Deck"),
                         QDate(2026, 4, 1),
                         QStringLiteral("Overdue"),
                         QStringLiteral("Seen at \"aft\" station")};
    // The row with gaps: an empty seventh value and no due date, which must come back as a blank
    // cell in the workbook and an empty field in the CSV.
    RegisterRow mixed {QStringLiteral("\u0627\u0644\u0628\u062D\u0631"),
                       QDate(2025, 12, 31),
                       QStringLiteral("Condition"),
                       QStringLiteral("7.1"),
                       QStringLiteral("Rust on hatch"),
                       QStringLiteral("Hull"),
                       QString(),
                       QStringLiteral("Non-conformity"),
                       QStringLiteral("Engine"),
                       std::nullopt,
                       QStringLiteral("Open"),
                       mixedNotes};
    // Its title and notes begin with a minus and an at sign, two more characters that the CSV must
    // guard with an apostrophe although the texts are harmless.
    RegisterRow closed {QStringLiteral("Nordic Star"),   QDate(2026, 1, 2),
                        QStringLiteral("Vetting"),       QStringLiteral("1.0"),
                        QStringLiteral("-5 mm wastage"), QStringLiteral("Hull"),
                        QStringLiteral("Plating"),       QStringLiteral("Observation"),
                        QStringLiteral("Deck"),          QDate(2026, 2, 1),
                        QStringLiteral("Closed"),        QStringLiteral("@crew")};
    return {hostile, mixed, closed};
}

// qEnvironmentVariableIntValue gives 0 for an unset variable and also for a value that is no
// integer, so "1" makes the tools required while "yes" does not.
bool toolsRequired()
{
    return qEnvironmentVariableIntValue("HULLMARK_REQUIRE_TOOLS") != 0;
}

// The first python3 that can import the module (Debian's python3-openpyxl lives beside the
// system interpreter, which need not be the first python3 on the path); empty when none.
QString pythonWith(const QString &module)
{
    // The interpreter on the path is tried first, then the system one. When both are the same
    // file, a failed import is merely tried twice.
    for (const QString &candidate :
         {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
        // findExecutable returns an empty string when the path has no python3, and the fixed
        // second candidate may not exist either.
        if (candidate.isEmpty() || !QFile::exists(candidate))
            continue;
        QProcess process;
        // The import runs in a process of its own: a missing module makes python3 exit with a code
        // other than 0, which is what the check below looks for.
        process.start(candidate, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        // waitForFinished is also false when the process could not start. The exit code means
        // something only after a normal exit, hence the status is checked before it.
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return candidate;
    }
    return {};
}

// A macro and not a function, because QFAIL and QSKIP return from the function they stand in,
// which has to be the test itself. It declares the variable named by its first argument in the
// test's scope, so that part stays outside the do block. The module must be a string literal,
// since it is joined to the literals of the messages. The failing case comes first, or the skip
// would hide it.
#define REQUIRE_PYTHON(python, module)                                                                       \
    const QString python = pythonWith(QStringLiteral(module));                                               \
    do {                                                                                                     \
        if (python.isEmpty() && toolsRequired())                                                             \
            QFAIL("python3 with " module " is not installed (HULLMARK_REQUIRE_TOOLS is set)");               \
        if (python.isEmpty())                                                                                \
            QSKIP("python3 with " module " is not installed");                                               \
    } while (false)

// Runs the script on the file and returns what it prints as JSON.
QJsonObject runScript(const QString &python, const QString &script, const QString &path)
{
    QProcess process;
    // With -c, Python puts "-c" in sys.argv[0], so the scripts find the path in sys.argv[1].
    process.start(python, {QStringLiteral("-c"), script, path});
    // A script that cannot start, runs over two minutes, crashes or raises an exception gives an
    // empty object, with Python's error text in the test log.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    // The scripts may print nothing but their JSON, as other output would make the parse fail and
    // the object empty. json.dumps writes characters outside ASCII as escapes, so the Arabic and
    // the emoji arrive whole whatever the encoding of the console.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// Indexes count from 0: rows[0] is the header, rows[1] the hostile row and rows[2] the mixed one,
// so rows[2][9] is the missing due date. The data types are reported beside the values because
// openpyxl gives a formula back as its text too: the title would read the same either way, and
// only "s" instead of "f" shows that it is a string.
const char *const readXlsx = R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.active
rows = list(sheet.iter_rows())
out = {
    'sheets': book.sheetnames,
    'headers': [c.value for c in rows[0]],
    'header_bold': all(c.font.b for c in rows[0]),
    'data_rows': len(rows) - 1,
    'freeze': sheet.freeze_panes,
    'filter': sheet.auto_filter.ref,
    'inspection_date_is_date': isinstance(rows[1][1].value, datetime.datetime),
    'inspection_date': rows[1][1].value.strftime('%Y-%m-%d') if rows[1][1].value else None,
    'due_missing': rows[2][9].value is None,
    'title_type': rows[1][4].data_type,
    'title': rows[1][4].value,
    'status_type': rows[1][10].data_type,
    'status': rows[1][10].value,
    'notes': rows[2][11].value,
    'notes_wrap': bool(rows[2][11].alignment.wrap_text),
    'title_wrap': bool(rows[1][4].alignment.wrap_text),
    'vessel': rows[2][0].value,
    'title_width': sheet.column_dimensions['E'].width,
}
print(json.dumps(out))
)";

// The file is read twice: as raw bytes to see whether the byte order mark is there, then as
// utf-8-sig, which removes the mark so that it does not stick to the first header. The empty
// newline argument leaves line breaks to the csv module, which keeps those inside quoted fields.
const char *const readCsv = R"(
import csv, json, sys
raw = open(sys.argv[1], 'rb').read()
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
print(json.dumps({'bom': raw.startswith(b'\xef\xbb\xbf'), 'rows': rows}))
)";

using Writer = std::function<void(const QString &path, const QList<RegisterRow> &rows)>;

} // namespace

// The macro specialises a Qt template and must therefore stand at global scope, outside the
// unnamed namespace. The type is a column of failedWriteLeavesNoFile_data.
Q_DECLARE_METATYPE(Writer)

class TestFindingsSpreadsheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four findings that differ in due date, closed flag and vessel cover the choice of status: no
    // date gives Open, yesterday Overdue, yesterday but closed Closed, and today still Open.
    void rowsOfAnInspection()
    {
        Inspection inspection;
        inspection.tmpl.name = QStringLiteral("Hull survey");
        TopicDef vessel;
        // The id links the field's definition to its value: initialData is keyed by it.
        vessel.id = QStringLiteral("h-vessel");
        vessel.label = QStringLiteral("Vessel");
        vessel.type = FieldType::text;
        inspection.tmpl.initialFields = {vessel};
        inspection.initialData.insert(vessel.id, QStringLiteral("MV Alpha"));
        // Dates counted from today keep the expected statuses the same on whatever day the test
        // runs.
        const QDate today = QDate::currentDate();
        Finding open;
        open.title = QStringLiteral("No due date");
        Finding overdue;
        overdue.title = QStringLiteral("Due yesterday");
        overdue.vessel = QStringLiteral("MV Beta");
        overdue.dueDate = DateTime::local(today.addDays(-1));
        // A copy keeps the past due date, so the closed flag alone has to turn Overdue into
        // Closed.
        Finding closed = overdue;
        closed.title = QStringLiteral("Closed late");
        closed.closed = true;
        // Copied from the finding without a date and then due today: the due day itself is not
        // late yet.
        Finding dueToday = open;
        dueToday.title = QStringLiteral("Due today");
        dueToday.dueDate = DateTime::local(today);
        inspection.findings = {open, overdue, closed, dueToday};

        const QList<RegisterRow> rows = findingRowsOf(inspection);
        QCOMPARE(rows.size(), 4);
        QStringList statuses;
        for (const RegisterRow &row : rows)
            statuses.append(row.status);
        // The rows must also keep the order of the findings, as the statuses are compared as a
        // list.
        QCOMPARE(statuses,
                 (QStringList {QStringLiteral("Open"), QStringLiteral("Overdue"), QStringLiteral("Closed"),
                               QStringLiteral("Open")}));
        // The finding's own vessel, else the inspection's.
        QCOMPARE(rows[0].vessel, QStringLiteral("MV Alpha"));
        QCOMPARE(rows[1].vessel, QStringLiteral("MV Beta"));
        QCOMPARE(rows[1].dueDate, std::optional<QDate>(today.addDays(-1)));
        QVERIFY(!rows[0].dueDate);
        QCOMPARE(rows[0].templateName, QStringLiteral("Hull survey"));
    }

    void xlsxReadBack()
    {
        REQUIRE_PYTHON(python, "openpyxl");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("register.xlsx"));
        // Starting at -1 shows a callback that was never called, which 0 could not tell from a
        // report of no rows.
        qsizetype reported = -1;
        qsizetype reportedTotal = -1;
        writeFindingsXlsx(path, sampleRows(), QStringLiteral("Findings"),
                          [&](qsizetype done, qsizetype total) {
                              reported = done;
                              reportedTotal = total;
                          });
        // The callback overwrites both values, so these are the counts of its last call: 3 of 3
        // rows.
        QCOMPARE(reported, 3);
        QCOMPARE(reportedTotal, 3);

        const QJsonObject book = runScript(python, QString::fromUtf8(readXlsx), path);
        // Stops here when the script failed. Missing keys read as false or empty, and a check such
        // as the one for an unwrapped title would pass on them.
        QVERIFY(!book.isEmpty());
        QCOMPARE(book[u"sheets"].toArray(), QJsonArray {QStringLiteral("Findings")});
        QCOMPARE(book[u"headers"].toArray(), QJsonArray::fromStringList(registerHeaders()));
        QVERIFY(book[u"header_bold"].toBool());
        QCOMPARE(book[u"data_rows"].toInt(), 3);
        // Freezing at A2 keeps what lies above that cell in view, which is the header row.
        QCOMPARE(book[u"freeze"].toString(), QStringLiteral("A2"));
        // Twelve columns, A to L, and four rows: the header and the three samples.
        QCOMPARE(book[u"filter"].toString(), QStringLiteral("A1:L4"));
        // A real date cell, which a spreadsheet can sort and filter by day, and not a text that
        // looks like one.
        QVERIFY(book[u"inspection_date_is_date"].toBool());
        QCOMPARE(book[u"inspection_date"].toString(), QStringLiteral("2026-03-14"));
        QVERIFY(book[u"due_missing"].toBool());
        // Kept as text, never a formula.
        QCOMPARE(book[u"title_type"].toString(), QStringLiteral("s"));
        QCOMPARE(book[u"title"].toString(), hostileTitle);
        QCOMPARE(book[u"status_type"].toString(), QStringLiteral("s"));
        QCOMPARE(book[u"status"].toString(), QStringLiteral("Overdue"));
        QCOMPARE(book[u"notes"].toString(), mixedNotes);
        // Its lines show as lines; a text of one line keeps the plain cell.
        QVERIFY(book[u"notes_wrap"].toBool());
        QVERIFY(!book[u"title_wrap"].toBool());
        QCOMPARE(book[u"vessel"].toString(), sampleRows()[1].vessel);
        // Fitted to the hostile title, the longest.
        QVERIFY(book[u"title_width"].toDouble() >= hostileTitle.size());
    }

    // The register's workbook: the findings, then the jobs, each a sheet of its own with its
    // header, filter and progress counted over both.
    void workbookOfFindingsAndJobs()
    {
        REQUIRE_PYTHON(python, "openpyxl");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("register.xlsx"));
        // A copy of the first sample row with a new title and status; the title is what the check
        // of the second sheet looks for.
        RegisterRow job = sampleRows().first();
        job.title = QStringLiteral("Renew the gangway net");
        job.status = QStringLiteral("Completed");
        qsizetype reported = -1;
        // The total has to be 4, three findings and one job. A last call with another total, such
        // as 3 for the first sheet alone, leaves -2 and fails the check.
        writeRegisterXlsx(path, {{QStringLiteral("Findings"), sampleRows()}, {QStringLiteral("Jobs"), {job}}},
                          [&](qsizetype done, qsizetype total) { reported = total == 4 ? done : -2; });
        QCOMPARE(reported, 4);
        // cell(2, 5) counts from 1: the row under the header and the fifth column, so it is the
        // title of the sheet's first entry.
        const QJsonObject book = runScript(python, QStringLiteral(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps({'sheets': [[s.title, s.max_row, s.auto_filter.ref, s.freeze_panes, s.cell(2, 5).value]
                             for s in book.worksheets]}))
)"),
                                           path);
        const QJsonArray sheets = book[u"sheets"].toArray();
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets.at(0).toArray().at(0).toString(), QStringLiteral("Findings"));
        // The header and three findings.
        QCOMPARE(sheets.at(0).toArray().at(1).toInt(), 4);
        // Compared as a whole: name, last row, filter range, frozen pane and title. One job under
        // the header makes 2 rows, hence A1:L2.
        QCOMPARE(sheets.at(1).toArray(),
                 (QJsonArray {QStringLiteral("Jobs"), 2, QStringLiteral("A1:L2"), QStringLiteral("A2"),
                              QStringLiteral("Renew the gangway net")}));
    }

    void csvReadBack()
    {
        // The csv module belongs to Python's standard library, so this asks for no more than a
        // python3 that runs.
        REQUIRE_PYTHON(python, "csv");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("register.csv"));
        writeFindingsCsv(path, sampleRows());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Every record ends in CRLF; the line break inside a quoted field stays as written.
        QVERIFY(bytes.endsWith("\r\n"));
        // The header and three rows. The bare line feed in mixedNotes does not count; a writer
        // that turned it into CRLF would give 5.
        QCOMPARE(bytes.count("\r\n"), 4);

        const QJsonObject csv = runScript(python, QString::fromUtf8(readCsv), path);
        QVERIFY(csv[u"bom"].toBool());
        const QJsonArray rows = csv[u"rows"].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].toArray(), QJsonArray::fromStringList(registerHeaders()));
        const QJsonArray hostile = rows[1].toArray();
        QCOMPARE(hostile[1].toString(), QStringLiteral("2026-03-14"));
        // The apostrophe is part of the field's value, so it is still there after the reader has
        // removed the quoting.
        QCOMPARE(hostile[4].toString(), QLatin1Char('\'') + hostileTitle);
        QCOMPARE(hostile[9].toString(), QStringLiteral("2026-04-01"));
        QCOMPARE(hostile[11].toString(), QStringLiteral("Seen at \"aft\" station"));
        const QJsonArray mixed = rows[2].toArray();
        QCOMPARE(mixed[0].toString(), sampleRows()[1].vessel);
        QCOMPARE(mixed[9].toString(), QString());
        QCOMPARE(mixed[11].toString(), mixedNotes);
        const QJsonArray closed = rows[3].toArray();
        QCOMPARE(closed[4].toString(), QStringLiteral("'-5 mm wastage"));
        QCOMPARE(closed[11].toString(), QStringLiteral("'@crew"));
    }

    // The expected fields are the raw bytes in the file, with quotes and guards, not the values a
    // reader takes from them.
    void csvField_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("equals") << QStringLiteral("=1+1") << QByteArray("'=1+1");
        QTest::newRow("plus") << QStringLiteral("+44 20") << QByteArray("'+44 20");
        QTest::newRow("minus") << QStringLiteral("-2") << QByteArray("'-2");
        QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QByteArray("'@SUM(A1)");
        // Only a sign at the start is guarded; inside the text it changes nothing.
        QTest::newRow("formula sign inside") << QStringLiteral("a=b+c") << QByteArray("a=b+c");
        // The guard comes first and the quoting after it: ="a",b becomes '="a",b, then the inner
        // quotes are doubled and the whole is enclosed, which puts the apostrophe inside the
        // quotes.
        QTest::newRow("guarded and quoted") << QStringLiteral("=\"a\",b") << QByteArray("\"'=\"\"a\"\",b\"");
        QTest::newRow("comma") << QStringLiteral("a,b") << QByteArray("\"a,b\"");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"a\rb\"");
        QTest::newRow("empty") << QString() << QByteArray();
    }

    void csvField()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, field);
        RegisterRow row;
        row.vessel = QStringLiteral("V");
        row.title = title;
        row.status = QStringLiteral("Open");
        const QByteArray csv = findingsCsv({row});
        // Cuts off everything up to the first CRLF, so the byte order mark and the header go and
        // the one record stays.
        const QByteArray record = csv.mid(csv.indexOf("\r\n") + 2);
        // Twelve fields: V, three empty ones, the title as the fifth, five empty ones, Open as the
        // eleventh and empty notes. The unset dates leave empty fields as well.
        QCOMPARE(record, QByteArray("V,,,,") + field + QByteArray(",,,,,,Open,\r\n"));
    }

    void failedWriteLeavesNoFile_data()
    {
        QTest::addColumn<Writer>("write");
        QTest::addColumn<QString>("fileName");
        // The lambda gives both writers the same signature, which lets one test body run them.
        QTest::newRow("xlsx") << Writer([](const QString &path, const QList<RegisterRow> &rows) {
            writeFindingsXlsx(path, rows);
        }) << QStringLiteral("register.xlsx");
        QTest::newRow("csv") << Writer([](const QString &path, const QList<RegisterRow> &rows) {
            writeFindingsCsv(path, rows);
        }) << QStringLiteral("register.csv");
    }

    void failedWriteLeavesNoFile()
    {
        QFETCH(Writer, write);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        // The folder "missing" is not created, so the file cannot be opened for writing there.
        const QString path = dir.filePath(QStringLiteral("missing/") + fileName);
        // Caught by hand because the message is checked too: it must name the path the way the
        // platform writes it.
        try {
            write(path, sampleRows());
            QFAIL("the write into a missing folder succeeded");
        } catch (const StoreError &error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
        // Lists hidden files as well, so a temporary file left behind or a folder made on the way
        // would show up.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void refusedSheetNameKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("register.xlsx"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        // A slash is not allowed in a sheet name. The refusal must leave the earlier file as it
        // was.
        QVERIFY_THROWS_EXCEPTION(StoreError, writeFindingsXlsx(path, sampleRows(), QStringLiteral("a/b")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList {QStringLiteral("register.xlsx")});
    }
};

// A core application without a GUI is enough, since neither writer nor python3 needs fonts or a
// screen.
QTEST_GUILESS_MAIN(TestFindingsSpreadsheet)
#include "test_findings_spreadsheet.moc"
