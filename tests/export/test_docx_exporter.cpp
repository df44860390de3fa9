/*
 * Exports sample inspections to Word packages and compares what reads back with the expected
 * report text. Each case goes through exportReport, which builds an ExportBundle from a photo
 * store, waits for it, and hands the DocxExporter bytes to readReport. There the package is
 * unzipped, checked for the rules every report must meet, and reduced by readBody to an outline
 * with one line per block. Whole outlines are then compared with lists put together from
 * titleBlock, sections, findingsList and jobsList. Formatting the outline leaves out, such as
 * colour, size and spacing, is checked on the parsed paragraphs and runs or on the raw markup.
 */
#include "export/docx_exporter.h"
#include "export_fixture.h"

#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>

using namespace exportfixture;

namespace {

// Elements are matched by namespace URI and local name, so the prefixes chosen in the document do
// not matter to the reader.
const QString wNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString wpNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");

// One run of text outside a table. Formatting holds only what the run itself sets; an empty colour
// or size means the run leaves it to its style.
struct Run
{
    QString text;
    bool bold = false;
    bool italic = false;
    QString color;
    // In half-points, as WordprocessingML stores it: 20 is 10 pt and 17 is 8.5 pt.
    QString size;
};

// One paragraph outside tables. The same type also serves for the header and footer parts, which
// readBody reads too.
struct Paragraph
{
    // Empty when the paragraph names no style; the outline then labels it P.
    QString style;
    // Spacing and indent are kept as the raw attribute text, in twentieths of a point: 40 is 2 pt,
    // 420 is 21 pt.
    QString spaceAfter;
    QString indent;
    // Set by the presence of a paragraph border. It shows in the outline only when the paragraph
    // has neither pictures nor runs.
    bool rule = false;
    QList<Run> runs;
    QList<QSize> pictures; // display size in pixels

