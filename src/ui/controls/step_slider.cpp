/*
 * Sets up and styles a slider and turns its signals into valueCommitted. While the handle is held,
 * value changes are not passed on; the press notes the starting value and the release compares
 * with it.
 */
#include "ui/controls/step_slider.h"

#include "ui/kit/theme.h"

#include <QWheelEvent>

StepSlider::StepSlider(int minimum, int maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    setTracking(true);
    // Focus comes by Tab or click but not by the wheel, which the check in wheelEvent relies on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(32);
    // The handle is 18 pixels wide in both states: when focused, 12 plus a border of 3 on each
    // side.
    setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %2; width: 18px; margin: -7px 0;"
                       " border-radius: 9px; }"
                       "QSlider::handle:horizontal:focus { background: %3; border: 3px solid %4;"
                       " width: 12px; }")
            .arg(palette::progressTrack.name(), palette::brandNavy.name(), palette::brandNavy.name(),
                 QStringLiteral("#B8C8E0")));

    connect(this, &QSlider::valueChanged, this, [this](int value) {
        if (!isSliderDown())
            Q_EMIT valueCommitted(value);
    });
    connect(this, &QSlider::sliderPressed, this, [this] { m_dragStart = value(); });
    // A drag from 2 through 3 to 5 commits 5 once; one brought back to 2 commits nothing.
    connect(this, &QSlider::sliderReleased, this, [this] {
        if (value() != m_dragStart)
            Q_EMIT valueCommitted(value());
    });
}

void StepSlider::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore(); // on to the scrolling page
        return;
    }
    QSlider::wheelEvent(event);
}
