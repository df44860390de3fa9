/*
 * Implements a wrapping row layout. One routine, arrange, does both the measuring for
 * heightForWidth and the placing for setGeometry, so the height asked for and the rows drawn
 * follow the same rules. Items that report themselves empty, such as hidden widgets, take neither
 * room nor spacing.
 */
#include "ui/controls/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items, and takeAt removes each from the list before it is deleted.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

// Qt walks a layout until it gets nullptr, so an index out of range is an ordinary call here.
QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest single item: everything else can wrap.
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All items in one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // Spacing goes only between shown items: widths 50, 60 and 40 with spacing 8 give 166.
        width += hint.width() + (shown++ > 0 ? m_horizontalSpacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool rowEmpty = true;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint();
        // Narrows an item to the row but not below its minimum: in a row of 200, a hint of 300
        // becomes 200, or 250 if that is its minimum.
        size.setWidth(std::min(size.width(), std::max(area.width(), item->minimumSize().width())));
        // QRect::right() is one less than x plus width, hence the + 1: in a width of 100, two
        // items of 46 with spacing 8 fill the row exactly and stay together. The first item of a
        // row never wraps, so an overwide one leaves no blank row above it.
        if (!rowEmpty && x + m_horizontalSpacing + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_verticalSpacing;
            rowHeight = 0;
            rowEmpty = true;
        }
        if (!rowEmpty)
            x += m_horizontalSpacing;
        if (place)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
        rowEmpty = false;
    }
    // y began below the top margin, so the result covers both margins even with no items.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
