#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// The three faces of the report's sans-serif family, registered with the application's font
// database, and the installed fonts that print the scripts those faces lack.
struct PdfTheme
{
    static inline const QString fontFolder = QStringLiteral(":/assets/fonts");
    static inline const QString regularFile = QStringLiteral("NotoSans-Regular.ttf");
    static inline const QString boldFile = QStringLiteral("NotoSans-Bold.ttf");
    static inline const QString italicFile = QStringLiteral("NotoSans-Italic.ttf");

    QString regularFamily;
    QString boldFamily;
    QString italicFamily;
    // Installed families, one per writing system that the regular face does not cover (Chinese,
    // Japanese, Korean, Thai and so on), each one the PDF writer embeds as text: outlines that
    // may be embedded. In writing system order; Qt's own fallback still follows them.
    QStringList fallbackFamilies;

    // Regular, bold or italic at a size in points.
    QFont font(qreal pointSize, bool bold = false, bool italic = false) const;

    // Registers the regular, bold and italic files of the folder and finds the fallback
    // families. Throws std::runtime_error naming the face that is missing
    // or unreadable. Needs a QGuiApplication.
    static PdfTheme load(const QString &folder);
};

// Whether the PDF writer embeds the family's regular face as a font: it has outlines (not only
// bitmaps) and its licence flags allow embedding. Otherwise the writer draws its glyphs as
// shapes, which readers cannot search or copy.
bool pdfEmbedsAsText(const QString &family);
