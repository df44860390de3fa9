#pragma once

#include <QStyledItemDelegate>

#include <functional>

struct InspectionRow;

// Paints the rows of an InspectionRowModel as the home screen's cards, in a column at most
// the content width wide, centred: a group label in small grey capitals; an inspection's card
// (its title, the "Draft" or "Completed" pill and the "More" button, the template and dates,
// the progress bar, the answered count and the findings); a copy's card (its title, "Copy
// found in the data folder", the file name and its two buttons). The first row has room
// above it and the last one room below it for the floating button.
//
// Clicks are the delegate's: it tells which part of a card was clicked (the view's own click
// signal comes for any of them).
class InspectionRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The parts of a card that a click can hit.
    enum class Part { none, card, menu, keep, remove };

    // busy: whether a store operation of the page runs; a copy's buttons are disabled then.
    explicit InspectionRowDelegate(std::function<bool()> busy, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The box of a part of the row at the index, its rectangle in the view given, in the same
    // coordinates; empty when the row has no such part.
    QRect partRect(const QModelIndex &index, const QRect &rowRect, Part part) const;
    // The part under the point, in the coordinates of the row's rectangle.
    Part partAt(const QModelIndex &index, const QRect &rowRect, const QPoint &point) const;

    // "More" over the "More" button.
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // A card anywhere but on its buttons.
    void cardClicked(const QModelIndex &index);
    // The "More" button of an inspection's card; its box in the view's viewport.
    void menuClicked(const QModelIndex &index, const QRect &button);
    // A copy's buttons.
    void keepClicked(const QModelIndex &index);
    void removeClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    std::function<bool()> m_busy;
};
