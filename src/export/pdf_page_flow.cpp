#include "export/pdf_page_flow.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr qreal tolerance = 0.001;

// The height that must stay on the page below a block that keeps with the next one: the
// space between them and the first unit of the next block (all of it when it is kept whole
// and fits a page). Zero when nothing follows.
qreal leadOfNext(const std::vector<PdfFlowItem> &items, size_t index, qreal bodyHeight)
{
    qreal gaps = 0;
    for (size_t i = index + 1; i < items.size(); ++i) {
        const PdfFlowItem &next = items[i];
        if (next.block.isGap()) {
            gaps += next.block.height;
            continue;
        }
        if (next.keepWhole && next.block.height <= bodyHeight + tolerance)
            return gaps + next.block.height;
        const PdfSplit first = pdfSplit(next.block, 0, true);
        return gaps + (first.head ? first.head->height : 0);
    }
    return 0;
}

} // namespace

PdfPageFlow::PdfPageFlow(QSizeF pageSize, QMarginsF margins, PdfBlock header, Footer footer)
    : m_pageSize(pageSize)
    , m_margins(margins)
    , m_header(std::move(header))
    , m_footer(std::move(footer))
{
    m_footerHeight = m_footer ? m_footer(1, 1).height : 0;
    m_bodyHeight
        = m_pageSize.height() - m_margins.top() - m_margins.bottom() - m_header.height - m_footerHeight;
}

std::vector<PdfPage> PdfPageFlow::paginate(const std::vector<PdfFlowItem> &items) const
{
    return paginate(items, m_bodyHeight);
}

std::vector<PdfPage> PdfPageFlow::paginate(const std::vector<PdfFlowItem> &items, qreal bodyHeight)
{
    if (bodyHeight <= 0)
        throw std::runtime_error("The page has no room for content.");
    std::vector<PdfPage> pages(1);
    qreal y = 0;
    const auto newPage = [&] {
        pages.emplace_back();
        y = 0;
    };
    const auto place = [&](const PdfBlock &block) {
        pages.back().push_back({block, y, block.height > bodyHeight + tolerance});
        y += block.height;
    };

    for (size_t i = 0; i < items.size(); ++i) {
        const PdfFlowItem &item = items[i];
        if (item.block.isGap()) {
            if (y > 0) // space at the top of a page is dropped
                y = std::min(bodyHeight, y + item.block.height);
            continue;
        }
        qreal needed = item.block.height;
        if (item.keepWithNext)
            needed += leadOfNext(items, i, bodyHeight);
        if (needed <= bodyHeight - y + tolerance) {
            place(item.block);
            continue;
        }
        if ((item.keepWhole || item.keepWithNext) && y > 0 && needed <= bodyHeight + tolerance) {
            newPage();
            place(item.block);
            continue;
        }
        // Cut the block over as many pages as it needs. At the top of a page the cut is
        // forced to take at least one line, row or picture, so every round makes progress.
        PdfBlock rest = item.block;
        for (;;) {
            const bool atTop = y <= 0;
            PdfSplit split = pdfSplit(rest, bodyHeight - y, atTop);
            if (split.head)
                place(*split.head);
            if (!split.tail)
                break;
            if (atTop && split.tail->height >= rest.height - tolerance)
                throw std::runtime_error("A block of the document cannot be laid out on pages.");
            rest = std::move(*split.tail);
            newPage();
        }
    }
    return pages;
}

QByteArray PdfPageFlow::render(const std::vector<PdfPage> &pages) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one unit of the painter is one PDF point
        writer.setPageLayout(
            QPageLayout(QPageSize(m_pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error("The PDF writer could not start.");
        const QRectF body(m_margins.left(), m_margins.top() + m_header.height, bodyWidth(), m_bodyHeight);
        const int pageCount = int(pages.size());
        for (int n = 0; n < pageCount; ++n) {
            if (n > 0)
                writer.newPage();
            pdfPaint(m_header, painter, QPointF(m_margins.left(), m_margins.top()));
            for (const PdfPlacement &placement : pages[size_t(n)]) {
                painter.save();
                if (placement.clipped)
                    painter.setClipRect(body);
                pdfPaint(placement.block, painter, body.topLeft() + QPointF(0, placement.y));
                painter.restore();
            }
            if (m_footer) {
                const PdfBlock footer = m_footer(n + 1, pageCount);
                pdfPaint(footer, painter,
                         QPointF(m_margins.left(), m_pageSize.height() - m_margins.bottom() - footer.height));
            }
        }
        painter.end();
    }
    return bytes;
}
