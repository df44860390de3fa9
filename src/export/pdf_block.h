#pragma once

#include "export/pdf_picture.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QPainter;
class QTextLayout;

// The layout blocks of the PDF report. A block is measured once, against a fixed width, when
// it is made; the page flow may then cut it at a line, table row or photo line and paint each
// piece on its own page. Blocks are values and never change once made. Units are PDF points,
// y grows downwards from a block's top-left corner.

struct PdfTextStyle
{
    QFont font;
    QColor color = Qt::black;
    qreal lineGap = 0; // added between the wrapped lines of one text
};

struct PdfBlock;
using PdfBlockPtr = std::shared_ptr<const PdfBlock>;

// A child of a column or a row.
struct PdfChild
{
    PdfBlockPtr block;
    qreal x = 0; // from the parent's content edge
    qreal y = 0; // in a column the space above the child, in a row the offset from the row's top
};

// Empty vertical space. Space that reaches a page end is dropped there.
struct PdfGap
{
};

// Lines [first, first + count) of a laid-out text.
struct PdfText
{
    std::shared_ptr<const QTextLayout> layout;
    int first = 0;
    int count = 0;
    QColor color;
};

enum class PdfFit { contain, cover };

// A picture filling its block: "contain" shows all of it, "cover" fills the block and cuts
// what overhangs, centred.
struct PdfImage
{
    std::shared_ptr<PdfPicture> picture;
    PdfFit fit = PdfFit::contain;
    qreal border = 0;
    QColor borderColor;
};

// The green check mark after an answered topic.
struct PdfCheckMark
{
};

struct PdfBoxStyle
{
    QMarginsF padding;
    QColor background; // none when invalid
    qreal border = 0; // on all four sides, inside the block
    qreal topRule = 0; // a line along the top edge, above the padding
    qreal bottomRule = 0;
    QColor lineColor;
};

// Children one below the other inside a box.
struct PdfColumn
{
    std::vector<PdfChild> children;
    PdfBoxStyle style;
};

// Children side by side at fixed offsets.
struct PdfRow
{
    std::vector<PdfChild> children;
};

struct PdfTableRow
{
    std::vector<PdfChild> cells; // x and block width give each cell's column
    qreal height = 0;
};

// Rows of cells with a border around and between all cells.
struct PdfTable
{
    std::vector<PdfTableRow> rows;
    qreal border = 0;
    QColor borderColor;
};

struct PdfBlock
{
    std::variant<PdfGap, PdfText, PdfImage, PdfCheckMark, PdfColumn, PdfRow, PdfTable> content;
    qreal width = 0;
    qreal height = 0;

    bool isGap() const { return std::holds_alternative<PdfGap>(content); }
};

// The part of a block that fits a height and the rest. head is none when nothing fits, tail
// is none when everything does.
struct PdfSplit
{
    std::optional<PdfBlock> head;
    std::optional<PdfBlock> tail;
};

PdfBlock pdfGap(qreal height, qreal width = 0);
// The text wrapped at word boundaries within the width (inside a word only when the word
// alone is wider), line feeds kept. With maxLines, the text stops after that many lines and
// ends in an ellipsis.
PdfBlock pdfText(const QString &text, const PdfTextStyle &style, qreal width, int maxLines = 0);
// The width of the widest line of the text, unwrapped.
qreal pdfTextWidth(const QString &text, const PdfTextStyle &style);
// A block showing the picture once (the picture counts its showings).
PdfBlock pdfImage(const std::shared_ptr<PdfPicture> &picture, qreal width, qreal height, PdfFit fit,
                  qreal border = 0, const QColor &borderColor = {});
PdfBlock pdfImage(const QImage &image, qreal width, qreal height, PdfFit fit, qreal border = 0,
                  const QColor &borderColor = {});
// The image fitted into a box of at most the given size, keeping its aspect; the block takes
// the fitted size.
PdfBlock pdfImageContained(const QImage &image, qreal maxWidth, qreal maxHeight);
PdfBlock pdfCheckMark();
PdfBlock pdfColumn(std::vector<PdfChild> children, qreal width, const PdfBoxStyle &style = {});
PdfBlock pdfRow(std::vector<PdfChild> children, qreal width);
// cells[r][c] is the cell of row r in column c, each as wide as its column.
PdfBlock pdfTable(const std::vector<std::vector<PdfBlockPtr>> &cells, qreal border,
                  const QColor &borderColor);
// Blocks flowing left to right and wrapping onto new lines, the lines aligned at the top.
PdfBlock pdfWrap(const std::vector<PdfBlockPtr> &items, qreal width, qreal spacing, qreal lineSpacing);

// Cuts the block so that its head is at most the available height, at a line, table row or
// photo line. With force the head is never none: the first line, row or picture goes into it
// even when it is taller, and a table row too tall for the height is cut between its lines.
PdfSplit pdfSplit(const PdfBlock &block, qreal available, bool force);
void pdfPaint(const PdfBlock &block, QPainter &painter, QPointF topLeft);

inline PdfBlockPtr pdfShare(PdfBlock block)
{
    return std::make_shared<const PdfBlock>(std::move(block));
}
