#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The advance widths of one TrueType face, read straight from its tables. The Word report is
// laid out on worker threads and without a GUI application, where no font engine may run, yet
// must know how wide a word prints to keep it on one line.
class FontWidths
{
public:
    // Knows no face: every character counts one em, wider than any glyph of a text face.
    FontWidths() = default;

    // The face in the bytes of a TrueType file; nullopt when it lacks a Unicode character map
    // (format 4) or horizontal metrics.
    static std::optional<FontWidths> fromData(const QByteArray &face);
    // Bold Noto Sans of the report fonts, read once (one em a character if it cannot be read).
    static const FontWidths &reportBold();

    // The width of the text at a size in points. A character the face has no glyph for counts as
    // its widest glyph.
    double width(const QString &text, double pointSize) const;

private:
    int advanceOf(char32_t c) const;
    int glyphOf(char32_t c) const;

    QByteArray m_face;
    qsizetype m_cmap = 0; // the format 4 subtable
    qsizetype m_hmtx = 0;
    int m_hMetrics = 0;
    int m_unitsPerEm = 1;
    int m_maxAdvance = 1;
};
