#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// A freehand stroke drawn smooth rather than as a polyline: a quadratic curve from the middle
// of one step to the middle of the next, bent towards the point between them. The first and
// last points are reached by straight ends, so a stroke starts and stops where the pen did.
struct CurvePiece
{
    QPointF start;
    QPointF control;
    QPointF end;
};

// The curve pieces of the stroke through the points, in order (one piece per point).
QList<CurvePiece> smoothPieces(const QList<QPointF> &points);
// The stroke as one path; a single point gives an empty path (the caller draws a dot).
QPainterPath smoothPath(const QList<QPointF> &points);

// The smallest rectangle holding every point (of zero width or height for points in a line,
// which QRectF::united would drop); empty for no points.
QRectF pointsBounds(const QList<QPointF> &points);
