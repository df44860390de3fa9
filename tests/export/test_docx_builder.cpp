/*
 * Checks the packages DocxBuilder writes, mostly by comparing their XML character by character. A
 * test fills a builder and passes it to open(), which builds and unpacks the package, checks the
 * rules common to all packages and cuts out the body; the test then compares part names, markup or
 * numbers read from that text. Only escaping() calls the builder's esc() directly. Functions
 * ending in _data supply the rows for the test of the same name. Because the expected markup is
 * spelled out, a change in the order of elements or attributes fails a test even where a reader
 * would see no difference.
 */
#include "export/docx_builder.h"
#include "export/font_widths.h"
#include "export_fixture.h"
#include "test_docx_builder_suite.h"

#include <QRegularExpression>
#include <QtMath>
#include <QTest>

using namespace exportfixture;

namespace {

// All that a table writes before its first row when the label column has its smallest width. The
// columns of 2000 and 7638 twips add up to 9638, the text column of the page. A table with a wider
// label column starts differently, so labelColumn() reads the numbers instead.
const QString tableStart = QString::fromUtf8(
    R"(<w:tbl><w:tblPr><w:tblW w:w="9638" w:type="dxa"/><w:tblInd w:w="90" w:type="dxa"/><w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/><w:left w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/><w:bottom w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/><w:right w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/><w:insideH w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="DCE3EC"/></w:tblBorders><w:tblLayout w:type="fixed"/><w:tblCellMar><w:top w:w="60" w:type="dxa"/><w:left w:w="90" w:type="dxa"/><w:bottom w:w="60" w:type="dxa"/><w:right w:w="90" w:type="dxa"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="7638"/></w:tblGrid>)");
// An empty paragraph whose mark is set to 8 half-points, that is 4 pt, with no space after it. A
// table is followed by one too.
const QString spacer = QString::fromUtf8(
    R"(<w:p><w:pPr><w:spacing w:after="0"/><w:rPr><w:sz w:val="8"/></w:rPr></w:pPr></w:p>)");
// The line is the bottom border of a paragraph without text.
const QString rule = QString::fromUtf8(
    R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:space="1" w:color="DCE3EC"/></w:pBdr><w:spacing w:after="120"/></w:pPr></w:p>)");
// The end of the document part, from the page size on. Sizes are in twips, 1/20 pt: the page is
// A4, and 11906 less the two side margins of 1134 leaves the 9638 used for tables and the footer
// tab.
const QString sectionEnd = QString::fromUtf8(
    R"(<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1418" w:right="1134" w:bottom="1418" w:left="1134" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)");
// Opens the section properties when there is a header and footer; without them a bare <w:sectPr>
// stands in its place, as headerAndFooterPresence() checks.
const QString headerReferences = QString::fromUtf8(
    R"(<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader1"/><w:footerReference w:type="default" r:id="rIdFooter1"/>)");
const QString declaration = QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");

// An unpacked package. open() fills document and body from the entries once, so that tests can
// compare them without searching again.
struct Package
{
    QList<ZipEntry> entries;
    QString document;
    QString body; // between <w:body> and <w:sectPr>

    // Keeps archive order, so comparing with a list checks the order of the parts as well as their
    // presence.
    QStringList names() const
    {
        QStringList out;
        for (const ZipEntry &e : entries)
            out.append(e.name);
        return out;
    }
    // Gives an empty string for a name that is not in the package, so a contains() on it is simply
    // false.
    QString part(const QString &name) const { return QString::fromUtf8(entryData(entries, name)); }
};

// Builds the package and checks what every package must satisfy: Deflate entries, XML
// parts well-formed, one line each, with the declaration.
Package open(const DocxBuilder &builder)
{
    Package p;
    p.entries = unzip(builder.build());
    for (const ZipEntry &e : p.entries) {
        // The check macros contain a plain return, which does not compile in a function that
        // returns a Package. Inside the lambda a failure leaves only the lambda: it is recorded
        // for the running test, and the loop goes on to the next entry.
        [&] {
            QVERIFY2(e.deflated, qPrintable(e.name));
            // Pictures are not XML; the compression check above is the one that applies to them.
            if (e.name.startsWith(QStringLiteral("word/media/")))
                return;
            QVERIFY2(xmlProblem(e.data).isEmpty(),
                     qPrintable(e.name + QStringLiteral(": ") + xmlProblem(e.data)));
            QVERIFY2(!e.data.contains('\n'), qPrintable(e.name));
            QVERIFY2(e.data.startsWith(declaration.toUtf8()), qPrintable(e.name));
        }();
    }
    p.document = p.part(QStringLiteral("word/document.xml"));
    // 8 is the length of "<w:body>". The body ends before the section properties, so tests of the
    // content need not repeat the page setup.
    const qsizetype start = p.document.indexOf(QStringLiteral("<w:body>")) + 8;
    p.body = p.document.mid(start, p.document.indexOf(QStringLiteral("<w:sectPr>")) - start);
    return p;
}

// Leaves every other member at its default, so the expected markup also shows those defaults, such
// as the space of 80 after the paragraph.
DocxParagraphFormat styled(const QString &style)
{
    DocxParagraphFormat f;
    f.style = style;
    return f;
}

} // namespace

