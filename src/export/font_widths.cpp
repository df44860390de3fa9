/*
 * Measures text from the raw tables of a TrueType face. fromData locates the tables and keeps the
 * face bytes with offsets into them; width then takes each code point through glyphOf to a glyph
 * and through advanceOf to an advance, and scales the sum to points. Numbers are read through u16
 * and u32, which check the bounds. A default object has no character map, so each character takes
 * the fallback advance of 1 unit in an em of 1.
 */
#include "export/font_widths.h"

#include "export/pdf_theme.h"

#include <QFile>
#include <QtEndian>

namespace {

// Reads past the end give 0, which every lookup below takes as "no such glyph".
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 2 <= bytes.size() ? qFromBigEndian<quint16>(bytes.constData() + at) : 0;
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return at >= 0 && at + 4 <= bytes.size() ? qFromBigEndian<quint32>(bytes.constData() + at) : 0;
}

struct Table
{
    qsizetype offset = 0;
    qsizetype length = 0;
};

std::optional<Table> findTable(const QByteArray &face, const char *tag)
{
    const int count = u16(face, 4);
    for (int i = 0; i < count; ++i) {
        // The table records follow a 12-byte header. Each takes 16 bytes, with the tag at 0, the
        // offset at 8 and the length at 12.
        const qsizetype record = 12 + 16 * qsizetype(i);
        if (face.mid(record, 4) != QByteArray(tag))
            continue;
        const Table table {qsizetype(u32(face, record + 8)), qsizetype(u32(face, record + 12))};
        // A table that runs past the end of the face counts as missing, which makes fromData
        // refuse the face.
        if (table.offset + table.length > face.size())
            return std::nullopt;
        return table;
    }
    return std::nullopt;
}

} // namespace

std::optional<FontWidths> FontWidths::fromData(const QByteArray &face)
{
    const std::optional<Table> head = findTable(face, "head");
    const std::optional<Table> hhea = findTable(face, "hhea");
    const std::optional<Table> hmtx = findTable(face, "hmtx");
    const std::optional<Table> cmap = findTable(face, "cmap");
    // The minimum lengths cover the fixed offsets read below; the last one in hhea is 34 plus 2
    // bytes.
    if (!head || !hhea || !hmtx || !cmap || head->length < 54 || hhea->length < 36)
        return std::nullopt;
    FontWidths widths;
    widths.m_face = face;
    widths.m_unitsPerEm = u16(face, head->offset + 18);
    widths.m_maxAdvance = u16(face, hhea->offset + 10);
    widths.m_hMetrics = u16(face, hhea->offset + 34);
    widths.m_hmtx = hmtx->offset;
    // width divides by m_unitsPerEm and advanceOf indexes up to m_hMetrics - 1, so neither may be
    // 0. A full metric takes 4 bytes.
    if (widths.m_unitsPerEm == 0 || widths.m_hMetrics == 0 || 4 * widths.m_hMetrics > hmtx->length)
        return std::nullopt;
    // The Unicode map of the Basic Multilingual Plane: Windows Unicode, or any Unicode platform.
    const int subtables = u16(face, cmap->offset + 2);
    // The first usable subtable wins. An m_cmap of 0 stands for "none", here and in glyphOf.
    for (int i = 0; i < subtables && widths.m_cmap == 0; ++i) {
        const qsizetype record = cmap->offset + 4 + 8 * qsizetype(i);
        const int platform = u16(face, record);
        const int encoding = u16(face, record + 2);
        const qsizetype subtable = cmap->offset + qsizetype(u32(face, record + 4));
        if (((platform == 3 && encoding == 1) || platform == 0) && u16(face, subtable) == 4
            && subtable + u16(face, subtable + 2) <= face.size())
            widths.m_cmap = subtable;
    }
    if (widths.m_cmap == 0)
        return std::nullopt;
    return widths;
}

const FontWidths &FontWidths::reportBold()
{
    // The static is initialised once even when several worker threads arrive together, and is only
    // read afterwards.
    static const FontWidths widths = [] {
        QFile file(PdfTheme::fontFolder + u'/' + PdfTheme::boldFile);
        if (!file.open(QIODevice::ReadOnly))
            return FontWidths();
        return fromData(file.readAll()).value_or(FontWidths());
    }();
    return widths;
}

double FontWidths::width(const QString &text, double pointSize) const
{
    qint64 units = 0;
    for (const char32_t c : text.toUcs4())
        units += advanceOf(c);
    // With 1000 units per em, 1500 units at 10 points give 15 points.
    return double(units) * pointSize / m_unitsPerEm;
}

int FontWidths::advanceOf(char32_t c) const
{
    const int glyph = glyphOf(c);
    if (glyph == 0)
        return m_maxAdvance;
    // Glyphs past the last full metric share its advance.
    return u16(m_face, m_hmtx + 4 * qsizetype(qMin(glyph, m_hMetrics - 1)));
}

// Format 4: segments of consecutive characters, each with a delta or an offset into the glyph
// index array.
int FontWidths::glyphOf(char32_t c) const
{
    if (m_cmap == 0 || c > 0xFFFF)
        return 0;
    // The table stores twice the segment count. The ends, starts, deltas and range offsets are
    // parallel arrays of 16-bit values, with 2 bytes of padding after the ends.
    const int segments = u16(m_face, m_cmap + 6) / 2;
    const qsizetype ends = m_cmap + 14;
    const qsizetype starts = ends + 2 * qsizetype(segments) + 2;
    const qsizetype deltas = starts + 2 * qsizetype(segments);
    const qsizetype rangeOffsets = deltas + 2 * qsizetype(segments);
    for (int i = 0; i < segments; ++i) {
        // Segments are sorted by their end, so the first one ending at or after c is the only
        // candidate; if it starts after c, the character lies in a gap.
        if (u16(m_face, ends + 2 * i) < c)
            continue;
        const quint16 start = u16(m_face, starts + 2 * i);
        if (start > c)
            return 0;
        const quint16 delta = u16(m_face, deltas + 2 * i);
        const qsizetype rangeOffset = rangeOffsets + 2 * i;
        const quint16 offset = u16(m_face, rangeOffset);
        // The sum wraps at 65536, which lets a delta act as negative: 65 + 65507 gives glyph 36.
        if (offset == 0)
            return quint16(c + delta);
        // The offset counts from the position of its own entry in the range offset array, not from
        // the start of the subtable.
        const quint16 glyph = u16(m_face, rangeOffset + offset + 2 * qsizetype(c - start));
        return glyph == 0 ? 0 : quint16(glyph + delta);
    }
    return 0;
}
