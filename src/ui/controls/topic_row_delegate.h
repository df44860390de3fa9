#pragma once

#include <QStyledItemDelegate>

// Paints the rows of a TopicRowModel on white, each with a 1-pixel divider below. The compact
// look: the code in a 42-pixel column (accent blue, 13 semi-bold), the label (14) wrapping,
// and the status mark (18) at the end.
class TopicRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    // The box of the label in a row of the given width.
    static QRect labelBox(const QRect &row, const QFont &font, const QString &label);
};
