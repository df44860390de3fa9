#pragma once

#include <QStyledItemDelegate>

// Paints the rows of a RecordRowModel on white, each with a 1-pixel divider below: the icon
// (22) in its colour, the title (14.5 semi-bold) over the subtitle lines (12), all wrapping,
// and at the end the optional small icon (16, muted grey) with its text (12) and a chevron.
class RecordRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