// Covers the full set of parts and the links between them: content types, relationships and the
// references at the end of the document.
void TestDocxBuilder::packageWithHeaderAndFooter()
{
    DocxBuilder b;
    b.setHeaderFooter(QStringLiteral("Form No: 17.1"), QStringLiteral("Rev.02"));
    b.paragraph(QStringLiteral("Hello"));
    // The bytes are no real picture. The builder takes the size from the arguments and stores the
    // data as given, which the comparison of image2.jpeg below confirms.
    b.image(QByteArrayLiteral("first"), 640, 480, 260);
    b.image(QByteArrayLiteral("second"), 200, 100, 260);
    const Package p = open(b);
    QCOMPARE(p.names(),
             QStringList({
                 QStringLiteral("[Content_Types].xml"),
                 QStringLiteral("_rels/.rels"),
                 QStringLiteral("word/document.xml"),
                 QStringLiteral("word/_rels/document.xml.rels"),
                 QStringLiteral("word/styles.xml"),
                 QStringLiteral("word/settings.xml"),
                 QStringLiteral("word/header1.xml"),
                 QStringLiteral("word/footer1.xml"),
                 QStringLiteral("word/media/image1.jpeg"),
                 QStringLiteral("word/media/image2.jpeg"),
             }));
    QCOMPARE(entryData(p.entries, QStringLiteral("word/media/image2.jpeg")), QByteArrayLiteral("second"));

    // The section properties have to be the last thing in the body, hence endsWith().
    QVERIFY(p.document.endsWith(headerReferences + sectionEnd));
    const QString types = p.part(QStringLiteral("[Content_Types].xml"));
    const QString expected1 = QString::fromUtf8(
        R"(<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/><Override PartName="/word/footer1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml"/></Types>)");
    QVERIFY(types.contains(expected1));
    const QString expected2 = QString::fromUtf8(
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="jpeg" ContentType="image/jpeg"/>)");
    QVERIFY(types.contains(expected2));

    const QString rels = p.part(QStringLiteral("word/_rels/document.xml.rels"));
    // Collects the relationship ids in file order; comparing the whole list also rules out
    // duplicates and extra ids.
    const QRegularExpression ids(QStringLiteral("Id=\"([^\"]+)\""));
    QStringList relIds;
    for (auto it = ids.globalMatch(rels); it.hasNext();)
        relIds.append(it.next().captured(1));
    QCOMPARE(
        relIds,
        QStringList({QStringLiteral("rIdStyles"), QStringLiteral("rIdSettings"), QStringLiteral("rIdHeader1"),
                     QStringLiteral("rIdFooter1"), QStringLiteral("rIdImg1"), QStringLiteral("rIdImg2")}));
    // The number in the id and in the file name is the same, which ties the r:embed of a picture
    // to its file.
    const QString expected3 = QString::fromUtf8(
        R"(<Relationship Id="rIdImg2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/image2.jpeg"/>)");
    QVERIFY(rels.contains(expected3));
    const QString expected4 = QString::fromUtf8(
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)");
    QVERIFY(p.part(QStringLiteral("_rels/.rels")).contains(expected4));
    // Starts with the end of the root element's opening tag, so its namespaces need not be spelled
    // out here.
    const QString expected5
        = QString::fromUtf8(R"("><w:defaultTabStop w:val="720"/><w:compat/></w:settings>)");
    QVERIFY(p.part(QStringLiteral("word/settings.xml")).endsWith(expected5));
}

