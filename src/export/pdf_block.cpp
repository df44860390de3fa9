/*
 * Builds, splits and paints the blocks that make up PDF pages. The builder functions fix a block's
 * width and height when it is made; pdfSplit cuts a block at an available height into a head and
 * an optional tail, and pdfPaint draws a block from its top left corner. Both pick the overload
 * for the block's content through std::visit, and the overloads for columns, rows and tables call
 * back into them for their children. Lengths are in points, with y growing downwards. The parts of
 * a split text share one QTextLayout and differ only in their range of lines.
 */
#include "export/pdf_block.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// Lengths that differ by less than this are equal (sums of many qreal heights drift).
constexpr qreal tolerance = 0.001;

// Text is measured as the PDF writer will draw it: 72 dots per inch, one unit one point.
class MetricsDevice : public QPaintDevice
{
public:
    // Nothing is painted on this device; it only supplies the resolution for layouts and font
    // metrics.
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            // An A4 page, here in points and below in millimetres.
            return 595;
        case PdmHeight:
            return 842;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 72;
        case PdmNumColors:
            return std::numeric_limits<int>::max();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

const QPaintDevice *metricsDevice()
{
    static const MetricsDevice device;
    return &device;
}

// Line feeds become line separators, which the text layout breaks at; tabs become spaces and
// other control characters, which have no glyph, are dropped.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR LF pair gives one break, not two; a CR alone breaks the line as well.
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out.append(QChar::LineSeparator);
        } else if (c == u'\n' || c == QChar::ParagraphSeparator) {
            out.append(QChar::LineSeparator);
        } else if (c == u'\t') {
            out.append(u' ');
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            continue;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Breaks the text into lines of the given width and stacks them from y 0 with lineGap between
// them. A word wider than the line is broken inside. Callers pass text through printable first, so
// that its line breaks are ones the layout knows.
std::shared_ptr<QTextLayout> layOut(const QString &text, const PdfTextStyle &style, qreal width)
{
    auto layout = std::make_shared<QTextLayout>(text, style.font, metricsDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    // Keeps the layout data after endLayout, since the lines are measured, split and drawn later.
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal y = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // The width must be set first: it decides how much text the line takes and thereby its
        // height.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height() + style.lineGap;
    }
    layout->endLayout();
    return layout;
}

// A block over count lines starting at first. The height runs from the top of the first line to
// the bottom of the last, so the gap after the last line is not counted: three 12-point lines with
// a gap of 2 are 40 high, and the last two of them alone 26.
PdfBlock textLines(std::shared_ptr<const QTextLayout> layout, int first, int count, const QColor &color,
                   qreal width)
{
    qreal height = 0;
    if (count > 0) {
        const QTextLine top = layout->lineAt(first);
        const QTextLine bottom = layout->lineAt(first + count - 1);
        height = bottom.y() + bottom.height() - top.y();
    }
    return PdfBlock {PdfText {std::move(layout), first, count, color}, width, height};
}

// Tells whether there is a child other than a gap. The column and row splits use it to drop a tail
// that holds only space and, unless forced, to refuse such a head.
bool hasContent(const std::vector<PdfChild> &children)
{
    return std::any_of(children.begin(), children.end(), [](const PdfChild &c) { return !c.block->isGap(); });
}

// In a column, child.y is the space between the end of the previous child and this one, not a
// position. The column overloads of splitContent and paintContent walk the children with the same
// sum, so the three must change together.
qreal columnHeight(const std::vector<PdfChild> &children, const PdfBoxStyle &style)
{
    qreal height = style.padding.top() + style.topRule + style.padding.bottom() + style.bottomRule;
    for (const PdfChild &child : children)
        height += child.y + child.block->height;
    return height;
}

// In a row, child.y is measured from the top of the row, so the child that reaches lowest sets the
// height.
qreal rowHeight(const std::vector<PdfChild> &children)
{
    qreal height = 0;
    for (const PdfChild &child : children)
        height = std::max(height, child.y + child.block->height);
    return height;
}

PdfTableRow tableRow(std::vector<PdfChild> cells)
{
    PdfTableRow row {std::move(cells), 0};
    row.height = rowHeight(row.cells);
    return row;
}

// The border adds nothing to the size, because its lines are drawn centred on the cell edges.
PdfBlock table(std::vector<PdfTableRow> rows, qreal width, qreal border, const QColor &borderColor)
{
    qreal height = 0;
    for (const PdfTableRow &row : rows)
        height += row.height;
    return PdfBlock {PdfTable {std::move(rows), border, borderColor}, width, height};
}

// Splits -------------------------------------------------------------------------------------

PdfSplit splitContent(const PdfBlock &block, const PdfGap &, qreal available, bool)
{
    // Space at a page end is not carried over.
    return {pdfGap(std::clamp(available, qreal(0), block.height), block.width), std::nullopt};
}

PdfSplit splitContent(const PdfBlock &block, const PdfText &text, qreal available, bool force)
{
    // Line positions count from the top of the whole layout, while this block may itself be the
    // tail of an earlier split, so heights are taken relative to its own first line.
    const qreal top = text.layout->lineAt(text.first).y();
    int fits = 0;
    while (fits < text.count) {
        const QTextLine line = text.layout->lineAt(text.first + fits);
        if (line.y() + line.height() - top > available + tolerance)
            break;
        ++fits;
    }
    // A forced split puts out one line even when it is too tall, so that the tail gets shorter
    // with each split.
    if (fits == 0 && force)
        fits = 1;
    if (fits == 0)
        return {std::nullopt, block};
    PdfSplit split {textLines(text.layout, text.first, fits, text.color, block.width), std::nullopt};
    if (fits < text.count)
        split.tail = textLines(text.layout, text.first + fits, text.count - fits, text.color, block.width);
    return split;
}

// Images and check marks are not cut: they move on whole or, with force, stay whole in the head
// even though they exceed the available height.
PdfSplit splitAtom(const PdfBlock &block, bool force)
{
    if (force)
        return {block, std::nullopt};
    return {std::nullopt, block};
}

PdfSplit splitContent(const PdfBlock &block, const PdfImage &, qreal, bool force)
{
    return splitAtom(block, force);
}

PdfSplit splitContent(const PdfBlock &block, const PdfCheckMark &, qreal, bool force)
{
    return splitAtom(block, force);
}

// Keeps the children that fit, splits the first one that does not and moves the rest to the tail.
// With 100 available, 10 of padding above and below and children of 50 and 60, the first child
// ends at 60, the inner limit is 90, and the second child is split at 30.
PdfSplit splitContent(const PdfBlock &block, const PdfColumn &column, qreal available, bool force)
{
    const PdfBoxStyle &style = column.style;
    // The head is closed as a box of its own with the same style, so its bottom padding and rule
    // need room too.
    const qreal inner = available - style.padding.bottom() - style.bottomRule;
    std::vector<PdfChild> head;
    std::vector<PdfChild> tail;
    qreal y = style.padding.top() + style.topRule;
    size_t i = 0;
    for (; i < column.children.size(); ++i) {
        const PdfChild &child = column.children[i];
        if (y + child.y + child.block->height > inner + tolerance)
            break;
        head.push_back(child);
        y += child.y + child.block->height;
    }
    if (i < column.children.size()) {
        const PdfChild &child = column.children[i];
        // The child is forced only while the head has no content yet. Once something is in the
        // head, the split has made progress, and the child may move to the tail whole.
        PdfSplit part
            = pdfSplit(*child.block, std::max(qreal(0), inner - y - child.y), force && !hasContent(head));
        if (part.head)
            head.push_back({pdfShare(std::move(*part.head)), child.x, child.y});
        if (part.tail)
            tail.push_back({pdfShare(std::move(*part.tail)), child.x, 0});
        for (++i; i < column.children.size(); ++i) {
            PdfChild next = column.children[i];
            // This applies when the split child left no tail, so that the next child opens the
            // continuation without its space above.
            if (tail.empty())
                next.y = 0; // a continuation starts at the top of its box
            tail.push_back(next);
        }
    }
    // The whole block is handed back, so that no box with nothing but space in it is left at the
    // page end.
    if (!hasContent(head) && !force)
        return {std::nullopt, block};
    PdfSplit split {pdfColumn(std::move(head), block.width, style), std::nullopt};
    // If only gaps remain, the block ends here rather than continuing as an empty box.
    if (hasContent(tail))
        split.tail = pdfColumn(std::move(tail), block.width, style);
    return split;
}

PdfSplit splitContent(const PdfBlock &block, const PdfRow &row, qreal available, bool force)
{
    std::vector<PdfChild> head;
    std::vector<PdfChild> tail;
    // The children stand side by side, so each is cut on its own at the same height. The parts
    // keep their x, which leaves the place of a finished child blank in the tail.
    for (const PdfChild &child : row.children) {
        if (child.y + child.block->height <= available + tolerance) {
            head.push_back(child);
            continue;
        }
        PdfSplit part = pdfSplit(*child.block, std::max(qreal(0), available - child.y), force);
        if (part.head) {
            head.push_back({pdfShare(std::move(*part.head)), child.x, child.y});
            if (part.tail)
                tail.push_back({pdfShare(std::move(*part.tail)), child.x, 0});
        } else {
            // A child that gives no head moves on uncut and keeps its y.
            tail.push_back(child);
        }
    }
    // Parts gathered so far are discarded, and the row moves on as it was.
    if (!hasContent(head) && !force)
        return {std::nullopt, block};
    PdfSplit split {pdfRow(std::move(head), block.width), std::nullopt};
    if (hasContent(tail))
        split.tail = pdfRow(std::move(tail), block.width);
    return split;
}

// Cuts between rows; a row is cut inside only when it is the first, does not fit and force is set.
// Cells carry their own x and width, so the columns stay aligned across the parts.
PdfSplit splitContent(const PdfBlock &block, const PdfTable &tableContent, qreal available, bool force)
{
    std::vector<PdfTableRow> head;
    std::vector<PdfTableRow> tail;
    qreal y = 0;
    size_t i = 0;
    for (; i < tableContent.rows.size(); ++i) {
        if (y + tableContent.rows[i].height > available + tolerance)
            break;
        head.push_back(tableContent.rows[i]);
        y += tableContent.rows[i].height;
    }
    if (head.empty() && force) {
        // A row taller than a whole page: its cells continue on the next page, each cut
        // between its lines; a cell that ended keeps an empty place so the borders go on.
        std::vector<PdfChild> headCells;
        std::vector<PdfChild> tailCells;
        for (const PdfChild &cell : tableContent.rows[0].cells) {
            PdfSplit part = pdfSplit(*cell.block, available, true);
            // A forced split yields a head for each kind of content, so part.head can be read
            // without a check. Keep that true when adding a kind.
            headCells.push_back({pdfShare(std::move(*part.head)), cell.x, 0});
            tailCells.push_back(
                {part.tail ? pdfShare(std::move(*part.tail)) : pdfShare(pdfGap(0, cell.block->width)), cell.x,
                 0});
        }
        head.push_back(tableRow(std::move(headCells)));
        // If no cell has content left, the continuation starts with the next row.
        if (hasContent(tailCells))
            tail.push_back(tableRow(std::move(tailCells)));
        i = 1;
    }
    if (head.empty())
        return {std::nullopt, block};
    // The remaining rows follow uncut, from the first that did not fit or, after a forced cut,
    // from the second.
    tail.insert(tail.end(), tableContent.rows.begin() + qsizetype(i), tableContent.rows.end());
    PdfSplit split {table(std::move(head), block.width, tableContent.border, tableContent.borderColor),
                    std::nullopt};
    if (!tail.empty())
        split.tail = table(std::move(tail), block.width, tableContent.border, tableContent.borderColor);
    return split;
}

// Painting -----------------------------------------------------------------------------------

void strokeInside(QPainter &painter, const QRectF &rect, qreal width, const QColor &color)
{
    if (width <= 0)
        return;
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half the width: a 2-point border
    // in a 100-point box traces a rectangle of 98.
    const qreal half = width / 2;
    painter.drawRect(rect.adjusted(half, half, -half, -half));
    painter.restore();
}

void paintContent(const PdfBlock &, const PdfGap &, QPainter &, QPointF) { }

void paintContent(const PdfBlock &, const PdfText &text, QPainter &painter, QPointF topLeft)
{
    painter.setPen(text.color);
    // The lines keep their y from the layout, so the origin moves up by that of the first one: a
    // part that starts at 140 and is painted at 50 has its origin at -90.
    const QPointF origin = topLeft - QPointF(0, text.layout->lineAt(text.first).y());
    for (int i = text.first; i < text.first + text.count; ++i)
        text.layout->lineAt(i).draw(&painter, origin);
}

void paintContent(const PdfBlock &block, const PdfImage &content, QPainter &painter, QPointF topLeft)
{
    const QRectF box(topLeft, QSizeF(block.width, block.height));
    const QImage image = content.picture ? content.picture->show() : QImage();
    if (!image.isNull() && !box.isEmpty()) {
        const qreal sx = box.width() / image.width();
        const qreal sy = box.height() / image.height();
        // Cover takes the larger scale and fills the box, contain the smaller and shows the whole
        // image. A 200 by 100 image in a 50 by 50 box becomes 100 by 50, clipped at the sides, or
        // 50 by 25, centred.
        const qreal scale = content.fit == PdfFit::cover ? std::max(sx, sy) : std::min(sx, sy);
        QRectF target(QPointF(), QSizeF(image.width() * scale, image.height() * scale));
        target.moveCenter(box.center());
        const bool overhangs
            = target.width() > box.width() + tolerance || target.height() > box.height() + tolerance;
        painter.save();
        // Intersecting keeps a clip that is already set on the painter in force.
        if (overhangs)
            painter.setClipRect(box, Qt::IntersectClip);
        // The whole image is drawn (and cut by the clip) so that the writer embeds each
        // image once however often it is shown.
        painter.drawImage(target, image);
        painter.restore();
    }
    strokeInside(painter, box, content.border, content.borderColor);
}

void paintContent(const PdfBlock &, const PdfCheckMark &, QPainter &painter, QPointF topLeft)
{
    // Drawn in a 9 by 9 box; the points are given with y upwards from the bottom edge.
    const auto at = [&](qreal x, qreal y) { return topLeft + QPointF(x, 9 - y); };
    painter.save();
    QPen pen(QColor(0x1e, 0x9e, 0x62), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPolyline(QPolygonF({at(1, 4.5), at(3.6, 1.8), at(8, 7)}));
    painter.restore();
}

void paintContent(const PdfBlock &block, const PdfColumn &column, QPainter &painter, QPointF topLeft)
{
    const PdfBoxStyle &style = column.style;
    const QRectF box(topLeft, QSizeF(block.width, block.height));
    // The background goes first and the rules and border last, so that the children do not cover
    // the lines. An invalid color means no background.
    if (style.background.isValid())
        painter.fillRect(box, style.background);
    qreal y = style.padding.top() + style.topRule;
    for (const PdfChild &child : column.children) {
        y += child.y;
        pdfPaint(*child.block, painter, topLeft + QPointF(style.padding.left() + child.x, y));
        y += child.block->height;
    }
    if (style.topRule > 0)
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), style.topRule), style.lineColor);
    if (style.bottomRule > 0)
        painter.fillRect(QRectF(box.left(), box.bottom() - style.bottomRule, box.width(), style.bottomRule),
                         style.lineColor);
    strokeInside(painter, box, style.border, style.lineColor);
}

