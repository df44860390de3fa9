/*
 * Draws the switch and turns clicks into requests. nextCheckState does nothing, so a click leaves
 * the checked state alone and toggleRequested carries the wish to the owner; the picture follows
 * once setChecked is called.
 */
#include "ui/controls/toggle_switch.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int trackWidth = 40;
constexpr int trackHeight = 22;
constexpr int knobMargin = 3;

} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The click has not changed the state, so isChecked() is still the old value and its opposite
    // is what is asked for.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(!isChecked()); });
}

QSize ToggleSwitch::sizeHint() const
{
    // Leaves 4 pixels on each side for the focus ring, which reaches 2.5 plus half its 1.5 pen,
    // 3.25 in all, beyond the track.
    return {trackWidth + 8, trackHeight + 8};
}

void ToggleSwitch::nextCheckState()
{
    // The owner decides: the value changes only through setChecked.
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track((width() - trackWidth) / 2.0, (height() - trackHeight) / 2.0, trackWidth, trackHeight);

    QColor trackColour = isChecked() ? palette::brandNavy : palette::outlinedBorder;
    if (!isEnabled())
        trackColour = isChecked() ? palette::mutedGrey : palette::progressTrack;
    if (hasFocus()) {
        painter.setPen(QPen(palette::accentBlue, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2.5, -2.5, 2.5, 2.5), (trackHeight + 5) / 2.0,
                                (trackHeight + 5) / 2.0);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColour);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);

    // The knob is 22 - 6 = 16 wide; its left edge lies 3 from the track's left when off and 40 - 3
    // - 16 = 21 when on.
    const qreal knob = trackHeight - 2 * knobMargin;
    const qreal x = isChecked() ? track.right() - knobMargin - knob : track.left() + knobMargin;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + knobMargin, knob, knob));
}