// Checks the text parts of header and footer in full. The run of six blanks has to survive, which
// takes xml:space="preserve", and the specials have to come out escaped in both parts.
void TestDocxBuilder::headerAndFooterParts()
{
    DocxBuilder b;
    b.setHeaderFooter(QStringLiteral("Form No: 17.1      A&B"), QStringLiteral("Rev <2>"));
    const Package p = open(b);
    const QString expected6 = QString::fromUtf8(
        R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="1" w:color="DCE3EC"/></w:pBdr><w:spacing w:after="0"/></w:pPr><w:r><w:rPr><w:b/><w:color w:val="6B7785"/><w:sz w:val="16"/></w:rPr><w:t xml:space="preserve">Form No: 17.1      A&amp;B</w:t></w:r></w:p></w:hdr>)");
    QVERIFY(p.part(QStringLiteral("word/header1.xml")).endsWith(expected6));
    // The footer is one paragraph: the text at the left, then a tab to the right edge at 9638 and
    // "Page x of y". The two numbers are fields with an instruction but no stored result, so the
    // reader of the document works them out.
    const QString expected7 = QString::fromUtf8(
        R"(<w:p><w:pPr><w:pBdr><w:top w:val="single" w:sz="4" w:space="1" w:color="DCE3EC"/></w:pBdr><w:tabs><w:tab w:val="right" w:pos="9638"/></w:tabs><w:spacing w:after="0"/></w:pPr>)"
        R"(<w:r><w:rPr><w:color w:val="6B7785"/><w:sz w:val="16"/></w:rPr><w:t xml:space="preserve">Rev &lt;2&gt;</w:t><w:tab/><w:t xml:space="preserve">Page </w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
        R"(<w:r><w:rPr><w:color w:val="6B7785"/><w:sz w:val="16"/></w:rPr><w:t xml:space="preserve"> of </w:t></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> NUMPAGES </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p></w:ftr>)");
    QVERIFY(p.part(QStringLiteral("word/footer1.xml")).endsWith(expected7));
}

// One text is enough to bring both parts, so header and footer appear or stay away together.
void TestDocxBuilder::headerAndFooterPresence_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<bool>("present");
    QTest::newRow("both empty") << QString() << QString() << false;
    QTest::newRow("header only") << QStringLiteral("H") << QString() << true;
    QTest::newRow("footer only") << QString() << QStringLiteral("F") << true;
    // The builder tests for an empty string and does not trim, so a single blank counts as text.
    QTest::newRow("blank is not empty") << QStringLiteral(" ") << QString() << true;
}

void TestDocxBuilder::headerAndFooterPresence()
{
    QFETCH(QString, header);
    QFETCH(QString, footer);
    QFETCH(bool, present);
    DocxBuilder b;
    b.setHeaderFooter(header, footer);
    const Package p = open(b);
    QCOMPARE(p.names().contains(QStringLiteral("word/header1.xml")), present);
    QCOMPARE(p.names().contains(QStringLiteral("word/footer1.xml")), present);
    QCOMPARE(p.part(QStringLiteral("[Content_Types].xml")).contains(QStringLiteral("header1.xml")), present);
    QCOMPARE(p.part(QStringLiteral("word/_rels/document.xml.rels")).contains(QStringLiteral("rIdHeader1")),
             present);
    // With header and footer the section properties open with the two references; without them the
    // page size follows at once.
    QCOMPARE(p.document.endsWith((present ? headerReferences : QStringLiteral("<w:sectPr>")) + sectionEnd),
             true);
    // Six parts are always there: content types, package relationships, document, document
    // relationships, styles and settings. Header and footer make eight.
    QCOMPARE(p.names().size(), present ? 8 : 6);
}

