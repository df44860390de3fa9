/*
 * Turns the points of a freehand stroke into joined quadratic curves and measures the rectangle
 * around them. smoothPath strings the pieces from smoothPieces into one path, so both describe the
 * same curve.
 */
#include "ui/controls/smooth_stroke.h"

#include <algorithm>

namespace {

QPointF middle(QPointF a, QPointF b)
{
    return (a + b) / 2;
}

} // namespace

QList<CurvePiece> smoothPieces(const QList<QPointF> &points)
{
    QList<CurvePiece> pieces;
    const qsizetype n = points.size();
    if (n < 2)
        return pieces;
    pieces.reserve(n);
    // A control point equal to the start makes this piece a straight line. Points (0,0), (10,0),
    // (10,10) give a line from (0,0) to (5,0), a curve from (5,0) to (10,5) bent towards (10,0),
    // and a line from (10,5) to (10,10).
    pieces.append({points.at(0), points.at(0), middle(points.at(0), points.at(1))});
    for (qsizetype i = 1; i + 1 < n; ++i)
        pieces.append(
            {middle(points.at(i - 1), points.at(i)), points.at(i), middle(points.at(i), points.at(i + 1))});
    pieces.append({middle(points.at(n - 2), points.at(n - 1)), points.at(n - 1), points.at(n - 1)});
    return pieces;
}

QPainterPath smoothPath(const QList<QPointF> &points)
{
    QPainterPath path;
    const QList<CurvePiece> pieces = smoothPieces(points);
    if (pieces.isEmpty())
        return path;
    path.moveTo(pieces.first().start);
    for (const CurvePiece &piece : pieces)
        path.quadTo(piece.control, piece.end);
    return path;
}

QRectF pointsBounds(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return {};
    qreal left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (const QPointF &point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}
