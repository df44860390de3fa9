// Advance widths read from a TrueType face's own tables, against Qt's font engine.

#include "export/font_widths.h"
#include "export/pdf_theme.h"

#include <QFile>
#include <QRawFont>
#include <QTest>

namespace {

// A file that cannot be opened gives empty bytes, from which FontWidths::fromData makes no face,
// so a test that needs the face stops at its first check.
QByteArray boldFace()
{
    QFile file(PdfTheme::fontFolder + u'/' + PdfTheme::boldFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFontWidths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widthsOfTheFontEngine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("label") << QStringLiteral("Superintendent(s)");
        QTest::newRow("wide and narrow") << QStringLiteral("WWWW iiii");
        QTest::newRow("digits and signs") << QStringLiteral("0123456789 ()/-.:&");
        QTest::newRow("accents and Greek") << QStringLiteral("Ærø Ünïcödé ß Ωμέγα");
        QTest::newRow("Cyrillic") << QStringLiteral("Суперинтендант");
    }
    void widthsOfTheFontEngine()
    {
        QFETCH(QString, text);
        const QByteArray face = boldFace();
        const std::optional<FontWidths> widths = FontWidths::fromData(face);
        QVERIFY(widths);
        constexpr qreal pixelSize = 1000; // one pixel a font unit: no rounding of the advances
        // Hinting would move the advances to whole pixels of one size. Without it, and with design
        // metrics below, they are the face's own numbers.
        const QRawFont raw(face, pixelSize, QFont::PreferNoHinting);
        QVERIFY(raw.isValid());
        qreal expected = 0;
        for (const QPointF &advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text),
                                                                  QRawFont::UseDesignMetrics))
            expected += advance.x();
        // Scales the sum from 1000 pixels to size 12: an advance of 500 becomes 6.
        expected *= 12 / pixelSize;
        QVERIFY2(qAbs(widths->width(text, 12) - expected) < 0.01,
                 qPrintable(QStringLiteral("%1, not %2").arg(widths->width(text, 12)).arg(expected)));
        QCOMPARE(FontWidths::reportBold().width(text, 12), widths->width(text, 12));
    }

    // A character the face has no glyph for is never counted narrower than the face's widest.
    void missingCharactersCountAsWidest()
    {
        const FontWidths &widths = FontWidths::reportBold();
        // The report's bold face has no glyph for this character, so its width is the fallback the
        // other checks compare with.
        const double widest = widths.width(QStringLiteral("\u8239"), 10); // a Chinese character
        QVERIFY(widest >= widths.width(QStringLiteral("W"), 10));
        // The emoji takes two QChars. Counted one by one they would give twice the widest width.
        QCOMPARE(widths.width(QStringLiteral("\U0001F6A2"), 10), widest); // outside the BMP
        QCOMPARE(widths.width(QStringLiteral("a\u8239"), 10), widths.width(QStringLiteral("a"), 10) + widest);
    }

    void unreadableFaces_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Three ways to fail: no bytes, bytes of another format, and a real face cut off after its
        // first 4096 bytes.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a font") << QByteArray("GIF89a and more bytes than a table directory holds");
        QTest::newRow("cut short") << boldFace().left(4096);
    }
    // No face may come from such data. A default FontWidths still measures: three characters at
    // size 10 make 30.
    void unreadableFaces()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!FontWidths::fromData(bytes));
        // Without a face every character counts one em.
        QCOMPARE(FontWidths().width(QStringLiteral("abc"), 10), 30.0);
    }
};

// QRawFont needs a GUI application, unlike the spreadsheet tests.
QTEST_MAIN(TestFontWidths)
#include "test_font_widths.moc"