// The number in "kind" selects a case of the switch in paragraphsAndRuns(); a new row needs a
// matching case there.
void TestDocxBuilder::paragraphsAndRuns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // A paragraph with a named style writes no run properties, which leaves size and colour to the
    // style. The plain row below has no style and carries its size itself, 20 half-points or 10
    // pt.
    QTest::newRow("title")
        << 0
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:pStyle w:val="Title"/><w:spacing w:after="80"/></w:pPr><w:r><w:t xml:space="preserve">T</w:t></w:r></w:p>)");
    QTest::newRow("heading 1")
        << 1
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:spacing w:after="80"/></w:pPr><w:r><w:t xml:space="preserve">T</w:t></w:r></w:p>)");
    QTest::newRow("heading 2")
        << 2
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/><w:spacing w:after="80"/></w:pPr><w:r><w:t xml:space="preserve">T</w:t></w:r></w:p>)");
    QTest::newRow("plain")
        << 3
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:spacing w:after="80"/></w:pPr><w:r><w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve">T</w:t></w:r></w:p>)");
    // The order inside the run properties, italic, colour, size, is part of the expected text and
    // does not follow the order in which the test sets the members.
    QTest::newRow("all options")
        << 4
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:spacing w:after="40"/><w:ind w:left="420"/></w:pPr><w:r><w:rPr><w:i/><w:color w:val="6B7785"/><w:sz w:val="18"/><w:szCs w:val="18"/></w:rPr><w:t xml:space="preserve">T</w:t></w:r></w:p>)");
    // Each line feed becomes a break between two text elements, so "a\n\nb" gives a, a break, an
    // empty text, a break and b, all in one run.
    QTest::newRow("line feeds")
        << 5
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:spacing w:after="80"/></w:pPr><w:r><w:rPr><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve">a</w:t><w:br/><w:t xml:space="preserve"></w:t><w:br/><w:t xml:space="preserve">b</w:t></w:r></w:p>)");
    // A run without text is still written. The space after is 40 here, against 80 for paragraph().
    QTest::newRow("rich")
        << 6
        << QString::fromUtf8(
               R"(<w:p><w:pPr><w:spacing w:after="40"/></w:pPr><w:r><w:rPr><w:b/><w:color w:val="1B3A6B"/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve">1.1  </w:t></w:r><w:r><w:rPr><w:i/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve"></w:t></w:r></w:p>)");
}

void TestDocxBuilder::paragraphsAndRuns()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    DocxBuilder b;
    const QString t = QStringLiteral("T");
    switch (kind) {
    case 0:
        b.title(t);
        break;
    case 1:
        b.heading1(t);
        break;
    case 2:
        // Reaches the second heading level through the style name, the general way that title()
        // and heading1() shorten.
        b.paragraph(t, styled(QStringLiteral("Heading2")));
        break;
    case 3:
        b.paragraph(t);
        break;
    case 4: {
        DocxParagraphFormat f;
        f.color = QStringLiteral("6B7785");
        f.indentTwips = 420;
        f.italic = true;
        f.sizeHalfPoints = 18;
        f.spaceAfter = 40;
        b.paragraph(t, f);
        break;
    }
    case 5:
        b.paragraph(QStringLiteral("a\n\nb"));
        break;
    case 6: {
        DocxRun code;
        code.text = QStringLiteral("1.1  ");
        code.bold = true;
        code.color = QStringLiteral("1B3A6B");
        // The expected markup has 20 for this run, so the size comes from the paragraph and not
        // from the run.
        code.sizeHalfPoints = 30; // not consulted
        DocxRun empty;
        empty.italic = true;
        b.richParagraph({code, empty});
        break;
    }
    }
    QCOMPARE(open(b).body, expected);
}

void TestDocxBuilder::spacerRuleAndTable()
{
    DocxBuilder b;
    b.spacer();
    b.horizontalRule();
    b.keyValueTable({});
    QCOMPARE(open(b).body, spacer + rule); // the empty table writes nothing

    DocxBuilder t;
    // Rows of unequal length: a row of one string gets an empty value, an empty row becomes two
    // empty cells, and a third string is dropped.
    t.keyValueTable({{QStringLiteral("Vessel"), QStringLiteral("M/V <Alpha>")},
                     {QStringLiteral("Place")},
                     {},
                     {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("ignored")}},
                    24);
    // Expected markup of one cell, for text of 24 half-points only. The text must be passed
    // already escaped. The three values go into a single arg() call, so a percent sign in one of
    // them is not taken for a placeholder of the next.
    auto cell = [](int width, const QString &props, const QString &text) {
        return QString::fromUtf8(
                   R"(<w:tc><w:tcPr><w:tcW w:w="%1" w:type="dxa"/><w:vAlign w:val="top"/></w:tcPr><w:p><w:pPr><w:spacing w:after="0"/></w:pPr><w:r><w:rPr>%2<w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr><w:t xml:space="preserve">%3</w:t></w:r></w:p></w:tc>)")
            .arg(QString::number(width), props, text);
    };
    // The label is bold and the value is not; the widths are those of the grid in tableStart.
    auto row = [&](const QString &label, const QString &value) {
        return QStringLiteral("<w:tr>") + cell(2000, QStringLiteral("<w:b/>"), label)
            + cell(7638, QString(), value) + QStringLiteral("</w:tr>");
    };
    // The spacer after </w:tbl> is written by keyValueTable() itself, as the test makes no call
    // for it.
    QCOMPARE(open(t).body,
             tableStart + row(QStringLiteral("Vessel"), QStringLiteral("M/V &lt;Alpha&gt;"))
                 + row(QStringLiteral("Place"), QString()) + row(QString(), QString())
                 + row(QStringLiteral("A"), QStringLiteral("B")) + QStringLiteral("</w:tbl>") + spacer);
}

