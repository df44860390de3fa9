/*
 * Records strokes from mouse, pen or finger and draws them on the screen and into a trimmed image.
 * The input handlers all lead to the same three steps: begin opens a stroke with its first point,
 * extend adds points to the last stroke while m_drawing is set, and end stops that. paintStroke
 * serves both paintEvent and signature(), so the image has the same lines as the box. changed()
 * reports a new stroke or a cleared box, not the points that extend adds.
 */
#include "ui/controls/signature_pad.h"

#include "ui/controls/smooth_stroke.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace {

const QColor ink(0x10, 0x22, 0x44);
constexpr qreal baseWidth = 2.6;
// The factor is the 0.35 + 1.25 that widthAt reaches at full pressure. The repaint areas and the
// image's border rely on no line being wider, so the two must change together.
constexpr qreal maxWidth = baseWidth * 1.6;
constexpr int margin = 6; // around the trimmed strokes, in box pixels
constexpr qreal outputScale = 2;

// A light pen touch draws a fine line and a firm one a bold line; never invisible.
qreal widthAt(qreal pressure)
{
    // Pressure 0 gives a width of 0.91 and pressure 1 gives 4.16.
    return baseWidth * (0.35 + 1.25 * std::clamp(pressure, 0.0, 1.0));
}

} // namespace

SignaturePad::SignaturePad(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Signature box"));
    setFocusPolicy(Qt::NoFocus);
}

void SignaturePad::clear()
{
    m_strokes.clear();
    // extend takes the last stroke, and there is none now. A pen still held down adds nothing
    // until the next begin.
    m_drawing = false;
    update();
    Q_EMIT changed();
}

void SignaturePad::begin(QPointF position, qreal pressure)
{
    // A stroke has a point from the start, which lets the other methods use first() and last() on
    // it unchecked.
    m_strokes.append(Stroke {Point {position, pressure}});
    m_drawing = true;
    update(recentArea());
    Q_EMIT changed();
}

void SignaturePad::extend(QPointF position, qreal pressure)
{
    if (!m_drawing)
        return;
    // The distance counts from the last point kept, so slow movement adds up: in steps of 0.5 the
    // first is dropped and the second, 1.0 away, is stored.
    Stroke &stroke = m_strokes.last();
    // Input faster than the screen gives points a fraction of a pixel apart: no shape in them.
    if (QLineF(stroke.last().position, position).length() < 0.75)
        return;
    stroke.append(Point {position, pressure});
    update(recentArea());
}

void SignaturePad::end()
{
    m_drawing = false;
}

QRect SignaturePad::recentArea() const
{
    if (m_strokes.isEmpty())
        return {};
    const Stroke &stroke = m_strokes.last();
    // A new point changes the last two curve pieces.
    const QRectF area = strokeBounds(stroke.mid(std::max<qsizetype>(0, stroke.size() - 3)));
    // Covers half the widest line and its smoothed edge; toAlignedRect then rounds outwards to
    // whole pixels.
    const qreal pad = maxWidth + 2;
    return area.adjusted(-pad, -pad, pad, pad).toAlignedRect();
}

void SignaturePad::paintStroke(QPainter &painter, const Stroke &stroke)
{
    // A tap has no curve to draw, so it becomes a dot as wide as a line of that pressure.
    if (stroke.size() == 1) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        const qreal radius = widthAt(stroke.first().pressure) / 2;
        painter.drawEllipse(stroke.first().position, radius, radius);
        return;
    }
    QList<QPointF> points;
    points.reserve(stroke.size());
    for (const Point &point : stroke)
        points.append(point.position);
    const QList<CurvePiece> pieces = smoothPieces(points);
    QPen pen(ink, baseWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // A path has one pen width, so the pieces are drawn one by one, each as wide as the
        // pressure at the point of the same index. The round caps cover the step between two
        // widths. smoothPieces must not return more pieces than there are points.
        pen.setWidthF(widthAt(stroke.at(i).pressure));
        painter.setPen(pen);
        QPainterPath piece(pieces.at(i).start);
        piece.quadTo(pieces.at(i).control, pieces.at(i).end);
        painter.drawPath(piece);
    }
}

QRectF SignaturePad::strokeBounds(const Stroke &stroke)
{
    QList<QPointF> points;
    points.reserve(stroke.size());
    for (const Point &point : stroke)
        points.append(point.position);
    return pointsBounds(points);
}

QImage SignaturePad::signature() const
{
    if (m_strokes.isEmpty())
        return {};
    QList<QPointF> corners;
    for (const Stroke &stroke : m_strokes) {
        const QRectF area = strokeBounds(stroke);
        // A tap spans no area, and QRectF::united would leave a null rectangle out. As corner
        // points its place still counts.
        corners << area.topLeft() << area.bottomRight();
    }
    QRectF bounds = pointsBounds(corners);
    const qreal around = maxWidth / 2 + margin;
    bounds.adjust(-around, -around, around, around);
    // Rounded up, so the far edges are not cut. Strokes spanning 100 by 40 grow by 8.08 on each
    // side and give an image of 233 by 113 pixels.
    const QSize size(int(std::ceil(bounds.width() * outputScale)),
                     int(std::ceil(bounds.height() * outputScale)));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(outputScale, outputScale);
    // Called after scale, so it applies to the points first: the offset is in box pixels, not in
    // image pixels.
    painter.translate(-bounds.topLeft());
    for (const Stroke &stroke : m_strokes)
        paintStroke(painter, stroke);
    return image;
}

void SignaturePad::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // The line signed on, as on paper.
    const int baseline = height() - 36;
    painter.setPen(QPen(palette::outlinedBorder, 1));
    // The half pixel puts the 1-pixel pen on the middle of a pixel row, so the line stays sharp.
    painter.drawLine(QPointF(20, baseline + 0.5), QPointF(width() - 20, baseline + 0.5));
    painter.setPen(QPen(palette::inputBorder, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = QRectF(event->rect()).adjusted(-maxWidth, -maxWidth, maxWidth, maxWidth);
    for (const Stroke &stroke : std::as_const(m_strokes)) {
        // A level line has bounds without height, which would intersect nothing; widening gives
        // them an area and takes in the thickness of the line.
        if (strokeBounds(stroke).adjusted(-maxWidth, -maxWidth, maxWidth, maxWidth).intersects(dirty))
            paintStroke(painter, stroke);
    }
}

void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A mouse reports no pressure, so it draws at full width.
    begin(event->position(), 1);
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    // A move event names no single button, so the buttons held down are tested instead.
    if (event->buttons() & Qt::LeftButton)
        extend(event->position(), 1);
}

void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        end();
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    // Taken here, so no mouse events are made from it: the pen's pressure is kept.
    event->accept();
    switch (event->type()) {
    case QEvent::TabletPress:
        begin(event->position(), event->pressure());
        break;
    case QEvent::TabletMove:
        // A pen also reports moves while it hovers; those are left out.
        if (event->buttons() & Qt::LeftButton)
            extend(event->position(), event->pressure());
        break;
    case QEvent::TabletRelease:
        end();
        break;
    default:
        break;
    }
}

bool SignaturePad::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        // One finger signs; a second one is ignored rather than joined to the first.
        if (!touch->points().isEmpty()) {
            const QEventPoint &point = touch->points().first();
            if (event->type() == QEvent::TouchBegin)
                begin(point.position(), 1);
            else if (event->type() == QEvent::TouchUpdate)
                extend(point.position(), 1);
            else
                end();
        }
        // Accepting TouchBegin makes Qt send the updates and the end that follow, and keeps it
        // from making mouse events of the touch, which would draw the stroke again.
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
