#pragma once

#include "export/pdf_block.h"

#include <QByteArray>
#include <QMarginsF>
#include <QSizeF>

#include <functional>
#include <vector>

// One block of the body of a document.
struct PdfFlowItem
{
    PdfBlock block;
    // Moves whole to the next page rather than being cut; only a block taller than a whole
    // page body is cut, at its lines, rows and photo lines.
    bool keepWhole = false;
    // Stays on one page with the start of the next block (a heading never ends a page).
    bool keepWithNext = false;
};

// A block, or a piece of one, at a height below the top of a page body.
struct PdfPlacement
{
    PdfBlock block;
    qreal y = 0;
    // Only set for a piece that is taller than the body even alone; painting then keeps it
    // inside the body. The report's blocks never need it.
    bool clipped = false;
};

using PdfPage = std::vector<PdfPlacement>;

// A document of pages of one size with a header and a footer on each, and a body that flows
// over as many pages as it needs. Laying out happens first for all pages (paginate), so that
// painting knows the page count for the footers.
class PdfPageFlow
{
public:
    // Gives the footer of page n (from 1) of pageCount; its height must not depend on n.
    using Footer = std::function<PdfBlock(int page, int pageCount)>;

    PdfPageFlow(QSizeF pageSize, QMarginsF margins, PdfBlock header, Footer footer);

    qreal bodyWidth() const { return m_pageSize.width() - m_margins.left() - m_margins.right(); }
    // The height left for the body between header and footer.
    qreal bodyHeight() const { return m_bodyHeight; }

    // At least one page, empty when there are no items.
    std::vector<PdfPage> paginate(const std::vector<PdfFlowItem> &items) const;
    // The PDF file of the pages, with header and footer. Throws std::runtime_error when the
    // writer cannot start.
    QByteArray render(const std::vector<PdfPage> &pages) const;

    static std::vector<PdfPage> paginate(const std::vector<PdfFlowItem> &items, qreal bodyHeight);

private:
    QSizeF m_pageSize;
    QMarginsF m_margins;
    PdfBlock m_header;
    Footer m_footer;
    qreal m_footerHeight = 0;
    qreal m_bodyHeight = 0;
};