// A row uses either "width" or "widestWord". A width above 0 is compared exactly, for labels where
// the lower or upper bound decides; a width of 0 makes the test work out the column from the word.
void TestDocxBuilder::labelColumn_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("halfPoints");
    QTest::addColumn<QString>("widestWord"); // the word the column is sized for
    QTest::addColumn<int>("width"); // the label column, when a bound sets it
    const QString superintendents = QStringLiteral("Superintendent(s)");
    // Both words need less than 2000 twips even at 12 pt, so the lower bound decides.
    QTest::newRow("short labels") << QStringList {QStringLiteral("Vessel"), QStringLiteral("Place")} << 24
                                  << QString() << 2000;
    QTest::newRow("finding labels at 9 pt")
        << QStringList {QStringLiteral("Description"), QStringLiteral("Subcategory"), QStringLiteral("Due Date")}
        << 18 << QString() << 2000;
    QTest::newRow("a long word at 12 pt") << QStringList {QStringLiteral("Vessel"), superintendents} << 24
                                          << superintendents << 0;
    // The first label is longer as a whole, but it can wrap at its blanks, so the single long word
    // of the second decides.
    QTest::newRow("the widest word, not the longest label")
        << QStringList {QStringLiteral("Name of the officer in charge"), superintendents} << 24
        << superintendents << 0;
    // Six copies joined without a blank make one word too wide for any sensible column. The label
    // column stops at half the text, 9638 / 2 = 4819, and leaves the other half to the values.
    QTest::newRow("a word wider than half the text")
        << QStringList {QStringLiteral("Superintendents").repeated(6)} << 24 << QString() << 9638 / 2;
}

// A word that fits its column is never broken by a reader; the table spans the text column.
void TestDocxBuilder::labelColumn()
{
    QFETCH(QStringList, labels);
    QFETCH(int, halfPoints);
    QFETCH(QString, widestWord);
    QFETCH(int, width);
    QList<QStringList> rows;
    for (const QString &label : labels)
        rows.append({label, QStringLiteral("value")});
    DocxBuilder b;
    b.keyValueTable(rows, halfPoints);
    const QString body = open(b).body;
    // Returns the first captured number of every match, in document order.
    auto numbers = [&body](const QString &pattern) {
        QList<int> out;
        QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(body);
        while (it.hasNext())
            out.append(it.next().captured(1).toInt());
        return out;
    };
    QCOMPARE(numbers(QStringLiteral("<w:tblW w:w=\"(\\d+)\"")), QList<int>({9638}));
    const QList<int> grid = numbers(QStringLiteral("<w:gridCol w:w=\"(\\d+)\""));
    QCOMPARE(grid.size(), 2);
    // What the label column gains the value column has to give up, so the sum stays at the table
    // width.
    QCOMPARE(grid[0] + grid[1], 9638);
    // Each row has to repeat the two grid widths in its cells, so the expected list is the grid
    // once per row.
    QList<int> cells;
    for (qsizetype i = 0; i < rows.size(); ++i)
        cells += grid;
    QCOMPARE(numbers(QStringLiteral("<w:tcW w:w=\"(\\d+)\"")), cells);
    if (width > 0) {
        QCOMPARE(grid[0], width);
    } else {
        // The word in bold, its cell's margins (90 on each side), a little for the borders.
        const int needed = qCeil(FontWidths::reportBold().width(widestWord, halfPoints / 2.0) * 20) + 180;
        // Widths in points times 20 give twips. A word of 120.32 pt, for example, is 2406.4 twips,
        // rounded up to 2407; with the margins 2587 are needed, and a column from 2587 to 2627
        // passes.
        QVERIFY2(grid[0] >= needed && grid[0] <= needed + 40,
                 qPrintable(QStringLiteral("%1 for %2").arg(grid[0]).arg(needed)));
    }
}