    QString text() const
    {
        QString t;
        for (const Run &r : runs)
            t += r.text;
        return t;
    }
};

// The body of a report read back from document.xml: paragraphs and tables in order.
struct Body
{
    QList<Paragraph> paragraphs; // outside tables
    QList<QList<QStringList>> tables; // rows of cell texts
    QStringList outline; // one line per block, for comparing whole reports
    // In document order and with duplicates kept, so that readReport can test that the ids are
    // unique.
    QStringList drawingIds;
};

// Walks the XML once as a stream, keeping only the current paragraph and the current table. Text
// goes to the last cell while tableDepth is above zero and to the last run otherwise. Only one
// table is collected at a time, so the reader expects tables that do not nest.
Body readBody(const QByteArray &xml)
{
    Body body;
    QXmlStreamReader r(xml);
    int tableDepth = 0;
    bool inRun = false;
    Paragraph para;
    QList<QStringList> table;
    while (!r.atEnd()) {
        r.readNext();
        const QString name = r.name().toString();
        const bool w = r.namespaceUri() == wNs;
        const QXmlStreamAttributes a = r.attributes();
        // Looked up for every token; the result is empty where the attribute is absent, and only
        // the branches that need it use it.
        const QString val = a.value(wNs, QStringLiteral("val")).toString();
        if (r.isStartElement()) {
            if (w && name == QStringLiteral("tbl")) {
                ++tableDepth;
                table.clear();
            } else if (w && name == QStringLiteral("tr")) {
                table.append(QStringList());
            } else if (w && name == QStringLiteral("tc")) {
                // Relies on a row having been opened, just as the text branch below relies on a
                // cell; well-formed WordprocessingML nests them that way.
                table.last().append(QString());
            } else if (w && name == QStringLiteral("p") && tableDepth == 0) {
                // Starts from a blank paragraph, which also drops any spacing, style or picture
                // that was noted in para while reading table cells. Paragraphs inside tables do
                // not come here, as cells keep only their text.
                para = Paragraph();
            } else if (w && name == QStringLiteral("pStyle")) {
                para.style = val;
            } else if (w && name == QStringLiteral("spacing") && !inRun) {
                // Inside a run the same element name means character spacing, so only the one
                // outside runs counts as paragraph spacing.
                para.spaceAfter = a.value(wNs, QStringLiteral("after")).toString();
            } else if (w && name == QStringLiteral("ind")) {
                para.indent = a.value(wNs, QStringLiteral("left")).toString();
            } else if (w && name == QStringLiteral("pBdr")) {
                para.rule = true;
            } else if (w && name == QStringLiteral("r")) {
                inRun = true;
                if (tableDepth == 0)
                    para.runs.append(Run());
            } else if (inRun && tableDepth == 0 && w && name == QStringLiteral("b")) {
                // Presence alone counts; the val attribute is not looked at, so an element that
                // switches bold off would read as bold too. Italic works the same way.
                para.runs.last().bold = true;
            } else if (inRun && tableDepth == 0 && w && name == QStringLiteral("i")) {
                para.runs.last().italic = true;
            } else if (inRun && tableDepth == 0 && w && name == QStringLiteral("color")) {
                para.runs.last().color = val;
            } else if (inRun && tableDepth == 0 && w && name == QStringLiteral("sz")) {
                para.runs.last().size = val;
            } else if (w
                       && (name == QStringLiteral("t") || name == QStringLiteral("instrText")
                           || (inRun && (name == QStringLiteral("br") || name == QStringLiteral("tab"))))) {
                // Field instructions are read as text, which is how PAGE and NUMPAGES turn up in
                // the footer. Breaks and tabs count only inside a run, because a tab element also
                // occurs in paragraph properties, where it defines a tab stop.
                QString text;
                if (name == QStringLiteral("br"))
                    text = QStringLiteral("\n");
                else if (name == QStringLiteral("tab"))
                    text = QStringLiteral("\t");
                else
                    text = r.readElementText();
                // All text of a cell is joined without a separator, even if it comes from several
                // runs or paragraphs.
                if (tableDepth > 0)
                    table.last().last() += text;
                else
                    para.runs.last().text += text;
            } else if (r.namespaceUri() == wpNs && name == QStringLiteral("extent")) {
                // Extents are in EMU, and 9525 EMU make one pixel at 96 dpi: a cx of 1524000 reads
                // as 160. Rounding takes up small differences from the conversion to EMU.
                para.pictures.append(
                    QSize(int(std::lround(a.value(QStringLiteral("cx")).toDouble() / 9525)),
                          int(std::lround(a.value(QStringLiteral("cy")).toDouble() / 9525))));
            } else if (r.namespaceUri() == wpNs && name == QStringLiteral("docPr")) {
                body.drawingIds.append(a.value(QStringLiteral("id")).toString());
            }
        } else if (r.isEndElement()) {
            if (w && name == QStringLiteral("r")) {
                inRun = false;
            } else if (w && name == QStringLiteral("tbl")) {
                --tableDepth;
                // The row texts are complete only at the end tag, so the table joins the outline
                // here. The outline shows the first two cells of a row as label=value, and value()
                // gives an empty string where a cell is missing.
                body.tables.append(table);
                QStringList rows;
                for (const QStringList &row : table)
                    rows.append(row.value(0) + QLatin1Char('=') + row.value(1));
                body.outline.append(QStringLiteral("Table: ") + rows.join(QStringLiteral(" | ")));
            } else if (w && name == QStringLiteral("p") && tableDepth == 0) {
                body.paragraphs.append(para);
                QString line;
                // Pictures are tested first because a drawing sits inside a run, so a picture
                // paragraph has runs as well. Only the first picture gives the size.
                if (!para.pictures.isEmpty()) {
                    const QSize s = para.pictures.first();
                    line = QStringLiteral("Picture %1x%2").arg(s.width()).arg(s.height());
                    if (!para.indent.isEmpty())
                        line += QStringLiteral(" indent ") + para.indent;
                } else if (para.runs.isEmpty()) {
                    // No runs at all makes a spacer or a rule. A paragraph with a run that holds
                    // no text goes to the branch below and gives "P: ", so an empty line of the
                    // introduction stays distinct from a spacer.
                    line = para.rule ? QStringLiteral("rule") : QStringLiteral("spacer");
                } else {
                    line = (para.style.isEmpty() ? QStringLiteral("P") : para.style) + QStringLiteral(": ")
                        + para.text();
                }
                body.outline.append(line);
            }
        }
    }
    // The loop also ends on a parse error. The extra line keeps a document cut short from passing
    // as a short but valid outline.
    if (r.hasError())
        body.outline.append(QStringLiteral("XML ERROR: ") + r.errorString());
    return body;
}

// A report as a package: checked for what every report must satisfy, then read back.
struct Report
{
    QList<ZipEntry> entries;
    Body body;
    QString header;
    QString footer;

