#pragma once

#include <QStyledItemDelegate>

// Paints the rows of a RecordRowModel on white, each with a 1-pixel divider below: the icon
// (22) in its colour, the title (14.5 semi-bold) over the subtitle lines (12), all wrapping,
// and at the end the optional small icon (16, muted grey) with its text (12) and a chevron, or
// the row's outlined button. A click on an enabled button, or Space on its focused row, is the
// button's signal.
class RecordRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The box of the row's button in the row's rectangle, in the same coordinates; empty when
    // the row has none.
    static QRect buttonRect(const QModelIndex &index, const QRect &rowRect);

Q_SIGNALS:
    void buttonClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};