// Extents are in EMU, 9525 to a pixel at 96 dpi. A picture wider than maxWidth is reduced to it
// and keeps its proportions: 640 x 480 at 260 gives a height of 480 * 260 / 640 = 195.
void TestDocxBuilder::pictureExtents_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<qlonglong>("cx");
    QTest::addColumn<qlonglong>("cy");
    QTest::newRow("reduced") << 640 << 480 << 260 << 260LL * 9525 << 195LL * 9525;
    QTest::newRow("never enlarged") << 200 << 100 << 260 << 200LL * 9525 << 100LL * 9525;
    QTest::newRow("logo") << 320 << 80 << 160 << 160LL * 9525 << 40LL * 9525;
    // Without a known size the picture gets the full width and a height in the ratio 4:3, so there
    // is no division by zero.
    QTest::newRow("no size") << 0 << 0 << 260 << 260LL * 9525 << 195LL * 9525;
    // Half a pixel of height is 4762.5 EMU and has to be rounded up to 4763.
    QTest::newRow("half rounds up") << 2 << 1 << 1 << 9525LL << 4763LL; // 4762.5
    // Rounding is left to the last step. Rounding the height of 195.10 to whole pixels first would
    // give 195 * 9525 = 1857375.
    QTest::newRow("odd scale") << 641 << 481 << 260 << 2476500LL << 1858341LL; // 1858340.87
}

// The size is written twice for each picture, on the inline frame and on the shape within it, and
// both have to carry the same numbers.
void TestDocxBuilder::pictureExtents()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, maxWidth);
    QFETCH(qlonglong, cx);
    QFETCH(qlonglong, cy);
    DocxBuilder b;
    b.image(QByteArrayLiteral("x"), width, height, maxWidth);
    const QString body = open(b).body;
    const QString expected8 = QString::fromUtf8(R"(<wp:extent cx="%1" cy="%2"/>)");
    QVERIFY2(body.contains(expected8.arg(cx).arg(cy)), qPrintable(body));
    const QString expected9 = QString::fromUtf8(R"(<a:ext cx="%1" cy="%2"/>)");
    QVERIFY(body.contains(expected9.arg(cx).arg(cy)));
}

// Pictures are numbered by themselves from 1; the paragraph between the first two does not use up
// a number.
void TestDocxBuilder::pictureMarkupAndNumbering()
{
    DocxBuilder b;
    b.image(QByteArrayLiteral("1"), 10, 10, 260);
    b.paragraph(QStringLiteral("between"));
    b.image(QByteArrayLiteral("2"), 10, 10, 260, 420);
    b.image(QByteArrayLiteral("3"), 640, 480, 260, 420);
    const Package p = open(b);
    QCOMPARE(entryData(p.entries, QStringLiteral("word/media/image3.jpeg")), QByteArrayLiteral("3"));
    // The third picture was added last, so the text from the last paragraph start to the end of
    // the body is exactly its markup.
    const QString third = p.body.mid(p.body.lastIndexOf(QStringLiteral("<w:p>")));
    // The number 3 has to agree in the ids, both names and the relationship. The extents are 260
    // and 195 pixels times 9525.
    const QString expected10 = QString::fromUtf8(
        R"(<w:p><w:pPr><w:spacing w:after="120"/><w:ind w:left="420"/></w:pPr><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="2476500" cy="1857375"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="3" name="Picture 3"/>)"
        R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
        R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:nvPicPr><pic:cNvPr id="3" name="image3.jpeg"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed="rIdImg3"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2476500" cy="1857375"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
        R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)");
    QCOMPARE(third, expected10);
    // No indent element for an indent of 0.
    const QString expected11
        = QString::fromUtf8(R"(<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:drawing>)");
    QVERIFY(p.body.startsWith(expected11));
    const QString expected12 = QString::fromUtf8(R"(<wp:docPr id="2" name="Picture 2"/>)");
    QVERIFY(p.body.contains(expected12));
}

