/*
 * Paints the round mark of a topic's status and gives the status its readable name. The static
 * paintMark does the drawing, so the widget's paintEvent and other painters, such as the topic
 * rows, show the same mark. The widget stores just the status; setStatus renews the accessible
 * texts along with it and asks for a repaint.
 */
#include "ui/controls/status_dot.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

QString StatusDot::statusName(TopicStatus status)
{
    switch (status) {
    case TopicStatus::answered:
        return QStringLiteral("Answered");
    case TopicStatus::issue:
        return QStringLiteral("Issue");
    case TopicStatus::notAnswered:
        return QStringLiteral("Not answered");
    case TopicStatus::skipped:
        return QStringLiteral("Skipped");
    }
    // Reached only by a value outside the four cases, which gets an empty name.
    return {};
}

StatusDot::StatusDot(TopicStatus status, int size, QWidget *parent)
    : QWidget(parent)
    , m_status(status)
{
    setFixedSize(size, size);
    setAccessibleName(statusName(status));
    setAccessibleDescription(statusName(status));
}

void StatusDot::setStatus(TopicStatus status)
{
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(statusName(status));
    setAccessibleDescription(statusName(status));
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintMark(painter, m_status, std::min(width(), height()));
}

void StatusDot::paintMark(QPainter &painter, TopicStatus status, int size)
{
    // Drawn on a 24-unit grid like the icon set: a circle of radius 10 around the middle.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on lengths are in grid units: at size 18 the scale is 0.75, so the outer radius of
    // 10 comes out as 7.5 pixels.
    painter.scale(size / 24.0, size / 24.0);
    const QPointF centre(12, 12);
    // The pen straddles its ellipse, so half its width comes off the radius. A stroke of 3.2 runs
    // at radius 8.4 and its outer edge still lies at 10, level with the filled circle.
    const auto ring = [&painter, centre](const QColor &colour, qreal stroke) {
        painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(centre, 10 - stroke / 2, 10 - stroke / 2);
    };
    switch (status) {
    case TopicStatus::answered: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::answeredGreen);
        painter.drawEllipse(centre, 10, 10);
        QPainterPath check;
        check.moveTo(7.4, 12.3);
        check.lineTo(10.6, 15.4);
        check.lineTo(16.6, 9.0);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
        break;
    }
    case TopicStatus::issue:
        ring(palette::issueOrange, 3.2);
        break;
    case TopicStatus::notAnswered:
        ring(palette::mutedGrey, 2);
        break;
    case TopicStatus::skipped:
        ring(palette::mutedGrey, 2);
        painter.setPen(QPen(palette::mutedGrey, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    }
    painter.restore();
}