void paintContent(const PdfBlock &, const PdfRow &row, QPainter &painter, QPointF topLeft)
{
    for (const PdfChild &child : row.children)
        pdfPaint(*child.block, painter, topLeft + QPointF(child.x, child.y));
}

void paintContent(const PdfBlock &, const PdfTable &tableContent, QPainter &painter, QPointF topLeft)
{
    qreal y = topLeft.y();
    for (const PdfTableRow &row : tableContent.rows) {
        for (const PdfChild &cell : row.cells) {
            const QPointF cellTopLeft(topLeft.x() + cell.x, y);
            pdfPaint(*cell.block, painter, cellTopLeft);
            if (tableContent.border > 0) {
                painter.save();
                painter.setPen(QPen(tableContent.borderColor, tableContent.border));
                painter.setBrush(Qt::NoBrush);
                // The frame takes the height of the row, not of the cell's block, so that short
                // cells are framed down to the bottom of the row.
                painter.drawRect(QRectF(cellTopLeft, QSizeF(cell.block->width, row.height)));
                painter.restore();
            }
        }
        y += row.height;
    }
}

} // namespace

PdfBlock pdfGap(qreal height, qreal width)
{
    return PdfBlock {PdfGap {}, width, std::max(qreal(0), height)};
}

PdfBlock pdfText(const QString &text, const PdfTextStyle &style, qreal width, int maxLines)
{
    // The layout needs a positive line width, so zero and negative widths become 1.
    width = std::max(qreal(1), width);
    const QString printed = printable(text);
    std::shared_ptr<QTextLayout> layout = layOut(printed, style, width);
    int count = layout->lineCount();
    // A maxLines of 0 or less sets no limit.
    if (maxLines > 0 && count > maxLines) {
        // Keep the first lines and end the last kept one with an ellipsis.
        const int lastStart = layout->lineAt(maxLines - 1).textStart();
        QString rest = printed.mid(lastStart);
        // The remaining text is elided as a single line, so its line breaks have to become spaces.
        rest.replace(QChar::LineSeparator, u' ');
        const QFontMetricsF metrics(style.font, metricsDevice());
        const QString shortened = printed.left(lastStart) + metrics.elidedText(rest, Qt::ElideRight, width);
        layout = layOut(shortened, style, width);
        // Should the shortened text still wrap into more lines, those past maxLines stay in the
        // layout but are neither counted in the height nor drawn.
        count = std::min(layout->lineCount(), maxLines);
    }
    return textLines(std::move(layout), 0, count, style.color, width);
}

