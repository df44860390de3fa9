// The PDF report as a reader sees it: checked with poppler's pdfinfo, pdffonts, pdftotext and
// pdfimages and with qpdf. A test skips when one of these tools is not installed, and fails
// instead when HULLMARK_REQUIRE_TOOLS is set (test.sh sets it: it installs them all).

#include "export/pdf_exporter.h"
#include "export_fixture.h"

#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace exportfixture;

// Has to stand at global scope because it specialises a Qt template. The enum is a column of
// textInEveryScript_data.
Q_DECLARE_METATYPE(QFontDatabase::WritingSystem)

namespace {

// The body of an A4 page inside the margins, in points, with room for rounding.
const QRectF pageBody(40 - 0.5, 36 - 0.5, 515.28 + 1, 765.89 + 1);

// Gives the first tool that is not on the path, or an empty string when all of them are there.
QString missingTool(const QStringList &tools)
{
    for (const QString &tool : tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

// Under test.sh a missing reader is an installation fault, not a reason to pass unchecked.
bool toolsRequired()
{
    // An unset variable or one that is no integer reads as 0, so the tools are then optional.
    return qEnvironmentVariableIntValue("HULLMARK_REQUIRE_TOOLS") != 0;
}

// A macro, since QFAIL and QSKIP must return from the test itself. It comes first in a test,
// before a report is built, and takes every tool the test and its helpers run: verifyValidPdf
// needs qpdf and pdffonts, verifyTextInsideBody needs pdftotext. The failing case is checked
// before the skip, which would otherwise hide it.
#define REQUIRE_TOOLS(...)                                                                                   \
    do {                                                                                                     \
        const QString missing = missingTool({__VA_ARGS__});                                                  \
        if (!missing.isEmpty() && toolsRequired())                                                           \
            QFAIL(                                                                                           \
                qPrintable(missing + QStringLiteral(" is not installed (HULLMARK_REQUIRE_TOOLS is set)")));  \
        if (!missing.isEmpty())                                                                              \
            QSKIP(qPrintable(missing + QStringLiteral(" is not installed")));                                \
    } while (false)

struct ToolResult
{
    // Stays -1 when the tool did not start, ran too long or crashed, so it cannot be taken for the
    // 0 of a success.
    int exitCode = -1;
    QString output;
};

// Runs a tool to its end and gives its exit code and output. Both channels are merged, so that
// what a tool complains about on its error channel ends up in the message of the failed check.
ToolResult run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False after two minutes, and also when the program could not be started. The result is then
    // exit code -1 without output, on which the callers' own checks fail.
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

// pdfinfo prints one property per line, such as "Pages:    3". The multiline option lets the
// pattern match that single line. Without a match the result is -1, which no test expects.
int pageCount(const QString &path)
{
    const ToolResult info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
              .match(info.output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Page 0 stands for the whole report. Another number is given as both first and last page, so page
// 2 adds "-f 2 -l 2".
QString pageText(const QString &path, int page = 0)
{
    // The layout mode keeps text that stands side by side on one line, so a label and its value
    // stay together. findingStatus relies on this.
    QStringList arguments {QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The dash as output file sends the text to standard output, where run() reads it.
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-")).output;
}

// pdfimages -list: one row per image drawn, as [page, width, height, x-ppi, y-ppi, object].
QList<QList<int>> images(const QString &path)
{
    QList<QList<int>> rows;
    const QStringList lines
        = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).output.split(u'\n');
    for (const QString &line : lines) {
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Skips the two heading lines and rows of another type, such as the smask of a transparent
        // picture, which would count an image twice. A full row has at least 14 columns, as the
        // last one read is at index 13.
        if (f.size() < 14 || f.at(2) != QStringLiteral("image"))
            continue;
        // Picks columns from the tool's own order: page 0, width 3, height 4, object 10, x-ppi 12
        // and y-ppi 13. The tests use the positions in this shorter list, where the object number
        // is at 5.
        rows.append({f.at(0).toInt(), f.at(3).toInt(), f.at(4).toInt(), f.at(12).toInt(), f.at(13).toInt(),
                     f.at(10).toInt()});
    }
    return rows;
}

// A valid file whose fonts are all embedded.
void verifyValidPdf(const QString &path)
{
    // Checks the file's structure first, then its fonts. A failed check returns from this helper
    // only; the calling test is marked as failed but goes on.
    const ToolResult check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    const ToolResult fonts = run(QStringLiteral("pdffonts"), {path});
    QCOMPARE(fonts.exitCode, 0);
    const QStringList lines = fonts.output.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 2); // two heading lines, then one line per font
    for (const QString &line : lines.mid(2)) {
        // name, type (one or two words), encoding, then "emb sub uni" as yes/no.
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // Counted from the right, because the type may be one word or two. The last five entries
        // are emb, sub, uni and the two numbers of the object, so "Face CID TrueType Identity-H
        // yes yes yes 12 0" has nine entries and emb at index 4.
        QVERIFY2(f.size() >= 5 && f.at(f.size() - 5) == QStringLiteral("yes"), qPrintable(line));
    }
}

// One word as pdftotext places it, for the checks of margins and columns.
struct Word
{
    QString text;
    QRectF box;
};

// The words of all pages with their boxes in points from the page's top-left corner.
QList<Word> words(const QString &path)
{
    // The bbox mode prints one tag per word with its corners, in the order of the pages. The page
    // number is not kept, so the boxes of all pages share the same coordinates.
    const QString html
        = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}).output;
    // Static, so the pattern is compiled once. The text is taken as it stands in the markup: an
    // ampersand comes as its entity and is not turned back.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> list;
    for (const QRegularExpressionMatch &m : word.globalMatch(html))
        list.append({m.captured(5),
                     QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    return list;
}

// Every word drawn lies inside the page's margins.
void verifyTextInsideBody(const QString &path)
{
    const QList<Word> list = words(path);
    // Without words the loop below would check nothing and pass.
    QVERIFY(!list.isEmpty());
    for (const Word &w : list)
        QVERIFY2(pageBody.contains(w.box),
                 qPrintable(QStringLiteral("\"%1\" at %2,%3 - %4,%5")
                                .arg(w.text)
                                .arg(w.box.left())
                                .arg(w.box.top())
                                .arg(w.box.right())
                                .arg(w.box.bottom())));
}

// The texts occur in this order; returns the first one that does not.
QString firstOutOfOrder(const QString &text, const QStringList &expected)
{
    // Each search starts behind the previous match, so a label that is expected twice, such as
    // "Status", has to occur twice. For the text "Open Status" and the list "Status", "Open" the
    // result is "Open": it occurs, but not after "Status". An empty result means that all were
    // found in order.
    qsizetype at = 0;
    for (const QString &item : expected) {
        const qsizetype found = text.indexOf(item, at);
        if (found < 0)
            return item;
        at = found + item.size();
    }
    return {};
}

// A generated picture whose stated size is its real size. The tests tell pictures apart in the PDF
// by these pixel sizes.
ExportPhoto photo(int width, int height)
{
    return ExportPhoto {imageBytes(width, height), width, height, {}};
}

// The sample's photos as the bundle prepares them.
QHash<QString, ExportPhoto> samplePhotos()
{
    // Keyed by the ids the sample inspection refers to. The sizes differ in shape, and the one
    // portrait photo is taller than wide.
    return {{sharedPhotoId, photo(640, 480)},
            {portraitPhotoId, photo(500, 800)},
            {findingPhotoId, photo(640, 480)},
            {jobPhotoId, photo(320, 240)}};
}

// A text topic. An empty code is allowed and gives a topic without a number, as the header fields
// in badInputGivesAValidReport use it.
TopicDef topic(const QString &id, const QString &code, const QString &label)
{
    TopicDef t;
    t.id = id;
    t.code = code;
    t.label = label;
    t.type = FieldType::text;
    return t;
}

// The answer carries its topic's id, and the tests store it under the same id in the inspection's
// answers.
Answer answer(const QString &topicId, const QString &value, const QStringList &photoIds = {})
{
    Answer a;
    a.topicId = topicId;
    a.value = value;
    a.photoIds = photoIds;
    return a;
}

// An inspection of one section, without header fields, introduction or logo.
Inspection plainInspection(const QList<TopicDef> &topics)
{
    // The starting point for tests that add just what they check, so nothing from the larger
    // sample gets into their counts of pages and pictures.
    Inspection in;
    in.id = QStringLiteral("inspection-plain");
    in.tmpl.id = QStringLiteral("template-plain");
    in.tmpl.settings.exportIntro.clear();
    SectionDef section;
    section.id = QStringLiteral("section-1");
    section.number = 1;
    section.title = QStringLiteral("Hull");
    section.topics = topics;
    in.tmpl.sections = {section};
    return in;
}

} // namespace

class TestPdfExporter : public QObject
{
    Q_OBJECT

private:
    // Holds the reports of all tests and is removed with the test object, so no test has to delete
    // its files.
    QTemporaryDir m_dir;
    // Numbers the files, so that a test with two reports, such as signOffEndsTheReport, can
    // compare them without the second overwriting the first.
    int m_files = 0;

    // Writes the report of the bundle to a new file and gives its path.
    QString report(const ExportBundle &bundle)
    {
        const QString path = m_dir.filePath(QStringLiteral("report-%1.pdf").arg(++m_files));
        QFile file(path);
        // An empty path makes the tools fail on it, so the test fails at its next check instead of
        // reading an older report.
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(PdfExporter::write(bundle));
        // The file is closed when it goes out of scope here, so the bytes are on disk before a
        // tool opens the path.
        return path;
    }

private Q_SLOTS:
    // Runs before the other tests; when it fails, Qt Test does not run them.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each row lists texts that must follow one another and texts that must not occur. The lists
    // are put together from shared pieces, so a change of wording in the report is made in one
    // place for all scopes.
    void contentFollowsTheScope_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("jobsEnabled");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");
        // Ends with the finding's line under topic 2.1, because the line of a job comes right
        // after it when jobs are enabled. The rest of the deck section is in deckEnd.
        const QStringList sections {QStringLiteral("1. Documents"),
                                    QStringLiteral("1.1"),
                                    QStringLiteral("Certificates valid"),
                                    QStringLiteral("Yes"),
                                    QStringLiteral("Remarks: All originals on board"),
                                    QStringLiteral("1.2"),
                                    QStringLiteral("05 Mar 2026"),
                                    QStringLiteral("1.3"),
                                    QStringLiteral("04 Mar 2026 09:30"),
                                    QStringLiteral("1.5"),
                                    QStringLiteral("01 Feb 2026 - 10 Feb 2026"),
                                    QStringLiteral("2. Deck"),
                                    QStringLiteral("2.1"),
                                    QStringLiteral("Hatch covers tight"),
                                    QStringLiteral("Finding:"),
                                    QStringLiteral("Corroded hatch seal"),
                                    QStringLiteral("(due 01 Apr 2026)")};
        // Covers the three states besides a plain answer: a skipped topic, one without an answer
        // and one without a code.
        const QStringList deckEnd {QStringLiteral("2.2"),
                                   QStringLiteral("Ballast tanks"),
                                   QStringLiteral("Skipped / N/A"),
                                   QStringLiteral("Remarks: Tanks full"),
                                   QStringLiteral("2.3"),
                                   QStringLiteral("Not answered"),
                                   QStringLiteral("General condition")};
        // "Corroded hatch seal" stands here again although it is in the sections too. The search
        // goes forward only, so in a full report this one must be found in the finding's own
        // table.
        const QStringList findingBlocks {QStringLiteral("FINDING 1"),
                                         QStringLiteral("Description"),
                                         QStringLiteral("Corroded hatch seal"),
                                         QStringLiteral("Due Date"),
                                         QStringLiteral("01 Apr 2026"),
                                         QStringLiteral("Status"),
                                         QStringLiteral("Overdue since 01 Apr 2026"), // that day has passed
                                         QStringLiteral("FINDING 2"),
                                         QStringLiteral("Oil stain on deck"),
                                         QStringLiteral("Status"),
                                         QStringLiteral("Open")};
        // "Answered" and "of 9 topics" are separate entries, which leaves the number between them
        // open.
        const QStringList title {QStringLiteral("Hullmark Report 17.1"),
                                 QStringLiteral("Vessel"),
                                 QStringLiteral("M/V Alpha"),
                                 QStringLiteral("Date"),
                                 QStringLiteral("05 Mar 2026 - 07 Mar 2026"),
                                 QStringLiteral("Answered"),
                                 QStringLiteral("of 9 topics"),
                                 QStringLiteral("2 finding(s)")};
        const QString intro = QStringLiteral("This report covers the inspection of the vessel.");

        // The only row with everything: the job as a line in its section, then the list of jobs
        // after the findings.
        QTest::newRow("full with jobs")
            << int(ExportScope::full) << true
            << title + QStringList {QStringLiteral("2 job(s)"), QStringLiteral("Draft"), intro} + sections
                + QStringList {QStringLiteral("Job: Replace hatch seal"), QStringLiteral("(due 15 Apr 2026)")}
                + deckEnd + QStringList {QStringLiteral("Findings")} + findingBlocks
                + QStringList {QStringLiteral("Jobs"),          QStringLiteral("Replace hatch seal"),
                               QStringLiteral("Job Type"),      QStringLiteral("Repair"),
                               QStringLiteral("Status"),        QStringLiteral("Open"),
                               QStringLiteral("Description"),   QStringLiteral("Order two seals."),
                               QStringLiteral("Paint bulwark"), QStringLiteral("Status")}
            << QStringList {QStringLiteral("Engine"), QStringLiteral("Findings List"),
                            QStringLiteral("IMO Number"), QStringLiteral("Flag"),
                            QStringLiteral("This template has no sections yet.")};
        // With jobs turned off, the count in the header, the line in the section and the list must
        // all be gone.
        QTest::newRow("full without jobs")
            << int(ExportScope::full) << false
            << title + QStringList {QStringLiteral("Draft"), intro} + sections + deckEnd
                + QStringList {QStringLiteral("Findings")} + findingBlocks
            << QStringList {QStringLiteral("job(s)"), QStringLiteral("Job: "), QStringLiteral("Jobs"),
                            QStringLiteral("Paint bulwark")};
        // Findings still show as lines under their topics here, while the finding blocks and
        // everything about jobs are left out.
        QTest::newRow("sections only")
            << int(ExportScope::sectionsOnly) << true << title + QStringList {intro} + sections + deckEnd
            << QStringList {QStringLiteral("FINDING 1"), QStringLiteral("Job: "), QStringLiteral("Jobs"),
                            QStringLiteral("Paint bulwark"), QStringLiteral("Rev.03")};
        // This scope has its own form number, 17.2 instead of 17.1, its own title and its own
        // revision in the footer, so the revision of the full report must not appear.
        QTest::newRow("findings only")
            << int(ExportScope::findingsOnly) << true
            << QStringList {QStringLiteral("Hullmark Report 17.2"), QStringLiteral("Findings List"),
                            QStringLiteral("M/V Alpha")}
                + findingBlocks
            << QStringList {intro,
                            QStringLiteral("1. Documents"),
                            QStringLiteral("Certificates valid"),
                            QStringLiteral("Jobs"),
                            QStringLiteral("Paint bulwark"),
                            QStringLiteral("Rev.02")};
    }
    void contentFollowsTheScope()
    {
        REQUIRE_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdffonts"), QStringLiteral("pdftotext"),
                      QStringLiteral("qpdf"));
        QFETCH(int, scope);
        QFETCH(bool, jobsEnabled);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        // Takes the photos ready made and not from a store. The last argument is the logo.
        const ExportBundle bundle(sampleInspection(jobsEnabled), ExportScope(scope), samplePhotos(),
                                  photo(320, 80));
        const QString path = report(bundle);
        verifyValidPdf(path);
        QVERIFY(pageCount(path) >= 1);
        const QString text = pageText(path);
        // Reports the first text that breaks the order, together with the whole page text, so the
        // log shows what stands in its place.
        const QString missing = firstOutOfOrder(text, inOrder);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("\"%1\" missing or out of order in:\n%2").arg(missing, text)));
        for (const QString &item : absent)
            QVERIFY2(!text.contains(item), qPrintable(item));
        QVERIFY(text.contains(bundle.footerRevision()));
        // The parts of the header line are looked for one by one, since the extracted text need
        // not keep the six spaces between them.
        for (const QString &part : bundle.headerLine().split(QStringLiteral("      ")))
            QVERIFY(text.contains(part));
        // The "Findings" heading is left out of the findings-only report.
        const bool findingsHeading = text.contains(
            QRegularExpression(QStringLiteral("^\\s*Findings\\s*$"), QRegularExpression::MultilineOption));
        // The pattern wants the word alone on its line, so the title "Findings List" is not taken
        // for this heading.
        QCOMPARE(findingsHeading, ExportScope(scope) == ExportScope::full);
        verifyTextInsideBody(path);
    }

    // The expected values are written as sums from the left margin of 40 points, so each part of
    // the layout can be read off: 40 + 140 + 7 puts a header value at 187.
    void columnsAndIndents_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("occurrence"); // from 1; 0 for all
        QTest::addColumn<double>("left");
        // Header table: labels padded 7, values in the column after the first 140.
        QTest::newRow("header label") << QStringLiteral("Vessel") << 1 << 40.0 + 7;
        QTest::newRow("header value") << QStringLiteral("M/V") << 1 << 40.0 + 140 + 7;
        // Topics: the label after the 38 wide code; without code at the left edge; remarks
        // and finding lines indented 38.
        QTest::newRow("label after code") << QStringLiteral("Certificates") << 0 << 40.0 + 38;
        QTest::newRow("label without code") << QStringLiteral("General") << 0 << 40.0;
        QTest::newRow("remarks") << QStringLiteral("Remarks:") << 0 << 40.0 + 38;
        QTest::newRow("finding line") << QStringLiteral("Finding:") << 0 << 40.0 + 38;
        // Finding and job tables: labels padded 5, values after the first 95.
        QTest::newRow("finding label") << QStringLiteral("Description") << 0 << 40.0 + 5;
        // The first "Corroded" is in the line under its topic; the second is the value in the
        // finding's table, at 40 + 95 + 5 = 140.
        QTest::newRow("finding value") << QStringLiteral("Corroded") << 2 << 40.0 + 95 + 5;
        // The first "Vessel" is the label in the header table. The second belongs to the job, at
        // 45 instead of 47.
        QTest::newRow("job label") << QStringLiteral("Vessel") << 2 << 40.0 + 5;
    }
    void columnsAndIndents()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"));
        QFETCH(QString, word);
        QFETCH(int, occurrence);
        QFETCH(double, left);
        // Static, so one report serves all rows of the test and is built just for the first of
        // them.
        static QList<Word> list;
        if (list.isEmpty())
            list = words(report(ExportBundle(sampleInspection(true), ExportScope::full, samplePhotos())));
        int found = 0;
        for (const Word &w : list) {
            // The count goes up only for a matching word, as the second half is not evaluated
            // otherwise. With occurrence 2 the first match makes found 1 and is passed over, the
            // second makes it 2 and is measured. With 0 every match is measured.
            if (w.text != word || (++found != occurrence && occurrence != 0))
                continue;
            QVERIFY2(qAbs(w.box.left() - left) < 0.5, qPrintable(QString::number(w.box.left())));
        }
        // A word that does not occur, or occurs too seldom, would pass the loop unmeasured. For 0
        // at least one is needed.
        QVERIFY(found >= std::max(occurrence, 1));
    }

    void everyPageHasHeaderAndFooter()
    {
        REQUIRE_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"), QStringLiteral("pdfimages"));
        // Three topics, each with a photo most of a page high: one topic to a page.
        QList<TopicDef> topics;
        QHash<QString, ExportPhoto> photos;
        Inspection in;
        for (int i = 1; i <= 3; ++i) {
            const QString id = QStringLiteral("topic-%1").arg(i);
            const QString photoId = QStringLiteral("tall-%1").arg(i);
            topics << topic(id, QStringLiteral("1.%1").arg(i), QStringLiteral("Hold %1").arg(i));
            photos.insert(photoId, photo(180, 480));
        }
        in = plainInspection(topics);
        // The logo needs both: its id in the template and its picture, handed to the bundle below.
        in.tmpl.logoPhotoId = logoPhotoId;
        for (int i = 1; i <= 3; ++i) {
            const QString id = QStringLiteral("topic-%1").arg(i);
            in.answers.insert(id, answer(id, QStringLiteral("Clean"), {QStringLiteral("tall-%1").arg(i)}));
        }
        const QString path = report(ExportBundle(in, ExportScope::full, photos, photo(320, 80)));
        // The number of pages must be exact, because "Page n of 3" and the logo counts below are
        // built on it.
        QCOMPARE(pageCount(path), 3);
        for (int n = 1; n <= 3; ++n) {
            const QString text = pageText(path, n);
            for (const QString &part :
                 {QStringLiteral("Form No: 17.1"), QStringLiteral("Issue B date: 31/12/2018"),
                  QStringLiteral("Authorized By: MD")})
                QVERIFY2(text.contains(part), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Rev.02 dd 31.05.2023")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Page %1 of 3").arg(n)), qPrintable(text));
            // Shows that the topics are spread one to a page and not just that there are three
            // pages.
            QVERIFY2(text.contains(QStringLiteral("Hold %1").arg(n)), qPrintable(text));
        }
        // The logo is on every page's header, the first page also has it above the title.
        QList<int> logosPerPage(4, 0);
        // The logo is known by its 320 x 80 pixels, which the 180 x 480 photos cannot be taken
        // for. Page numbers start at 1, so entry 0 of the list stays 0.
        for (const QList<int> &image : images(path))
            if (image.at(1) == 320 && image.at(2) == 80)
                ++logosPerPage[image.at(0)];
        QCOMPARE(logosPerPage, QList<int>({0, 2, 1, 1}));
    }

    // The cases come from the shared fixture; each gives a finding and the status text expected
    // for it.
    void findingStatus_data() { addFindingStatusRows(); }
    void findingStatus()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("qpdf"), QStringLiteral("pdffonts"));
        QFETCH(FindingStatusCase, state);
        // The findings-only scope leaves out the sections, where the same title could stand before
        // the table.
        const QString path = report(ExportBundle(withOneFinding(state), ExportScope::findingsOnly));
        verifyValidPdf(path);
        const QString text = pageText(path);
        // The finding's table ends with its status, on the row of its label.
        const QString table = text.mid(text.indexOf(QStringLiteral("Oil stain on deck")));
        // Between label and value only spaces and tabs are allowed, so the status has to be on the
        // same line. It must also end that line, which catches extra text behind it. The status is
        // escaped because it is plain text and not a pattern.
        QVERIFY2(table.contains(QRegularExpression(QStringLiteral("Status[ \\t]+")
                                                   + QRegularExpression::escape(state.status)
                                                   + QStringLiteral("\\s*\\n"))),
                 qPrintable(table));
        for (const QString &other :
             {QStringLiteral("Open"), QStringLiteral("Closed"), QStringLiteral("Overdue")}) {
            // startsWith and not equality, because an overdue status goes on with its date: for
            // "Overdue since ..." the word "Overdue" is passed over, while "Open" and "Closed"
            // must be absent.
            if (!state.status.startsWith(other))
                QVERIFY2(!table.contains(other), qPrintable(other));
        }
    }

    void templateWithoutSections_data()
    {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("printed");
        QTest::newRow("full") << int(ExportScope::full) << true;
        QTest::newRow("sections only") << int(ExportScope::sectionsOnly) << true;
        // This report prints no sections in any case, so the line about missing ones would make no
        // sense in it.
        QTest::newRow("findings only") << int(ExportScope::findingsOnly) << false;
    }
    void templateWithoutSections()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("qpdf"), QStringLiteral("pdffonts"));
        QFETCH(int, scope);
        QFETCH(bool, printed);
        Inspection in = plainInspection({});
        // plainInspection makes one section even for an empty list of topics, so it has to be
        // taken out again.
        in.tmpl.sections.clear();
        const QString path = report(ExportBundle(in, ExportScope(scope)));
        verifyValidPdf(path);
        const QString text = pageText(path);
        const QString line = QStringLiteral("This template has no sections yet.");
        // Compares with the flag, so the row for findings only checks that the line is absent.
        QCOMPARE(text.contains(line), printed);
        if (printed) // the last text of the report, only the footer follows
            QCOMPARE(text.mid(text.indexOf(line) + line.size()).simplified(),
                     QStringLiteral("Rev.02 dd 31.05.2023 Page 1 of 1"));
    }

    void manyPhotosSpreadOverPages()
    {
        REQUIRE_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdfimages"), QStringLiteral("qpdf"),
                      QStringLiteral("pdffonts"), QStringLiteral("pdftotext"));
        const QString id = QStringLiteral("topic-photos");
        Inspection in = plainInspection({topic(id, QStringLiteral("1.1"), QStringLiteral("Cargo holds"))});
        QHash<QString, ExportPhoto> photos;
        QStringList ids;
        for (int i = 0; i < 40; ++i) {
            ids << QStringLiteral("photo-%1").arg(i);
            photos.insert(ids.last(), photo(640, 480));
        }
        in.answers.insert(id, answer(id, QStringLiteral("Clean"), ids));
        const QString path = report(ExportBundle(in, ExportScope::full, photos));
        verifyValidPdf(path);
        // At 150 points wide, three photos fit into a body of 515 points. Forty photos make 14
        // rows of 112.5 points, 1575 in all, which is more than two bodies of 765.89.
        QVERIFY(pageCount(path) >= 3);
        const QList<QList<int>> drawn = images(path);
        // None may get lost or be drawn twice where a page ends.
        QCOMPARE(drawn.size(), 40);
        QSet<int> pages;
        for (const QList<int> &image : drawn)
            pages.insert(image.at(0));
        // The photos themselves must be spread, as the pages could also come from other content.
        QVERIFY(pages.size() >= 3);
        verifyTextInsideBody(path);
    }

    void photoBoxTakesThePhotoShape_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Pixels per inch as drawn: 150 points are 150 / 72 inches, so 480 pixels give 230.4,
        // rounded to 230, and 640 give 307.2, rounded to 307.
        QTest::addColumn<int>("ppi");
        // Drawn 150 wide: 150 x 200 for the portrait, 150 x 112.5 for the landscape photo.
        QTest::newRow("portrait") << 480 << 640 << qRound(480 / (150.0 / 72));
        QTest::newRow("landscape") << 640 << 480 << qRound(640 / (150.0 / 72));
    }
    void photoBoxTakesThePhotoShape()
    {
        REQUIRE_TOOLS(QStringLiteral("pdfimages"));
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, ppi);
        const QString id = QStringLiteral("topic-photo");
        Inspection in = plainInspection({topic(id, QStringLiteral("1.1"), QStringLiteral("Bridge"))});
        in.answers.insert(id, answer(id, QStringLiteral("Tidy"), {QStringLiteral("p")}));
        const QString path
            = report(ExportBundle(in, ExportScope::full, {{QStringLiteral("p"), photo(width, height)}}));
        const QList<QList<int>> drawn = images(path);
        QCOMPARE(drawn.size(), 1);
        // Takes width, height and both resolutions. The same value across and down means the
        // picture is not stretched; a wrong box height would change the second one alone.
        QCOMPARE(drawn[0].mid(1, 4), QList<int>({width, height, ppi, ppi}));
    }

    void signOffEndsTheReport_data()
    {
        QTest::addColumn<bool>("secondPhotoStored");
        QTest::newRow("both signatures") << true;
        // A signature whose photo is gone prints the empty line, never a broken picture.
        QTest::newRow("second signature photo missing") << false;
    }

    void signOffEndsTheReport()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("pdfimages"), QStringLiteral("qpdf"),
                      QStringLiteral("pdffonts"));
        QFETCH(bool, secondPhotoStored);
        PhotoStore store;
        store.putSamplePhotos();
        // Goes through ExportBundle::build, which gets the photos from the repository. The other
        // tests hand them over ready made, and then a photo missing from the store could not be
        // tested.
        const auto build = [&](const Inspection &in) {
            QFuture<ExportBundle> bundle = ExportBundle::build(store.repository(), in, ExportScope::full);
            bundle.waitForFinished();
            return report(bundle.result());
        };
        // Built before the signatures are stored, to compare with. The underscore is there because
        // unsigned is a keyword.
        const QString unsigned_ = build(sampleInspection());
        store.putSignatures();
        // Removed after it was stored, so the inspection still names a photo that the store no
        // longer has.
        if (!secondPhotoStored)
            store.storage().remove(Repository::photoKey(signatureTwoId)).waitForFinished();
        const QString signedReport = build(signedInspection());
        verifyValidPdf(signedReport);

        // Read without the layout mode, which would put signatures standing side by side on shared
        // lines and mix up the order checked below.
        const QString text = run(QStringLiteral("pdftotext"), {signedReport, QStringLiteral("-")}).output;
        const QString outOfOrder = firstOutOfOrder(
            text,
            {QStringLiteral("Hatch seal, forward end"), QStringLiteral("Seal torn"), QStringLiteral("Jobs"),
             QStringLiteral("Sign-off"), QStringLiteral("Attending superintendent"),
             QStringLiteral("J. Smith"), QStringLiteral("Signed 05 Mar 2026 16:20"), QStringLiteral("Master"),
             QStringLiteral("A. Master"), QStringLiteral("Signed 05 Mar 2026 16:25"),
             QStringLiteral("Chief engineer"), QStringLiteral("Name:")});
        // "Name:" comes last in the list: the chief engineer has not signed, so his block shows
        // the label to fill in.
        QVERIFY2(outOfOrder.isEmpty(), qPrintable(outOfOrder + QStringLiteral(" in\n") + text));
        QVERIFY(!run(QStringLiteral("pdftotext"), {unsigned_, QStringLiteral("-")})
                     .output.contains(QStringLiteral("Sign-off")));
        // The signature images (300 x 100), besides every picture of the report without them.
        qsizetype signatures = 0;
        // A comparison adds 1 for each picture of that size and 0 for the others.
        for (const QList<int> &image : images(signedReport))
            signatures += image.at(1) == 300 && image.at(2) == 100;
        // The lost photo takes away one picture, while the names and dates checked above are
        // printed all the same.
        QCOMPARE(signatures, secondPhotoStored ? 2 : 1);
        qsizetype pictures = 0;
        for (const QList<int> &image : images(unsigned_))
            pictures += image.at(1) == 300 && image.at(2) == 100;
        // No picture of the unsigned report has this size, so the count above cannot include one
        // of them.
        QCOMPARE(pictures, 0);
    }

    void photoShownTwiceIsEmbeddedOnce()
    {
        REQUIRE_TOOLS(QStringLiteral("pdfimages"));
        const QString first = QStringLiteral("topic-1");
        const QString second = QStringLiteral("topic-2");
        // Photo p is used by both topics and by the finding, photo q by the first topic alone.
        Inspection in = plainInspection({topic(first, QStringLiteral("1.1"), QStringLiteral("Bridge")),
                                         topic(second, QStringLiteral("1.2"), QStringLiteral("Galley"))});
        in.answers.insert(first,
                          answer(first, QStringLiteral("Tidy"), {QStringLiteral("p"), QStringLiteral("q")}));
        in.answers.insert(second, answer(second, QStringLiteral("Tidy"), {QStringLiteral("p")}));
        Finding finding;
        finding.title = QStringLiteral("Loose cable");
        finding.photoIds = {QStringLiteral("p")};
        in.findings = {finding};
        const QString path = report(
            ExportBundle(in, ExportScope::full,
                         {{QStringLiteral("p"), photo(640, 480)}, {QStringLiteral("q"), photo(640, 480)}}));
        const QList<QList<int>> drawn = images(path);
        // Drawn four times: p three times and q once.
        QCOMPARE(drawn.size(), 4);
        QSet<int> objects;
        for (const QList<int> &image : drawn)
            objects.insert(image.at(5));
        // Two object numbers for four pictures: the three of p point to the same object in the
        // file, which keeps its size down.
        QCOMPARE(objects.size(), 2);
    }

    // Each row gives a text, a number of topics and whether the pictures are broken. A report must
    // come out whatever the text holds, be valid and keep within the margins.
    void badInputGivesAValidReport_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("topicCount");
        QTest::addColumn<bool>("badLogo");
        QTest::newRow("chinese") << QStringLiteral("舱口盖密封条在二号货舱前端撕裂，需要更换。").repeated(8)
                                 << 3 << false;
        QTest::newRow("emoji") << QStringLiteral("Deck 🚢⚓🔥 fine ").repeated(10) << 3 << false;
        // 308 characters without a space, so lines cannot be broken at words and a text that is
        // not broken elsewhere would run over the margin.
        QTest::newRow("unbroken identifier") << QStringLiteral("HATCH_SEAL_").repeated(28) << 3 << false;
        QTest::newRow("empty texts") << QString() << 3 << false;
        QTest::newRow("logo that is not an image") << QStringLiteral("Hatch") << 3 << true;
        // Tests the number of topics and not the text, with a report of many pages.
        QTest::newRow("2000 topics") << QStringLiteral("Checked") << 2000 << false;
    }
    void badInputGivesAValidReport()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("qpdf"), QStringLiteral("pdffonts"),
                      QStringLiteral("pdfinfo"));
        QFETCH(QString, text);
        QFETCH(int, topicCount);
        QFETCH(bool, badLogo);
        // The text goes everywhere a user text is printed.
        QList<TopicDef> topics;
        // The code is cut to 60 characters, while the label keeps the whole text. The number
        // behind it leaves something to print even for the empty text.
        for (int i = 0; i < topicCount; ++i)
            topics << topic(QStringLiteral("t%1").arg(i), text.left(60), text + QString::number(i));
        Inspection in = plainInspection(topics);
        in.tmpl.sections[0].title = text;
        in.tmpl.settings.exportIntro = text + u'\n' + text;
        in.tmpl.settings.exportIssueInfo = text;
        in.tmpl.settings.exportAuthorizedBy = text;
        in.tmpl.settings.exportRevision = text;
        in.tmpl.initialFields = {topic(QStringLiteral("vessel"), QString(), QStringLiteral("Vessel"))};
        in.initialData.insert(QStringLiteral("vessel"), text);
        for (int i = 0; i < topicCount; ++i) {
            // The first three topics show the same photo; the others have none, which keeps the
            // report of 2000 topics small.
            Answer a = answer(QStringLiteral("t%1").arg(i), text,
                              i < 3 ? QStringList {QStringLiteral("p")} : QStringList());
            a.remarks = text;
            in.answers.insert(a.topicId, a);
        }
        Finding finding;
        finding.topicId = QStringLiteral("t0");
        finding.title = text;
        finding.notes = text.repeated(3);
        finding.category = text;
        in.findings = {finding};
        std::optional<ExportPhoto> logo = photo(320, 80);
        // States a size that looks right over bytes that cannot be decoded, so the size alone does
        // not give the fault away.
        if (badLogo)
            logo = ExportPhoto {QByteArrayLiteral("not an image"), 640, 480, {}};
        QHash<QString, ExportPhoto> photos {{QStringLiteral("p"), photo(640, 480)}};
        if (badLogo) // an undecodable photo is drawn as an empty frame
            photos.insert(QStringLiteral("p"), ExportPhoto {QByteArrayLiteral("not an image"), 640, 480, {}});
        const QString path = report(ExportBundle(in, ExportScope::full, photos, logo));
        verifyValidPdf(path);
        QVERIFY(pageCount(path) >= 1);
        verifyTextInsideBody(path);
    }

    void buildNeedsNoEventLoop()
    {
        const ExportBundle bundle(sampleInspection(true), ExportScope::full, samplePhotos());
        // Two at once, awaited without an event loop: the fonts are registered only once.
        QFuture<QByteArray> first = PdfExporter::build(bundle);
        // Started before the first is awaited, so both may be loading fonts at the same time.
        QFuture<QByteArray> second = PdfExporter::build(bundle);
        // Blocks this thread, so a build that waited for an event handled here would never finish.
        first.waitForFinished();
        QVERIFY(first.result().startsWith("%PDF-"));
        QVERIFY(second.result().startsWith("%PDF-"));
        // The signature alone would also pass for a file cut short. A report with photos and
        // embedded fonts is larger than this.
        QVERIFY(first.result().size() > 10000);
    }

    // The script names the writing system an installed font must support. The mixed text asks for
    // Korean, the script that its Chinese and Latin characters do not cover.
    void textInEveryScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFontDatabase::WritingSystem>("script");
        QTest::newRow("chinese") << QStringLiteral("舱口盖密封条撕裂") << QFontDatabase::SimplifiedChinese;
        QTest::newRow("korean") << QStringLiteral("해치 커버 씰 손상") << QFontDatabase::Korean;
        QTest::newRow("mixed") << QStringLiteral("Hatch 舱口 해치 OK") << QFontDatabase::Korean;
    }

    void textInEveryScript()
    {
        REQUIRE_TOOLS(QStringLiteral("pdftotext"), QStringLiteral("qpdf"), QStringLiteral("pdffonts"));
        QFETCH(QString, text);
        QFETCH(QFontDatabase::WritingSystem, script);
        // A failure and not a skip, because without such a font the checks below could not tell a
        // fault in the report from one in the installation.
        QVERIFY2(!QFontDatabase::families(script).isEmpty(),
                 "no installed font has the script: scripts/setup.sh installs fonts-wqy-zenhei");
        // Regular in the remarks, bold in the finding's title, italic as an unanswered topic.
        Inspection in
            = plainInspection({topic(QStringLiteral("t1"), QStringLiteral("1.1"), QStringLiteral("Seal")),
                               topic(QStringLiteral("t2"), QStringLiteral("1.2"), text)});
        Answer a = answer(QStringLiteral("t1"), QStringLiteral("No"));
        a.remarks = text;
        in.answers.insert(a.topicId, a);
        // The second topic has the text as its label and gets no answer. This setting makes the
        // report print it all the same.
        in.tmpl.settings.includeUnansweredInExport = true;
        Finding finding;
        finding.topicId = QStringLiteral("t1");
        finding.title = text;
        in.findings = {finding};
        const QString path = report(ExportBundle(in, ExportScope::full));
        verifyValidPdf(path); // every font embedded
        const QString printed = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).output;
        // Once for each place: remarks, finding title and unanswered topic. If one of the three
        // faces had no replacement for the script, its place would be missing from the count.
        QVERIFY2(printed.count(text) >= 3, qPrintable(printed));
        // Printed as text in a font of its own, beside the three faces.
        const QString fonts = run(QStringLiteral("pdffonts"), {path}).output;
        // Two heading lines and the three report faces make five, so a sixth line is the font that
        // supplied the script.
        QVERIFY2(fonts.split(u'\n', Qt::SkipEmptyParts).size() > 2 + 3, qPrintable(fonts));
    }
};

// The report fonts need a running GUI application, which the test of the failing build does
// without on purpose.
QTEST_MAIN(TestPdfExporter)
#include "test_pdf_exporter.moc"
