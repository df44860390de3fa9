#pragma once

#include <QListView>

class QPainter;
class QStyleOptionViewItem;

// A list of rows drawn by a delegate (topics, findings, jobs): no frame, scrolled by pixel,
// never sideways, rows laid out in batches, hover followed for the delegate's highlight.
class RowListView : public QListView
{
    Q_OBJECT
public:
    explicit RowListView(const QString &accessibleName, QWidget *parent = nullptr);

    // What every row of such a list draws first: white, the hover and selection shade, the
    // focus ring and the divider along its foot.
    static void paintRowBackground(QPainter *painter, const QStyleOptionViewItem &option);
};