qreal pdfTextWidth(const QString &text, const PdfTextStyle &style)
{
    // The line width is so large that in practice only the breaks in the text itself end a line;
    // the result is the widest of these lines.
    const std::shared_ptr<QTextLayout> layout = layOut(printable(text), style, 1e6);
    qreal width = 0;
    for (int i = 0; i < layout->lineCount(); ++i)
        width = std::max(width, layout->lineAt(i).naturalTextWidth());
    return width;
}

PdfBlock pdfImage(const std::shared_ptr<PdfPicture> &picture, qreal width, qreal height, PdfFit fit,
                  qreal border, const QColor &borderColor)
{
    // One showing is counted for each block built here, and painting the block calls show().
    // Splitting copies an image block without counting it again.
    if (picture)
        picture->addShowing();
    return PdfBlock {PdfImage {picture, fit, border, borderColor}, width, height};
}

PdfBlock pdfImage(const QImage &image, qreal width, qreal height, PdfFit fit, qreal border,
                  const QColor &borderColor)
{
    // Each call makes a picture of its own; blocks share one only through the overload above.
    return pdfImage(std::make_shared<PdfPicture>(image), width, height, fit, border, borderColor);
}

PdfBlock pdfImageContained(const QImage &image, qreal maxWidth, qreal maxHeight)
{
    // This also keeps the division below from meeting a size of zero.
    if (image.isNull())
        return pdfGap(0);
    // The smaller ratio keeps both sides within their limits: 200 by 100 in 100 by 100 gives 100
    // by 50. The scale has no cap at 1, so a small image is enlarged.
    const qreal scale = std::min(maxWidth / image.width(), maxHeight / image.height());
    return pdfImage(image, image.width() * scale, image.height() * scale, PdfFit::contain);
}