// The rows follow the character rules of XML 1.0: what it allows is kept or escaped, what it
// forbids even in escaped form is removed.
void TestDocxBuilder::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    // Quotes are escaped as well, so the result also fits inside an attribute value.
    QTest::newRow("specials") << QStringLiteral("&<>\"'") << QStringLiteral("&amp;&lt;&gt;&quot;&apos;");
    // The input is always taken as plain text, so escaping twice is visible in the document; text
    // must pass through esc() once.
    QTest::newRow("entity stays text") << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;");
    // 0x7F is allowed in XML and stays. The blank behind it ends the hex escape in the literal; a
    // "b" directly after it would be read as a further digit.
    QTest::newRow("controls removed")
        << QStringLiteral("a\x01\x08\x0B\x0C\x1F\x7F b") << QStringLiteral("a\x7F b");
    QTest::newRow("tab, line feed, return kept") << QStringLiteral("\t\n\r") << QStringLiteral("\t\n\r");
    QTest::newRow("nul removed") << QString(QChar(0)) + QStringLiteral("x") << QStringLiteral("x");
    // Three positions: a high surrogate before a letter, a low one without a high one, and a high
    // one at the very end, where there is no next character to look at.
    QTest::newRow("lone surrogates removed")
        << QString(QChar(0xD800)) + QStringLiteral("a") + QString(QChar(0xDC00)) + QString(QChar(0xD83D))
        << QStringLiteral("a");
    // In UTF-16 this character is a pair that begins with 0xD83D, the same unit that is removed
    // above when it stands alone.
    QTest::newRow("pair kept") << QString::fromUtf8("ship \xF0\x9F\x9A\xA2")
                               << QString::fromUtf8("ship \xF0\x9F\x9A\xA2");
    // 0xFFFE and 0xFFFF are valid in a QString but not in XML.
    QTest::newRow("noncharacters removed")
        << QString(QChar(0xFFFE)) + QStringLiteral("ok") + QString(QChar(0xFFFF)) << QStringLiteral("ok");
    QTest::newRow("other text kept") << QString::fromUtf8("Ærø – ✓ ½ \u00A0")
                                     << QString::fromUtf8("Ærø – ✓ ½ \u00A0");
}

// A line feed passes through esc() unchanged; it becomes a break only when a run is written, as
// paragraphsAndRuns() shows.
void TestDocxBuilder::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(DocxBuilder::esc(text), escaped);
}

// Every text that enters the XML is cleaned: run text, table cells, header and footer.
void TestDocxBuilder::badCharactersNeverReachThePackage()
{
    // Mixes the specials with a control character, a high surrogate with no low one behind it and
    // a noncharacter, before a line feed, and ends with another control character and a lone low
    // surrogate.
    const QString nasty = QStringLiteral("A&B <c> \"d\" 'e'") + QChar(0x01) + QChar(0xD800) + QChar(0xFFFF)
        + QStringLiteral("\nline two") + QChar(0x1B) + QChar(0xDFFF);
    DocxBuilder b;
    // Header and footer get the text without its line feed, so the expected header text below runs
    // from the quoted e straight into "line two".
    const QString oneLine = QString(nasty).remove(QLatin1Char('\n'));
    b.setHeaderFooter(oneLine, oneLine);
    b.title(nasty);
    b.paragraph(nasty);
    DocxRun r;
    r.text = nasty;
    b.richParagraph({r});
    b.keyValueTable({{nasty, nasty}});
    const Package p = open(b); // well-formedness of every part is checked there
    QVERIFY(!p.body.contains(QChar(0x01)));
    // The three forbidden characters before the line feed and the two at the end are gone, and the
    // line feed itself has become a break.
    const QString expected13 = QString::fromUtf8(
        R"(A&amp;B &lt;c&gt; &quot;d&quot; &apos;e&apos;</w:t><w:br/><w:t xml:space="preserve">line two</w:t>)");
    QVERIFY(p.body.contains(expected13));
    QVERIFY(
        p.part(QStringLiteral("word/header1.xml")).contains(QStringLiteral("&apos;e&apos;line two</w:t>")));
}

// Runs the tests with a QCoreApplication, so a test added here has to do without windows and Qt's
// own font classes.
QTEST_GUILESS_MAIN(TestDocxBuilder)
