// The PDF report's layout blocks and page flow: wrapping, cutting at line, row and photo-line
// boundaries, keeping blocks whole, and always finishing.

#include "export/pdf_block.h"
#include "export/pdf_page_flow.h"
#include "export/pdf_theme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace {

// Takes the block by value and moves it into a shared pointer, so a caller can pass a temporary or
// keep its own copy.
PdfChild child(PdfBlock block, qreal x = 0, qreal y = 0)
{
    return {pdfShare(std::move(block)), x, y};
}

// Visits every block of a tree, the block itself first.
void visit(const PdfBlock &block, const std::function<void(const PdfBlock &)> &f)
{
    f(block);
    // The content is a variant and get_if yields null for any kind but the one held, so at most
    // one of these branches runs. Texts and images have no children and end the recursion. A new
    // kind of container needs its own branch here, or the counts below miss what it holds.
    if (const auto *column = std::get_if<PdfColumn>(&block.content))
        for (const PdfChild &c : column->children)
            visit(*c.block, f);
    if (const auto *row = std::get_if<PdfRow>(&block.content))
        for (const PdfChild &c : row->children)
            visit(*c.block, f);
    if (const auto *table = std::get_if<PdfTable>(&block.content))
        for (const PdfTableRow &r : table->rows)
            for (const PdfChild &c : r.cells)
                visit(*c.block, f);
}

int countLines(const PdfBlock &block)
{
    int lines = 0;
    visit(block, [&](const PdfBlock &b) {
        if (const auto *text = std::get_if<PdfText>(&b.content))
            lines += text->count;
    });
    return lines;
}

int countImages(const PdfBlock &block)
{
    int images = 0;
    visit(block, [&](const PdfBlock &b) { images += std::holds_alternative<PdfImage>(b.content) ? 1 : 0; });
    return images;
}

// Comparing this sum with the count of the uncut blocks shows whether pagination lost or repeated
// anything. It adds up the pieces of a cut block wherever they landed.
int countOnPages(const std::vector<PdfPage> &pages, int (*count)(const PdfBlock &))
{
    int total = 0;
    for (const PdfPage &page : pages)
        for (const PdfPlacement &p : page)
            total += count(p.block);
    return total;
}

// Every piece lies inside the body and none needed clipping.
void verifyInsideBody(const std::vector<PdfPage> &pages, qreal bodyHeight)
{
    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // calling method runs on.
    for (const PdfPage &page : pages) {
        for (const PdfPlacement &p : page) {
            QVERIFY(!p.clipped);
            // The 0.01 absorbs rounding in the summed heights, so a piece that exactly fills the
            // page still passes.
            QVERIFY2(p.y >= 0 && p.y + p.block.height <= bodyHeight + 0.01,
                     qPrintable(QStringLiteral("piece at %1 of height %2").arg(p.y).arg(p.block.height)));
        }
    }
}

} // namespace

// Each test builds blocks with the helpers below, lays them out at a given width or passes them to
// PdfPageFlow::paginate with a body height, then inspects the lines or pages. Expected totals are
// mostly counted from the uncut block, because the wrapping depends on the font.
class TestPdfLayout : public QObject
{
    Q_OBJECT

private:
    // Filled by initTestCase, which Qt Test runs before the first test. The helpers style() and
    // paragraph() read it, so they must not be used earlier.
    PdfTheme m_theme;

    PdfTextStyle style(qreal size = 10) const { return PdfTextStyle {m_theme.font(size), Qt::black}; }
    PdfBlock paragraph(int words, qreal width) const
    {
        // Numbered words with single spaces give the wrapping plenty of places to break. The word
        // count sets the height only roughly, so callers check that the result is tall enough for
        // their case.
        QStringList list;
        for (int i = 0; i < words; ++i)
            list << QStringLiteral("word%1").arg(i);
        return pdfText(list.join(u' '), style(), width);
    }
    PdfBlock photo() const
    {
        // 64 by 48 has the same 4:3 shape as the 150 by 112.5 box. The fill is needed because
        // QImage leaves the pixels of a new image uninitialised.
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return pdfImage(image, 150, 112.5, PdfFit::cover, 0.5, Qt::lightGray);
    }

private Q_SLOTS:
    void initTestCase() { m_theme = PdfTheme::load(PdfTheme::fontFolder); }

    void missingFontFolderFailsClearly()
    {
        try {
            PdfTheme::load(QStringLiteral(":/no/such/folder"));
            QFAIL("loading fonts from a missing folder succeeded");
        } catch (const std::runtime_error &error) {
            // The whole message is compared, so a change to its wording or to the font file it
            // names has to be made here too.
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The report font NotoSans-Regular.ttf is missing."));
        }
    }