PdfBlock pdfCheckMark()
{
    // The size matches the 9 by 9 box that paintContent draws the mark in.
    return PdfBlock {PdfCheckMark {}, 9, 9};
}

PdfBlock pdfColumn(std::vector<PdfChild> children, qreal width, const PdfBoxStyle &style)
{
    // The height has to be computed before the children are moved into the block.
    const qreal height = columnHeight(children, style);
    return PdfBlock {PdfColumn {std::move(children), style}, width, height};
}

PdfBlock pdfRow(std::vector<PdfChild> children, qreal width)
{
    const qreal height = rowHeight(children);
    return PdfBlock {PdfRow {std::move(children)}, width, height};
}

// Places the cells of each row side by side by their own widths, so cells line up in columns only
// if the caller gives them equal widths. The pointers must not be null, as the width of each cell
// is read. The widest row sets the width of the table.
PdfBlock pdfTable(const std::vector<std::vector<PdfBlockPtr>> &cells, qreal border, const QColor &borderColor)
{
    std::vector<PdfTableRow> rows;
    qreal width = 0;
    for (const std::vector<PdfBlockPtr> &rowCells : cells) {
        std::vector<PdfChild> children;
        qreal x = 0;
        for (const PdfBlockPtr &cell : rowCells) {
            children.push_back({cell, x, 0});
            x += cell->width;
        }
        width = std::max(width, x);
        rows.push_back(tableRow(std::move(children)));
    }
    return table(std::move(rows), width, border, borderColor);
}

