#pragma once

#include "ui/kit/icons.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>

// Paints the rows of a ReorderList: a drag handle (when the rows can be moved), the lead in a
// 40-pixel column (accent blue, 12.5 semi-bold), the text (14) above its grey subtitle (11.5),
// the row's buttons at the right and a chevron when a row opens a page. A 1-pixel divider
// separates the rows; the current row is marked with a navy bar at its left.
class ReorderRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct Button
    {
        Icon icon;
        QString name;
        QColor colour;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    void setHandles(bool shown) { m_handles = shown; }
    void setLeadColumn(bool shown) { m_leadColumn = shown; }
    void setChevron(bool shown) { m_chevron = shown; }
    void addButton(const Button &button) { m_buttons.append(button); }
    const QList<Button> &buttons() const { return m_buttons; }

    // The box of the row's button (by its position among the buttons) in a row's rectangle.
    QRect buttonBox(const QRect &row, int button) const;
    // The button at the point of the row, or -1.
    int buttonAt(const QRect &row, const QPoint &point) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_handles = true;
    bool m_leadColumn = false;
    bool m_chevron = false;
    QList<Button> m_buttons;
};
