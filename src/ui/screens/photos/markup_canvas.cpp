/*
 * Shows a photo fitted into the widget and lets the user draw marks on it. Marks are kept in photo
 * pixels, so they survive a resize; m_scale and m_offset, set by rescale(), convert between photo
 * and widget. Mouse, pen and touch input all end in press(), move() and release(), which build the
 * one mark in progress in m_current. A finished mark goes through addMark() into m_marks, and
 * undo() and redo() move marks between that list and m_undone.
 */
#include "ui/screens/photos/markup_canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTouchEvent>

#include <algorithm>

namespace {

const QColor backdrop(0x1E, 0x23, 0x2A);

} // namespace

MarkupCanvas::MarkupCanvas(const QImage &photo, QWidget *parent)
    : QWidget(parent)
    , m_photo(photo)
    , m_colour(Qt::red)
{
    // Qt does not clear the background for such a widget, so paintEvent() has to cover the dirty
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Photo to mark up"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize MarkupCanvas::sizeHint() const
{
    if (m_photo.isNull())
        return QSize(640, 400);
    // The photo is fitted into 960 x 600 in its own proportions: 4000 x 3000 gives 800 x 600. A
    // smaller photo is scaled up in the same way.
    return m_photo.size().scaled(QSize(960, 600), Qt::KeepAspectRatio);
}

// The inverse of toWidget(). With offset (100, 0) and scale 0.25, widget point (200, 50) is photo
// point (400, 200).
QPointF MarkupCanvas::toPhoto(QPointF widgetPoint) const
{
    return (widgetPoint - m_offset) / m_scale;
}

QRectF MarkupCanvas::toWidget(const QRectF &photoArea) const
{
    return QRectF(photoArea.topLeft() * m_scale + m_offset, photoArea.size() * m_scale);
}

QRect MarkupCanvas::widgetArea(const PhotoMark &mark) const
{
    // Rounded outwards and widened by a pixel, so that the soft edges of antialiased lines are
    // repainted too.
    return toWidget(markBounds(mark)).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void MarkupCanvas::rescale()
{
    if (m_photo.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 4000 x 3000 photo in a 1000 x 600 widget is fitted to 800 x 600, giving scale 0.2 and
    // offset (100, 0).
    const QSize fitted = m_photo.size().scaled(size(), Qt::KeepAspectRatio);
    m_scale = qreal(fitted.width()) / m_photo.width();
    m_offset = QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2);
    const qreal ratio = devicePixelRatioF();
    // The copy is made in device pixels to stay sharp: at ratio 2, a fitted 800 x 600 becomes 1600
    // x 1200. The proportions are already right in the fitted size, so they can be ignored here.
    m_scaled
        = QPixmap::fromImage(m_photo.scaled(fitted * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_scaled.setDevicePixelRatio(ratio);
}

void MarkupCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rescale();
}

void MarkupCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    const QRectF photoArea(m_offset, m_scaled.deviceIndependentSize());
    const QRectF shown = photoArea.intersected(dirty);
    if (shown != QRectF(dirty))
        painter.fillRect(dirty, backdrop);
    if (!shown.isEmpty()) {
        // Only the part of the scaled copy under the dirty area.
        const qreal ratio = m_scaled.devicePixelRatio();
        // The source is counted in the copy's device pixels. With ratio 2 and offset (100, 0), a
        // 50 x 40 area at (150, 20) is read from (100, 40) at 100 x 80.
        const QRectF source((shown.topLeft() - m_offset) * ratio, shown.size() * ratio);
        painter.drawPixmap(shown, m_scaled, source);
    }
    // Set before the painter is transformed, so it is in widget coordinates; it keeps marks from
    // spilling onto the backdrop.
    painter.setClipRect(photoArea.intersected(dirty));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(m_offset);
    painter.scale(m_scale, m_scale);
    // The dirty area in photo pixels, for skipping marks that do not touch it.
    const QRectF dirtyOnPhoto(toPhoto(dirty.topLeft()), QSizeF(dirty.size()) / m_scale);
    for (const PhotoMark &mark : std::as_const(m_marks)) {
        if (markBounds(mark).intersects(dirtyOnPhoto))
            paintMark(painter, mark);
    }
    if (m_current)
        paintMark(painter, *m_current);
}

void MarkupCanvas::press(QPointF widgetPoint)
{
    const QPointF point = toPhoto(widgetPoint);
    if (!QRectF(m_photo.rect()).contains(point))
        return;
    // A label starts no mark here: its text has to be obtained first, and then comes in through
    // addLabel().
    if (m_tool == PhotoMark::Kind::label) {
        Q_EMIT labelRequested(point);
        return;
    }
    PhotoMark mark;
    mark.kind = m_tool;
    mark.colour = m_colour;
    mark.width = m_thick ? thickMarkWidth(m_photo.size()) : thinMarkWidth(m_photo.size());
    mark.points = {point};
    // A shape has two points from the start: the first stays where the press was, and move()
    // overwrites the last.
    if (m_tool != PhotoMark::Kind::pen)
        mark.points.append(point);
    m_current = mark;
    update(widgetArea(mark));
}

void MarkupCanvas::move(QPointF widgetPoint)
{
    if (!m_current)
        return;
    // Kept on the photo: a mark dragged past its edge ends at the edge.
    const QPointF point(std::clamp(toPhoto(widgetPoint).x(), 0.0, qreal(m_photo.width())),
                        std::clamp(toPhoto(widgetPoint).y(), 0.0, qreal(m_photo.height())));
    PhotoMark &mark = *m_current;
    if (mark.kind == PhotoMark::Kind::pen) {
        // Steps under 0.75 widget pixels are dropped to keep strokes short. At scale 0.2, 3 photo
        // pixels make 0.6 and are dropped, while 4 make 0.8 and are kept.
        if (QLineF(mark.points.last(), point).length() * m_scale < 0.75)
            return;
        mark.points.append(point);
        // A new point changes the last two curve pieces of the stroke only.
        PhotoMark tail = mark;
        tail.points = mark.points.mid(std::max<qsizetype>(0, mark.points.size() - 3));
        update(widgetArea(tail));
        return;
    }
    // Taken before the point changes, so that the old shape is erased along with drawing the new
    // one.
    const QRect before = widgetArea(mark);
    mark.points.last() = point;
    update(before.united(widgetArea(mark)));
}

void MarkupCanvas::release()
{
    if (!m_current)
        return;
    // Empties m_current first, so the mark is no longer in progress when marksChanged is emitted.
    PhotoMark mark = *std::exchange(m_current, std::nullopt);
    // A click with a shape tool draws nothing.
    if (mark.kind != PhotoMark::Kind::pen
        && QLineF(mark.points.first(), mark.points.last()).length() * m_scale < 3) {
        // Erases the preview of the dropped shape. A pen stroke is kept even when it is a single
        // point.
        update(widgetArea(mark));
        return;
    }
    addMark(mark);
}

void MarkupCanvas::addMark(const PhotoMark &mark)
{
    m_marks.append(mark);
    // A new mark ends the chance to redo what was undone before it.
    m_undone.clear();
    update(widgetArea(mark));
    Q_EMIT marksChanged();
}

void MarkupCanvas::addLabel(QPointF photoPoint, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    PhotoMark mark;
    mark.kind = PhotoMark::Kind::label;
    mark.colour = m_colour;
    mark.width = m_thick ? thickMarkWidth(m_photo.size()) : thinMarkWidth(m_photo.size());
    mark.points = {photoPoint};
    // Line breaks and runs of spaces become single spaces.
    mark.text = text.simplified();
    // Kept on the photo: a label begun near the right or bottom edge moves in until it fits.
    const QRectF area = markBounds(mark);
    const qreal left = std::max(0.0, area.right() - m_photo.width());
    const qreal up = std::max(0.0, area.bottom() - m_photo.height());
    // On a photo 1000 wide, a label at x 900 reaching to 1050 moves left by 50 to 850. The shift
    // is at most the point's own distance from the edge, so a label too wide to fit starts at 0
    // and not outside.
    mark.points.first() -= QPointF(std::min(left, photoPoint.x()), std::min(up, photoPoint.y()));
    addMark(mark);
}

void MarkupCanvas::undo()
{
    if (m_marks.isEmpty())
        return;
    m_undone.append(m_marks.takeLast());
    update(widgetArea(m_undone.last()));
    Q_EMIT marksChanged();
}

void MarkupCanvas::redo()
{
    if (m_undone.isEmpty())
        return;
    // Does not go through addMark(), which would clear the marks still waiting to be redone.
    m_marks.append(m_undone.takeLast());
    update(widgetArea(m_marks.last()));
    Q_EMIT marksChanged();
}

void MarkupCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        press(event->position());
}

void MarkupCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // A move event carries no button of its own, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton)
        move(event->position());
}

void MarkupCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        release();
}

// A pen hovering above the surface also sends moves; the button test lets through only those made
// while it is down.
void MarkupCanvas::tabletEvent(QTabletEvent *event)
{
    event->accept(); // no mouse events made from the pen's
    if (event->type() == QEvent::TabletPress)
        press(event->position());
    else if (event->type() == QEvent::TabletMove && (event->buttons() & Qt::LeftButton))
        move(event->position());
    else if (event->type() == QEvent::TabletRelease)
        release();
}

bool MarkupCanvas::event(QEvent *event)
{
    if (event->type() != QEvent::TouchBegin && event->type() != QEvent::TouchUpdate
        && event->type() != QEvent::TouchEnd)
        return QWidget::event(event);
    auto *touch = static_cast<QTouchEvent *>(event);
    // One finger draws; a second one is ignored.
    if (!touch->points().isEmpty()) {
        const QPointF point = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin)
            press(point);
        else if (event->type() == QEvent::TouchUpdate)
            move(point);
        else
            release();
    }
    // Accepting the touch brings its later updates to this widget and keeps Qt from turning it
    // into mouse events, which would draw the stroke again.
    event->accept();
    return true;
}