    void textWrapsInsideItsWidth_data()
    {
        QTest::addColumn<QString>("text");
        // A lower bound rather than an exact count, since the number of wrapped lines varies with
        // the font's metrics.
        QTest::addColumn<int>("minLines");
        QTest::newRow("sentence") << QStringLiteral(
            "The hatch cover seals are torn at the forward end of hold two")
                                  << 3;
        // With no space to break at, the text has to be broken inside the word. Ten lines for 300
        // letters means 30 to a line on average.
        QTest::newRow("unbroken identifier") << QStringLiteral("X").repeated(300) << 10;
        QTest::newRow("chinese") << QStringLiteral("舱口盖密封条在二号货舱前端撕裂，需要更换。").repeated(4)
                                 << 2;
        QTest::newRow("emoji") << QStringLiteral("Deck 🚢⚓🔥 ok ").repeated(10) << 2;
        // Even an empty text must yield one line, which gives the block the positive height
        // checked at the end of the test.
        QTest::newRow("empty") << QString() << 1;
        // A line feed, a carriage return with line feed and a lone carriage return must each end a
        // line, hence at least four.
        QTest::newRow("line feeds") << QStringLiteral("one\ntwo\r\nthree\rfour") << 4;
        // The space after \x02 also ends the hex escape; without it the compiler would read the
        // following c as one more hex digit.
        QTest::newRow("control characters") << QStringLiteral("a\tb\x01\x02 c") << 1;
    }
    void textWrapsInsideItsWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, minLines);
        constexpr qreal width = 120;
        const PdfBlock block = pdfText(text, style(), width);
        const auto &lines = std::get<PdfText>(block.content);
        QVERIFY(lines.count >= minLines);
        // naturalTextWidth measures the text really set on the line, so a word that sticks out
        // past the wrapping width is caught.
        for (int i = 0; i < lines.count; ++i)
            QVERIFY2(lines.layout->lineAt(i).naturalTextWidth() <= width + 0.01,
                     qPrintable(QString::number(lines.layout->lineAt(i).naturalTextWidth())));
        QVERIFY(block.height > 0);
    }

    void textCutAfterMaxLinesEndsInEllipsis()
    {
        const PdfBlock block = pdfText(QStringLiteral("Issue ").repeated(200), style(), 200, 3);
        const auto &lines = std::get<PdfText>(block.content);
        QCOMPARE(lines.count, 3);
        // Lines are numbered from 0, so this is the third and last one. Its start and length index
        // into the layout's text, from which the visible end of the line is taken.
        const QTextLine last = lines.layout->lineAt(2);
        QVERIFY(
            lines.layout->text().mid(last.textStart(), last.textLength()).trimmed().endsWith(QChar(0x2026)));
    }

    void splitKeepsEveryLine()
    {
        const PdfBlock block = paragraph(2000, 300);
        const int total = countLines(block);
        // Makes sure the sample is long enough to need several pages; otherwise the checks below
        // would prove little.
        QVERIFY(total > 60);
        const auto pages = PdfPageFlow::paginate({PdfFlowItem {block}}, 200);
        QVERIFY(pages.size() > 3);
        QCOMPARE(countOnPages(pages, countLines), total);
        verifyInsideBody(pages, 200);
        // Pages are filled: each but the last holds as many lines as fit.
        const qreal lineHeight = std::get<PdfText>(block.content).layout->lineAt(0).height();
        // Less than one line's height may stay free, or another line would have fitted. If a line
        // were 14 high, 14 lines would fill 196 of the 200, which is above the limit of 186.
        QVERIFY(pages.front().front().block.height > 200 - lineHeight);
    }

    void flow_data()
    {
        QTest::addColumn<bool>("keepWhole");
        QTest::addColumn<int>("firstBlockLines");
        QTest::addColumn<int>("expectedPages");
        // A body of 300 holds about 21 lines; the first block of 15 lines leaves room for 6.
        QTest::newRow("kept whole moves to the next page") << true << 15 << 2;
        // Both rows expect two pages, as 15 and 10 lines exceed the 21 that fit. The page count
        // alone can't tell them apart, so the test also looks at what stands on each page.
        QTest::newRow("plain text continues on the page") << false << 15 << 2;
    }
    void flow()
    {
        QFETCH(bool, keepWhole);
        QFETCH(int, firstBlockLines);
        QFETCH(int, expectedPages);
        const qreal width = 515;
        QStringList lines;
        // Explicit line breaks make the line count exact, whatever the font.
        for (int i = 0; i < firstBlockLines; ++i)
            lines << QStringLiteral("line %1").arg(i);
        const PdfBlock first = pdfText(lines.join(u'\n'), style(), width);
        const PdfBlock second = pdfText(lines.mid(0, 10).join(u'\n'), style(), width);
        const auto pages = PdfPageFlow::paginate({PdfFlowItem {first}, PdfFlowItem {second, keepWhole}}, 300);
        QCOMPARE(int(pages.size()), expectedPages);
        verifyInsideBody(pages, 300);
        if (keepWhole) {
            // The six free lines can't take all ten, so the second block leaves the first page
            // entirely and arrives uncut on the next.
            QCOMPARE(pages[0].size(), size_t(1));
            QCOMPARE(countLines(pages[1].front().block), 10);
        } else {
            QCOMPARE(pages[0].size(), size_t(2));
            QVERIFY(countLines(pages[0][1].block) > 0);
        }
    }

    void spaceAtThePageTopIsDropped()
    {
        // A single short line despite its name. The gap of 1000 exceeds the whole body of 300, so
        // it has to end the page without taking up room on the next one or producing an empty
        // page.
        const PdfBlock full = pdfText(QStringLiteral("x"), style(), 100);
        const auto pages = PdfPageFlow::paginate(
            {PdfFlowItem {pdfGap(0)}, PdfFlowItem {full}, PdfFlowItem {pdfGap(1000)}, PdfFlowItem {full}},
            300);
        QCOMPARE(pages.size(), size_t(2));
        QCOMPARE(pages[0].front().y, 0.0);
        QCOMPARE(pages[1].front().y, 0.0);
    }

    void headingKeepsWithTheNextBlock()
    {
        const PdfBlock heading = pdfText(QStringLiteral("2. Deck"), style(13), 515);
        const PdfBlock topic = pdfText(QStringLiteral("a\nb\nc"), style(), 515);
        // As many lines as leave room for the heading but not for the topic below it.
        PdfBlock filler = pdfText(QStringLiteral("x"), style(), 515);
        // Adds one line at a time until the three blocks no longer fit together. The topic is
        // three lines tall, so overshooting by one line still leaves room for the heading, as the
        // next two checks confirm.
        for (QString text = QStringLiteral("x"); filler.height + heading.height + topic.height <= 300;) {
            text += QStringLiteral("\nx");
            filler = pdfText(text, style(), 515);
        }
        QVERIFY(filler.height + heading.height < 300);
        QVERIFY(filler.height + heading.height + topic.height > 300);
        const auto pages = PdfPageFlow::paginate(
            {PdfFlowItem {filler}, PdfFlowItem {heading, false, true}, PdfFlowItem {topic, true}}, 300);
        QCOMPARE(pages.size(), size_t(2));
        // The heading would have fitted under the filler, but must move on with its topic instead
        // of standing alone at the foot of the page.
        QCOMPARE(pages[0].size(), size_t(1));
        QCOMPARE(pages[1].size(), size_t(2));
    }

    void tallBoxIsCutAtLinesAndPhotoLines()
    {
        // A topic-like box: a first line, a very long remark and forty photos, far taller
        // than a page.
        std::vector<PdfBlockPtr> photos;
        for (int i = 0; i < 40; ++i)
            photos.push_back(pdfShare(photo()));
        PdfBoxStyle box;
        box.padding.setBottom(8);
        box.bottomRule = 0.5;
        box.lineColor = Qt::lightGray;
        // The indented children start at 38 and are 477 wide, which adds up to the box's 515.
        // Three photos with two gaps take 3 * 150 + 2 * 8 = 466 of that; a fourth would not fit.
        const PdfBlock topic
            = pdfColumn({child(pdfText(QStringLiteral("1.1 Hatch covers"), style(), 515)),
                         child(paragraph(1500, 477), 38, 4), child(pdfWrap(photos, 477, 8, 8), 38, 6)},
                        515, box);
        const int lines = countLines(topic);
        const qreal body = 700;
        QVERIFY(topic.height > 3 * body);
        // Text ahead of the topic makes it start partway down a page. Although marked to be kept
        // whole, it is taller than any page and so has to be cut.
        const PdfBlock intro = paragraph(100, 515);
        const auto pages = PdfPageFlow::paginate({PdfFlowItem {intro}, PdfFlowItem {topic, true}}, body);
        QVERIFY(pages.size() >= 4);
        // Forty photos make thirteen lines of three and a last line of one, which is why the final
        // page is exempt from the multiple-of-three check below.
        QCOMPARE(countOnPages(pages, countImages), 40);
        QCOMPARE(countOnPages(pages, countLines), lines + countLines(intro));
        verifyInsideBody(pages, body);
        // Three photos to a line, and a cut never separates the photos of one line.
        for (const PdfPage &page : pages)
            for (const PdfPlacement &p : page)
                QVERIFY(countImages(p.block) % 3 == 0 || &page == &pages.back());
    }

    void tableContinuesRowByRow()
    {
        std::vector<std::vector<PdfBlockPtr>> cells;
        for (int i = 0; i < 60; ++i)
            cells.push_back({pdfShare(pdfText(QStringLiteral("Label %1").arg(i), style(), 95)),
                             pdfShare(pdfText(QStringLiteral("Value %1").arg(i), style(), 420))});
        // One row far taller than a page: its cells are cut between their lines.
        cells.push_back(
            {pdfShare(pdfText(QStringLiteral("Notes"), style(), 95)), pdfShare(paragraph(3000, 420))});
        const PdfBlock table = pdfTable(cells, 0.5, Qt::lightGray);
        // The table takes its width from its cells: 95 + 420.
        QCOMPARE(table.width, 515.0);
        const int lines = countLines(table);
        const auto pages = PdfPageFlow::paginate({PdfFlowItem {table}}, 400);
        QVERIFY(pages.size() > 4);
        QCOMPARE(countOnPages(pages, countLines), lines);
        verifyInsideBody(pages, 400);
        // Every page must open with a table piece, so even the row that is cut between its lines
        // continues as a table and not as loose text.
        for (const PdfPage &page : pages)
            QVERIFY(std::holds_alternative<PdfTable>(page.front().block.content));
    }

    void manyBlocksFinish()
    {
        std::vector<PdfFlowItem> items;
        const PdfBlock topic = pdfColumn({child(pdfText(QStringLiteral("Topic"), style(), 515))}, 515);
        for (int i = 0; i < 2000; ++i) {
            // Each topic is one line and the gaps hold no text, so exactly 2000 lines must come
            // out. A flow that failed to advance at some page break would never return.
            items.push_back({topic, true});
            items.push_back({pdfGap(10)});
        }
        const auto pages = PdfPageFlow::paginate(items, 700);
        QCOMPARE(countOnPages(pages, countLines), 2000);
        verifyInsideBody(pages, 700);
    }

    void pieceTallerThanTheBodyIsClipped()
    {
        // Never happens with the report's blocks; the flow still ends and keeps it inside.
        const auto pages
            = PdfPageFlow::paginate({PdfFlowItem {pdfImage(QImage(), 150, 900, PdfFit::cover)}}, 700);
        QCOMPARE(pages.size(), size_t(1));
        // An image of 900 can't be cut to fit a body of 700, so it has to be placed on a single
        // page and marked as clipped.
        QVERIFY(pages[0].front().clipped);
    }

    void fallbacksCoverOtherScripts()
    {
        // The installed fonts of the test packages print Chinese, Japanese and Korean.
        for (const QFontDatabase::WritingSystem system :
             {QFontDatabase::SimplifiedChinese, QFontDatabase::Japanese, QFontDatabase::Korean}) {
            const auto covers = [system](const QString &family) {
                return QFontDatabase::writingSystems(family).contains(system);
            };
            QVERIFY2(std::any_of(m_theme.fallbackFamilies.cbegin(), m_theme.fallbackFamilies.cend(), covers),
                     qPrintable(QFontDatabase::writingSystemName(system)));
        }
        // std::as_const keeps the loop from detaching the implicitly shared list.
        for (const QString &family : std::as_const(m_theme.fallbackFamilies)) {
            QVERIFY2(pdfEmbedsAsText(family), qPrintable(family));
            QVERIFY(family != m_theme.regularFamily);
        }
        // A character the faces lack is measured in a fallback, not as an empty box.
        const QFont font = m_theme.font(10);
        // The regular family has to come first, so that fallbacks serve only the characters it
        // lacks. That is also why the loop above bars it from the fallback list.
        QCOMPARE(font.families().constFirst(), m_theme.regularFamily);
        QVERIFY(QFontMetricsF(font).inFontUcs4(U'\u8231')); // 舱
        QVERIFY(QFontMetricsF(m_theme.font(10, true)).inFontUcs4(U'\uD574')); // 해
    }
};

// Supplies main() with an application object, which the font classes need. The moc file is
// included because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPdfLayout)
#include "test_pdf_layout.moc"
