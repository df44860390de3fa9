#include "ui/controls/row_list_view.h"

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
