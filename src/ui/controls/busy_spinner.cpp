/*
 * Paints a three-quarter circle that a timer turns, with the timer running only between the show
 * and hide events.
 */
#include "ui/controls/busy_spinner.h"

#include "ui/kit/theme.h"

#include <QPainter>

BusySpinner::BusySpinner(int side, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    m_timer.setInterval(40);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 40 ms makes a full turn in 12 ticks, about half a second.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette::brandNavy, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // drawArc() counts in sixteenths of a degree, counter-clockwise, so the negated angle turns
    // the arc clockwise.
    painter.drawArc(arc, -m_angle * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void BusySpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