PdfBlock pdfWrap(const std::vector<PdfBlockPtr> &items, qreal width, qreal spacing, qreal lineSpacing)
{
    std::vector<PdfChild> lines;
    std::vector<PdfChild> line;
    qreal x = 0;
    const auto endLine = [&] {
        if (line.empty())
            return;
        // Only lines after the first get lineSpacing above them.
        lines.push_back({pdfShare(pdfRow(std::move(line), width)), 0, lines.empty() ? 0 : lineSpacing});
        line.clear();
        x = 0;
    };
    for (const PdfBlockPtr &item : items) {
        // With a width of 100, a spacing of 10 and items 30 wide, the third would end at 110 and
        // starts a new line. An item wider than the whole width still gets a line, alone, because
        // an empty line takes whatever comes.
        if (!line.empty() && x + item->width > width + tolerance)
            endLine();
        line.push_back({item, x, 0});
        x += item->width + spacing;
    }
    endLine();
    return pdfColumn(std::move(lines), width);
}

PdfSplit pdfSplit(const PdfBlock &block, qreal available, bool force)
{
    // A block that fits comes back whole, so the splitContent overloads deal only with blocks that
    // are too tall. A result without a head means that nothing was placed and the tail is the
    // entire block.
    if (block.height <= available + tolerance)
        return {block, std::nullopt};
    return std::visit([&](const auto &content) { return splitContent(block, content, available, force); },
                      block.content);
}

void pdfPaint(const PdfBlock &block, QPainter &painter, QPointF topLeft)
{
    std::visit([&](const auto &content) { paintContent(block, content, painter, topLeft); }, block.content);
}