    QString part(const QString &name) const { return QString::fromUtf8(entryData(entries, name)); }
    // Counts package parts, not distinct photos: a photo shown under two topics counts twice.
    int mediaCount() const
    {
        int n = 0;
        for (const ZipEntry &e : entries)
            n += e.name.startsWith(QStringLiteral("word/media/"));
        return n;
    }
};

// Reads the package and applies the checks common to all reports, so each test that calls it makes
// them too. A failed check marks the test as failed, but reading goes on and a Report is still
// returned.
Report readReport(const QByteArray &docx)
{
    Report report;
    report.entries = unzip(docx);
    QStringList names;
    for (const ZipEntry &e : report.entries) {
        names.append(e.name);
        // QVERIFY2 and QCOMPARE leave the enclosing function with a plain return, which a function
        // returning Report cannot do. The lambda gives them a void function to leave; here that
        // ends the check of one entry and the loop goes on to the next.
        [&] {
            QVERIFY2(e.deflated, qPrintable(e.name));
            if (!e.name.startsWith(QStringLiteral("word/media/")))
                QVERIFY2(xmlProblem(e.data).isEmpty(),
                         qPrintable(e.name + QStringLiteral(": ") + xmlProblem(e.data)));
        }();
    }
    // The order of the entries is part of the check: eight fixed parts first, then the pictures.
    QStringList expected
        = {QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
           QStringLiteral("word/document.xml"),   QStringLiteral("word/_rels/document.xml.rels"),
           QStringLiteral("word/styles.xml"),     QStringLiteral("word/settings.xml"),
           QStringLiteral("word/header1.xml"),    QStringLiteral("word/footer1.xml")};
    // Whatever follows the eight fixed parts must be pictures numbered from 1 without gaps. With
    // 14 entries the list ends at image6.jpeg; with fewer than eight nothing is added and the
    // comparison fails on the missing parts.
    for (int n = 1; n <= names.size() - 8; ++n)
        expected.append(QStringLiteral("word/media/image%1.jpeg").arg(n));
    [&] { QCOMPARE(names, expected); }();

    report.body = readBody(entryData(report.entries, QStringLiteral("word/document.xml")));
    // Every picture has its relationship and a drawing id of its own.
    const QString rels = report.part(QStringLiteral("word/_rels/document.xml.rels"));
    [&] {
        QCOMPARE(report.body.drawingIds.size(), report.mediaCount());
        // Equal sizes for the list and the set mean no id repeats.
        QCOMPARE(QSet<QString>(report.body.drawingIds.begin(), report.body.drawingIds.end()).size(),
                 report.mediaCount());
        for (int n = 1; n <= report.mediaCount(); ++n)
            QVERIFY(rels.contains(QStringLiteral("Target=\"media/image%1.jpeg\"").arg(n)));
    }();
    // Only the first paragraph of each part is taken; value(0) gives an empty one if there is
    // none.
    report.header
        = readBody(entryData(report.entries, QStringLiteral("word/header1.xml"))).paragraphs.value(0).text();
    report.footer
        = readBody(entryData(report.entries, QStringLiteral("word/footer1.xml"))).paragraphs.value(0).text();
    return report;
}

// Without a store, a local one with the sample photos is used. A store passed in is taken as it
// stands, so the caller must fill it first; an empty one stands for missing photos.
Report exportReport(const Inspection &in, ExportScope scope, PhotoStore *store = nullptr)
{
    PhotoStore samples;
    if (!store) {
        samples.putSamplePhotos();
        store = &samples;
    }
    QFuture<ExportBundle> bundle = ExportBundle::build(store->repository(), in, scope);
    // Blocks until the bundle is ready. The local store has to outlive the building of it, and
    // result() is then there to read.
    bundle.waitForFinished();
    return readReport(DocxExporter::build(bundle.result()));
}

// Outline of a report's opening, up to the spacer after the introduction. Tests change or cut it
// by position: 0 is the logo, 1 the title, 5 the summary. A line added before those means
// adjusting them. The 7 of 9 follows from the topics in sections(): nine are listed, and the
// skipped 2.2 and the unanswered 2.3 do not count.
const QStringList titleBlock = {
    QStringLiteral("Picture 160x40"),
    QStringLiteral("Title: Hullmark Report 17.1"),
    QStringLiteral("spacer"),
    QStringLiteral(
        "Table: Vessel=M/V Alpha | Date=05 Mar 2026 - 07 Mar 2026 | Place= | Arrival=05 Mar 2026 14:07 | "
        "Master=J. Smith"),
    QStringLiteral("spacer"),
    QStringLiteral("P: Answered 7 of 9 topics  -  2 finding(s)  -  2 job(s)  -  Draft"),
    QStringLiteral("spacer"),
    QStringLiteral("P: This report covers the inspection of the vessel."),
    QStringLiteral("P: "),
    QStringLiteral("P: Findings are listed at the end."),
    QStringLiteral("spacer"),
};

// Outline of the topic sections. Each topic ends with a rule, and the tick appears just on the
// seven answered ones. The flag controls a single line, the job under topic 2.1, which is left out
// both when jobs are off and in the sections-only report.
QStringList sections(bool withJobs)
{
    QStringList lines = {
        QStringLiteral("Heading1: 1. Documents"),
        QStringLiteral("P: 1.1  Certificates valid   Yes  \u2713"),
        QStringLiteral("P: Remarks: All originals on board"),
        QStringLiteral("Picture 260x195 indent 420"),
        QStringLiteral("Picture 260x416 indent 420"),
        QStringLiteral("rule"),
        QStringLiteral("P: 1.2  Last survey   05 Mar 2026  \u2713"),
        QStringLiteral("rule"),
        QStringLiteral("P: 1.3  Last fire drill   04 Mar 2026 09:30  \u2713"),
        QStringLiteral("rule"),
        QStringLiteral("P: 1.4  Crew change   06 Mar 2026  \u2713"),
        QStringLiteral("rule"),
        QStringLiteral("P: 1.5  Dry dock period   01 Feb 2026 - 10 Feb 2026  \u2713"),
        QStringLiteral("rule"),
        QStringLiteral("Heading1: 2. Deck"),
        QStringLiteral("P: 2.1  Hatch covers tight   No  \u2713"),
        QStringLiteral("P: Finding:  Corroded hatch seal   (due 01 Apr 2026)"),
    };
    if (withJobs)
        lines.append(QStringLiteral("P: Job: Replace hatch seal  (due 15 Apr 2026)"));
    lines += QStringList {
        QStringLiteral("Picture 260x195 indent 420"),
        QStringLiteral("rule"),
        QStringLiteral("P: 2.2  Ballast tanks   Skipped / N/A"),
        QStringLiteral("P: Remarks: Tanks full"),
        QStringLiteral("rule"),
        QStringLiteral("P: 2.3  Mooring lines   Not answered"),
        QStringLiteral("rule"),
        QStringLiteral("P: General condition   Good  \u2713"),
        QStringLiteral("rule"),
    };
    return lines;
}

// Starts below the Findings heading, because the findings-only report prints these blocks without
// it. The second finding shows that empty fields keep their rows. Pictures here have no indent,
// unlike those under topics.
const QStringList findingsList = {
    QStringLiteral("Heading2: FINDING 1"),
    QStringLiteral(
        "Table: Description=Corroded hatch seal | Notes=Seal torn at the forward end. | Type=Non-conformity "
        "| "
        "Category=Deck | Subcategory=Hatches | Topic=2.1 | Department=Deck | Due Date=01 Apr 2026 | "
        "Status=Overdue since 01 Apr 2026"), // that day has passed
    QStringLiteral("spacer"),
    QStringLiteral("Picture 260x195"),
    QStringLiteral("Heading2: FINDING 2"),
    QStringLiteral(
        "Table: Description=Oil stain on deck | Notes= | Type= | Category= | Subcategory= | Topic= | "
        "Department= | Due Date= | Status=Open"),
    QStringLiteral("spacer"),
};

// The second job shows the difference from findings: fields without a value get no row, leaving
// only the status.
const QStringList jobsList = {
    QStringLiteral("Heading1: Jobs"),
    QStringLiteral("Heading2: 1.  Replace hatch seal"),
    QStringLiteral(
        "Table: Job Type=Repair | Topic=2.1 | Due Date=15 Apr 2026 | Department=Deck | Vessel=M/V Alpha | "
        "Status=Open | Description=Order two seals."),
    QStringLiteral("spacer"),
    QStringLiteral("Picture 260x195"),
    QStringLiteral("Heading2: 2.  Paint bulwark"),
    QStringLiteral("Table: Status=Open"),
    QStringLiteral("spacer"),
};

// Returns the first match in document order, outside tables, or null. The pointer refers into body
// and is valid only as long as body lives and its paragraph list is unchanged. The prefix has to
// be long enough to pick one paragraph: "Remarks: Tanks" finds topic 2.2, whereas "Remarks: "
// would stop at topic 1.1.
const Paragraph *findParagraph(const Body &body, const QString &startsWith)
{
    for (const Paragraph &p : body.paragraphs) {
        if (p.text().startsWith(startsWith))
            return &p;
    }
    return nullptr;
}

} // namespace

class TestDocxExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullReport()
    {
        const Report report = exportReport(sampleInspection(), ExportScope::full);
        QCOMPARE(report.body.outline,
                 titleBlock + sections(true) + QStringList {QStringLiteral("Heading1: Findings")}
                     + findingsList + jobsList);
        QCOMPARE(report.header,
                 QStringLiteral("Form No: 17.1      Issue B date: 31/12/2018      Authorized By: MD"));
        QCOMPARE(report.footer, QStringLiteral("Rev.02 dd 31.05.2023\tPage  PAGE  of  NUMPAGES "));
        // The logo, three topic pictures (the shared photo under both its topics), the finding
        // photo and the job photo.
        QCOMPARE(report.mediaCount(), 6);
    }

    // Covers the sign-off part, which comes last, in three states: signed, signed with the image
    // gone, and not signed at all.
    void signedReportEndsWithSignOff()
    {
        PhotoStore store;
        store.putSamplePhotos();
        store.putSignatures();
        const Report report = exportReport(signedInspection(), ExportScope::full, &store);
        const QStringList &outline = report.body.outline;
        const qsizetype signOff = outline.indexOf(QStringLiteral("Heading1: Sign-off"));
        // indexOf gives -1 if the heading is missing; stopping here keeps that from being used as
        // a start position.
        QVERIFY(signOff > 0);
        const QString signature = QStringLiteral("Picture 220x73");
        // Taking everything from the heading to the end also proves that nothing follows the
        // sign-off. The chief engineer has no signature, so a name label and a line of 40
        // underscores are printed instead.
        QCOMPARE(
            outline.mid(signOff),
            (QStringList {QStringLiteral("Heading1: Sign-off"),
                          QStringLiteral("Heading2: Attending superintendent"), QStringLiteral("P: J. Smith"),
                          signature, QStringLiteral("P: Signed 05 Mar 2026 16:20"), QStringLiteral("spacer"),
                          QStringLiteral("Heading2: Master"), QStringLiteral("P: A. Master"), signature,
                          QStringLiteral("P: Signed 05 Mar 2026 16:25"), QStringLiteral("spacer"),
                          QStringLiteral("Heading2: Chief engineer"), QStringLiteral("P: Name:"),
                          QStringLiteral("spacer"), QStringLiteral("P: ") + QString(40, QLatin1Char('_')),
                          QStringLiteral("spacer")}));
        // Captions under their photos, on one line: the shared photo under both its topics.
        QCOMPARE(outline.count(QStringLiteral("P: Hatch seal, forward end")), 2);
        QCOMPARE(outline.at(outline.indexOf(QStringLiteral("P: Seal torn")) - 1),
                 QStringLiteral("Picture 260x195"));
        // The six pictures of the full sample report plus two signatures.
        QCOMPARE(report.mediaCount(), 8);

        // A signature whose photo is gone prints the empty line, never a broken picture.
        PhotoStore partly;
        partly.putSamplePhotos();
        partly.putSignatures();
        // Removal is asynchronous. Without the wait the export could still find the photo.
        partly.storage().remove(Repository::photoKey(signatureTwoId)).waitForFinished();
        const Report missing = exportReport(signedInspection(), ExportScope::full, &partly);
        const QStringList &rest = missing.body.outline;
        const qsizetype master = rest.indexOf(QStringLiteral("Heading2: Master"));
        // Only the image is replaced: the name above it and the signing time below it stay.
        QCOMPARE(
            rest.mid(master, 5),
            (QStringList {QStringLiteral("Heading2: Master"), QStringLiteral("P: A. Master"),
                          QStringLiteral("spacer"), QStringLiteral("P: ") + QString(40, QLatin1Char('_')),
                          QStringLiteral("P: Signed 05 Mar 2026 16:25")}));
        QCOMPARE(missing.mediaCount(), 7);
    }

    // With jobs switched off for the inspection, they vanish from the summary, the topics and the
    // end of the report.
    void fullReportWithoutJobs()
    {
        PhotoStore store;
        store.putSamplePhotos();
        const Report report = exportReport(sampleInspection(false), ExportScope::full, &store);
        QStringList title = titleBlock;
        title[5] = QStringLiteral("P: Answered 7 of 9 topics  -  2 finding(s)  -  Draft");
        QCOMPARE(report.body.outline,
                 title + sections(false) + QStringList {QStringLiteral("Heading1: Findings")} + findingsList);
        // The job photo must not even be fetched, which the outline alone could not show.
        QCOMPARE(store.reads(jobPhotoId), 0);
    }

    // The summary still counts two jobs, since titleBlock is used unchanged, although neither the
    // job line under the topic nor the list at the end is printed.
    void sectionsOnlyReport()
    {
        const Report report = exportReport(sampleInspection(), ExportScope::sectionsOnly);
        QCOMPARE(report.body.outline, titleBlock + sections(false));
        // The text before the first tab is the revision; the page fields follow it.
        QCOMPARE(report.footer.section(QLatin1Char('\t'), 0, 0), QStringLiteral("Rev.02 dd 31.05.2023"));
    }

    // This scope has its own form number, issue and revision, a subtitle, and neither introduction
    // nor Findings heading.
    void findingsOnlyReport()
    {
        const Report report = exportReport(sampleInspection(), ExportScope::findingsOnly);
        // Ends with the summary at position 5. The subtitle then goes in at 2, right below the
        // title, and moves the rest down by one.
        QStringList expected = titleBlock.mid(0, 6);
        expected[1] = QStringLiteral("Title: Hullmark Report 17.2");
        expected.insert(2, QStringLiteral("P: Findings List"));
        QCOMPARE(report.body.outline, expected + findingsList);
        QCOMPARE(report.header,
                 QStringLiteral("Form No: 17.2      Issue A date: 31/12/2018      Authorized By: MD"));
        QCOMPARE(report.footer.section(QLatin1Char('\t'), 0, 0), QStringLiteral("Rev.03 dd 27.07.2026"));
        const Paragraph *subtitle = findParagraph(report.body, QStringLiteral("Findings List"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->runs.first().color, QStringLiteral("6B7785"));
        QCOMPARE(subtitle->runs.first().size, QStringLiteral("22"));
    }

    void noFindingsNoJobs_data()
    {
        QTest::addColumn<ExportScope>("scope");
        QTest::addColumn<QStringList>("tail");
        QTest::newRow("full") << ExportScope::full
                              << QStringList(
                                     {QStringLiteral("Heading1: Findings"),
                                      QStringLiteral("P: No findings were raised during this inspection."),
                                      QStringLiteral("Heading1: Jobs"),
                                      QStringLiteral("P: No jobs were created during this inspection.")});
        QTest::newRow("findings only")
            << ExportScope::findingsOnly
            << QStringList(
                   {QStringLiteral("P: Answered 7 of 9 topics  -  0 finding(s)  -  0 job(s)  -  Draft"),
                    QStringLiteral("P: No findings were raised during this inspection.")});
    }

    // Jobs stay switched on here and the list is merely empty, so the full report prints the Jobs
    // heading with a sentence. That differs from jobs being off, where the heading is left out as
    // well.
    void noFindingsNoJobs()
    {
        QFETCH(ExportScope, scope);
        QFETCH(QStringList, tail);
        Inspection in = sampleInspection();
        in.findings.clear();
        in.jobs.clear();
        const Report report = exportReport(in, scope);
        // Compares as many lines as the row lists, counted from the end, so the row need not
        // repeat the unchanged opening.
        QCOMPARE(report.body.outline.mid(report.body.outline.size() - tail.size()), tail);
        const Paragraph *sentence = findParagraph(report.body, QStringLiteral("No findings"));
        QVERIFY(sentence);
        QVERIFY(sentence->runs.first().italic);
        QCOMPARE(sentence->runs.first().color, QStringLiteral("6B7785"));
        QCOMPARE(sentence->runs.first().size, QStringLiteral("20"));
    }

    void topicRuns()
    {
        const Report report = exportReport(sampleInspection(), ExportScope::full);
        // Writes each run as text|bold and italic|colour|size, then the paragraph's spacing: a
        // bold navy code gives "1.1  |b|1B3A6B|20". An unknown start gives "missing", so the
        // comparison fails without a null pointer being followed.
        auto runsOf = [&](const QString &start) {
            QStringList out;
            const Paragraph *p = findParagraph(report.body, start);
            if (!p)
                return QStringList({QStringLiteral("missing")});
            for (const Run &r : p->runs) {
                // One arg() call fills all the places in a single pass, so a percent sign in the
                // run's text is not taken for a place marker.
                out.append(QStringLiteral("%1|%2%3|%4|%5")
                               .arg(r.text, r.bold ? QStringLiteral("b") : QString(),
                                    r.italic ? QStringLiteral("i") : QString(), r.color, r.size));
            }
            out.append(QStringLiteral("after ") + p->spaceAfter);
            return out;
        };
        QCOMPARE(runsOf(QStringLiteral("1.1")),
                 QStringList({
                     QStringLiteral("1.1  |b|1B3A6B|20"),
                     QStringLiteral("Certificates valid|b||20"),
                     QStringLiteral("   |||20"),
                     QStringLiteral("Yes|||20"),
                     QStringLiteral("  \u2713|b|1E9E62|20"),
                     QStringLiteral("after 40"),
                 }));
        // An unanswered topic has italic grey text in place of the value and no tick run.
        QCOMPARE(runsOf(QStringLiteral("2.3")),
                 QStringList({
                     QStringLiteral("2.3  |b|1B3A6B|20"),
                     QStringLiteral("Mooring lines|b||20"),
                     QStringLiteral("   |||20"),
                     QStringLiteral("Not answered|i|6B7785|20"),
                     QStringLiteral("after 40"),
                 }));
        // A topic without a code starts directly with its label; no empty code run is written.
        QCOMPARE(runsOf(QStringLiteral("General")),
                 QStringList({
                     QStringLiteral("General condition|b||20"),
                     QStringLiteral("   |||20"),
                     QStringLiteral("Good|||20"),
                     QStringLiteral("  \u2713|b|1E9E62|20"),
                     QStringLiteral("after 40"),
                 }));
        // Comparing the first run with the whole line shows that these lines are written as one
        // run.
        QCOMPARE(runsOf(QStringLiteral("Remarks: Tanks")).first(),
                 QStringLiteral("Remarks: Tanks full||6B7785|18"));
        QCOMPARE(runsOf(QStringLiteral("Finding: ")).first(),
                 QStringLiteral("Finding:  Corroded hatch seal   (due 01 Apr 2026)||C97A16|18"));
        QCOMPARE(runsOf(QStringLiteral("Job: ")).first(),
                 QStringLiteral("Job: Replace hatch seal  (due 15 Apr 2026)||1B3A6B|18"));
        for (const QString &under :
             {QStringLiteral("Remarks: Tanks"), QStringLiteral("Finding: "), QStringLiteral("Job: ")}) {
            // The three comparisons above have already failed if one of these paragraphs is
            // absent, so the pointer is used without a check.
            const Paragraph *p = findParagraph(report.body, under);
            QCOMPARE(p->indent, QStringLiteral("420"));
            QCOMPARE(p->spaceAfter, QStringLiteral("40"));
        }
        const Paragraph *intro = findParagraph(report.body, QStringLiteral("This report"));
        QCOMPARE(intro->runs.first().size, QStringLiteral("17"));
        QCOMPARE(intro->spaceAfter, QStringLiteral("60"));
        QVERIFY(intro->runs.first().color.isEmpty());
        const Paragraph *summary = findParagraph(report.body, QStringLiteral("Answered"));
        QCOMPARE(summary->runs.first().size, QStringLiteral("18"));
        QCOMPARE(summary->runs.first().color, QStringLiteral("6B7785"));
        // The header table prints at 12 pt, the finding and job tables at 9 pt.
        const QString document = report.part(QStringLiteral("word/document.xml"));
        // Looks in the raw markup because readBody keeps only the text of table cells, not their
        // formatting.
        QVERIFY(
            document.contains(QStringLiteral("<w:b/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr><w:t "
                                             "xml:space=\"preserve\">Vessel</w:t>")));
        QVERIFY(
            document.contains(QStringLiteral("<w:b/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/></w:rPr><w:t "
                                             "xml:space=\"preserve\">Description</w:t>")));
    }

    // The rows come from the shared fixture, which also supplies the status text each must give.
    void findingStatus_data() { addFindingStatusRows(); }

    void findingStatus()
    {
        QFETCH(FindingStatusCase, state);
        const Report report = exportReport(withOneFinding(state), ExportScope::findingsOnly);
        QCOMPARE(report.body.tables.size(), 2); // the header table and the finding's
        // The status is the last row of a finding's table.
        QCOMPARE(report.body.tables.last().last(), QStringList({QStringLiteral("Status"), state.status}));
    }

    // Each of these exports a sound package.
    void badInput_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("photos missing from the store") << 0;
        QTest::newRow("a photo that is no image") << 1;
        QTest::newRow("special and control characters") << 2;
        QTest::newRow("empty template") << 3;
        QTest::newRow("a topic with 50 photos") << 4;
    }

    // The store starts empty and each case adds just what it needs. The cases that do not pass it
    // on get the sample photos from exportReport.
    void badInput()
    {
        QFETCH(int, kind);
        Inspection in = sampleInspection();
        PhotoStore store;
        switch (kind) {
        case 0: {
            const Report report = exportReport(in, ExportScope::full, &store);
            QCOMPARE(report.mediaCount(), 0);
            // Without the logo the outline starts at the title, so its first four lines match
            // positions 1 to 4 of titleBlock.
            QCOMPARE(report.body.outline.mid(0, 4), titleBlock.mid(1, 4)); // no logo, the rest unchanged
            break;
        }
        case 1: {
            const QByteArray notAnImage = QByteArrayLiteral("GIF89a but not really");
            store.put(sharedPhotoId, notAnImage);
            const Report report = exportReport(in, ExportScope::sectionsOnly, &store);
            // The shared photo is the only one in the store and appears under two topics, which
            // makes two parts. As the logo is missing too, the first of them is image1.
            QCOMPARE(report.mediaCount(), 2);
            QCOMPARE(entryData(report.entries, QStringLiteral("word/media/image1.jpeg")), notAnImage);
            QCOMPARE(report.body.outline.count(QStringLiteral("Picture 260x195 indent 420")), 2);
            break;
        }
        case 2: {
            QString nasty = QStringLiteral("&<>\"'");
            for (char16_t c = 0; c < 0x20; ++c)
                nasty += QChar(c);
            // The x keeps the two surrogate halves apart; side by side they would form a valid
            // character. The ship after them is a proper pair and must survive, and "%1 %2" shows
            // that user text is not treated as a format string.
            nasty += QChar(0xD800) + QStringLiteral("x") + QChar(0xDC00) + QChar(0xFFFE) + QChar(0xFFFF)
                + QString::fromUtf8("\xF0\x9F\x9A\xA2 \u202E]]> %1 %2");
            in.tmpl.settings.exportIssueInfo = nasty;
            in.tmpl.settings.exportRevision = nasty;
            in.tmpl.settings.exportIntro = nasty;
            in.tmpl.initialFields[0].label = nasty;
            in.initialData.insert(QStringLiteral("field-master"), nasty);
            in.tmpl.sections[0].title = nasty;
            in.tmpl.sections[0].topics[0].code = nasty;
            in.tmpl.sections[0].topics[0].label = nasty;
            in.answerFor(certificatesTopicId).value = nasty;
            in.answerFor(certificatesTopicId).remarks = nasty;
            in.findings[0].title = nasty;
            in.findings[0].notes = nasty;
            in.jobs[0].title = nasty;
            in.jobs[0].description = nasty;
            const Report report = exportReport(in, ExportScope::full);
            // What reads back is the text without the characters XML cannot hold (the carriage
            // return comes back as a line feed, as XML reads it).
            const QString clean
                = QStringLiteral("&<>\"'\t\n\nx") + QString::fromUtf8("\xF0\x9F\x9A\xA2 \u202E]]> %1 %2");
            // Of the 32 control characters only tab, line feed and carriage return remain, which
            // accounts for the tab and two line feeds in the clean text.
            QCOMPARE(report.header,
                     QStringLiteral("Form No: 17.1      ") + clean
                         + QStringLiteral("      Authorized By: MD"));
            QCOMPARE(report.footer, clean + QStringLiteral("\tPage  PAGE  of  NUMPAGES "));
            // Code, label and value are separated by two and three spaces, as in the ordinary
            // topic lines.
            const Paragraph *topic = findParagraph(
                report.body, clean + QStringLiteral("  ") + clean + QStringLiteral("   ") + clean);
            QVERIFY(topic);
            QVERIFY(report.body.outline.contains(QStringLiteral("Heading1: 1. ") + clean));
            QVERIFY(report.body.outline.contains(QStringLiteral("Heading2: 1.  ") + clean));
            QVERIFY(report.body.outline.contains(QStringLiteral("P: Remarks: ") + clean));
            QCOMPARE(report.body.tables.first().first().first(), clean);
            break;
        }
        case 3: {
            // A default inspection has no fields, sections, findings or jobs, and here no logo.
            // The header table disappears together with its spacer, leaving one spacer between
            // title and summary.
            Inspection empty;
            empty.createdAt = DateTime::local(QDate(2026, 1, 2));
            const Report report = exportReport(empty, ExportScope::full);
            QStringList expected = {
                QStringLiteral("Title: Hullmark Report 17.1"),
                QStringLiteral("spacer"),
                QStringLiteral("P: Answered 0 of 0 topics  -  0 finding(s)  -  Draft"),
                QStringLiteral("spacer"),
            };
            // Takes the default introduction from the settings, one paragraph per line, so the
            // expectation follows the wording if it changes.
            for (const QString &line : empty.tmpl.settings.exportIntro.split(QLatin1Char('\n')))
                expected.append(QStringLiteral("P: ") + line);
            expected += QStringList {QStringLiteral("spacer"), QStringLiteral("Heading1: Findings"),
                                     QStringLiteral("P: No findings were raised during this inspection.")};
            QCOMPARE(report.body.outline, expected);
            const Report findings = exportReport(empty, ExportScope::findingsOnly);
            // Title, subtitle, spacer, summary and the sentence that there are no findings.
            QCOMPARE(findings.body.outline.size(), 5);
            break;
        }
        case 4: {
            QStringList ids;
            for (int i = 0; i < 50; ++i) {
                ids.append(QStringLiteral("photo-%1").arg(i));
                // Each image has a width of its own, from 8 to 57 pixels, so the last one can be
                // told apart in the outline. All are small enough to be shown at their own size.
                store.put(ids.last(), imageBytes(8 + i, 6));
            }
            in.answerFor(mooringTopicId).photoIds = ids;
            const Report report = exportReport(in, ExportScope::sectionsOnly, &store);
            // Just these 50 are in the store; the logo and the sample's other photos are missing
            // and take no number, so the drawing ids run from 1 to 50.
            QCOMPARE(report.mediaCount(), 50);
            QStringList expectedIds;
            for (int n = 1; n <= 50; ++n)
                expectedIds.append(QString::number(n));
            QCOMPARE(report.body.drawingIds, expectedIds);
            QCOMPARE(report.body.outline.count(QStringLiteral("Picture 57x6 indent 420")), 1); // the last one
            break;
        }
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included at
// the end because the Q_OBJECT class is defined in this source file and must be complete before
// it.
QTEST_GUILESS_MAIN(TestDocxExporter)
#include "test_docx_exporter.moc"
