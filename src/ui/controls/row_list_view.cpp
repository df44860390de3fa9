/*
 * Sets up a list view for rows drawn by a delegate, and offers delegates a common background to
 * paint before their own content.
 */
#include "ui/controls/row_list_view.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>

RowListView::RowListView(const QString &accessibleName, QWidget *parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setAccessibleName(accessibleName);
}

void RowListView::paintRowBackground(QPainter *painter, const QStyleOptionViewItem &option)
{
    const QRect box = option.rect;
    painter->fillRect(box, Qt::white);
    // One shade is laid on, not two: a selected row under the pointer gets the selection's 22.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
        painter->fillRect(box, QColor(27, 58, 107, (option.state & QStyle::State_Selected) ? 22 : 12));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(palette::accentBlue, 2));
        // The outline of a QRect runs one pixel past its right and bottom, hence 2 there against
        // 1.
        painter->drawRect(box.adjusted(1, 1, -2, -2));
    }
    painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), palette::cardBorder);
}
