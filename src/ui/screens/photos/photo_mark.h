#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// One mark drawn over a photo, in the photo's own pixels (so that it burns in at full size
// whatever size it was drawn at).
struct PhotoMark
{
    enum class Kind { pen, arrow, ellipse, rectangle, label };

    Kind kind = Kind::pen;
    QColor colour;
    qreal width = 4; // the line width; a label's letters are sized from it
    // pen: every point of the stroke; arrow, ellipse, rectangle: where the drag started and
    // where it is now; label: the top left of the text.
    QList<QPointF> points;
    QString text; // label only
};

// The line widths offered for a photo of this size: thin and thick.
qreal thinMarkWidth(QSizeF photoSize);
qreal thickMarkWidth(QSizeF photoSize);

// Paints the mark in photo coordinates (the painter maps them to the device).
void paintMark(QPainter &painter, const PhotoMark &mark);
// The area the painted mark covers, in photo coordinates, its line width included.
QRectF markBounds(const PhotoMark &mark);
// The photo with the marks burned in at its own size. Safe on a pool thread.
QImage burnMarks(const QImage &photo, const QList<PhotoMark> &marks);
