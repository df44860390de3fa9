/*
 * Paints marks and works out the area they cover, both in photo pixels. paintMark and markBounds
 * take the size of arrow heads and letters from the same helpers, headLength and labelFont, so the
 * bounds keep up when those change. A new kind of stroke or a wider edge in paintMark needs the
 * matching room in markBounds. burnMarks runs the same painting over a copy of the photo.
 */
#include "ui/screens/photos/photo_mark.h"

#include "ui/controls/smooth_stroke.h"
#include "ui/kit/theme.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// An arrow's head: two strokes back from the tip, long enough to read on a thin line.
constexpr qreal headAngle = 28;

// Grows with the line but not below 14: a width of 2 gives 14, a width of 10 gives 45.
qreal headLength(const PhotoMark &mark)
{
    return std::max(mark.width * 4.5, 14.0);
}

QFont labelFont(const PhotoMark &mark)
{
    return appFont(std::max(16.0, mark.width * 4), 700);
}

// A dark edge keeps yellow and white letters readable on a bright photo.
QColor edgeOf(const QColor &colour)
{
    return colour.lightnessF() > 0.6 ? QColor(0, 0, 0, 190) : QColor(255, 255, 255, 190);
}

// addText places text by its baseline, so the ascent is added to make the mark's point the top
// left of the letters.
QPainterPath labelPath(const PhotoMark &mark)
{
    QPainterPath path;
    const QFont font = labelFont(mark);
    const QFontMetricsF metrics(font);
    path.addText(mark.points.first() + QPointF(0, metrics.ascent()), font, mark.text);
    return path;
}

} // namespace

// The width follows the photo's diagonal, so a mark looks alike on small and large photos: 4000 by
// 3000 has a diagonal of 5000 and gives about 13.9. Below a diagonal of 720 the floor of 2 holds.
qreal thinMarkWidth(QSizeF photoSize)
{
    return std::max(2.0, std::hypot(photoSize.width(), photoSize.height()) / 360);
}

qreal thickMarkWidth(QSizeF photoSize)
{
    return thinMarkWidth(photoSize) * 2.5;
}

void paintMark(QPainter &painter, const PhotoMark &mark)
{
    if (mark.points.isEmpty())
        return;
    const QPen pen(mark.colour, mark.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF first = mark.points.first();
    const QPointF last = mark.points.last();
    switch (mark.kind) {
    case PhotoMark::Kind::pen:
        // A press without a move leaves one point and no line to stroke, so a filled dot as wide
        // as the line is drawn.
        if (mark.points.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark.colour);
            painter.drawEllipse(first, mark.width / 2, mark.width / 2);
        } else {
            painter.drawPath(smoothPath(mark.points));
        }
        break;
    case PhotoMark::Kind::arrow: {
        const QLineF shaft(first, last);
        painter.drawLine(shaft);
        // With both ends on one point the shaft has no direction to turn the head from.
        if (shaft.length() > 0) {
            QLineF back(last, first);
            // The head is never longer than the shaft: a width of 4 asks for 18, but a shaft of 10
            // gets 10. setAngle turns a line about its start, here the tip, so both strokes meet
            // there.
            back.setLength(std::min(headLength(mark), shaft.length()));
            QLineF left = back;
            left.setAngle(back.angle() + headAngle);
            QLineF right = back;
            right.setAngle(back.angle() - headAngle);
            painter.drawLine(left);
            painter.drawLine(right);
        }
        break;
    }
    case PhotoMark::Kind::ellipse:
        painter.drawEllipse(QRectF(first, last).normalized());
        break;
    case PhotoMark::Kind::rectangle:
        painter.drawRect(QRectF(first, last).normalized());
        break;
    case PhotoMark::Kind::label: {
        const QPainterPath path = labelPath(mark);
        painter.setPen(QPen(edgeOf(mark.colour), std::max(2.0, mark.width * 0.8), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        // The edge is stroked first and the fill laid over its inner half, so letters keep their
        // full shape.
        painter.drawPath(path);
        painter.fillPath(path, mark.colour);
        break;
    }
    }
}

QRectF markBounds(const PhotoMark &mark)
{
    if (mark.points.isEmpty())
        return {};
    QRectF area;
    // Half the pen lies outside the points; the 2 is spare room for smoothed edges. A label uses
    // its own margin, as its edge pen is 0.8 of the width.
    qreal around = mark.width / 2 + 2;
    switch (mark.kind) {
    case PhotoMark::Kind::label: {
        const QFontMetricsF metrics(labelFont(mark));
        area = QRectF(mark.points.first(), QSizeF(metrics.horizontalAdvance(mark.text), metrics.height()));
        around = mark.width * 0.4 + 4;
        break;
    }
    case PhotoMark::Kind::arrow:
        area = pointsBounds(mark.points);
        // The head can stick out sideways from the tip, beyond the box of the two end points, by
        // at most its own length.
        around += headLength(mark);
        break;
    default:
        area = pointsBounds(mark.points);
        break;
    }
    return area.adjusted(-around, -around, around, around);
}

QImage burnMarks(const QImage &photo, const QList<PhotoMark> &marks)
{
    // The marks go onto a converted copy, so the caller's photo stays as it was.
    QImage burned = photo.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&burned);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PhotoMark &mark : marks)
        paintMark(painter, mark);
    painter.end();
    return burned;
}
