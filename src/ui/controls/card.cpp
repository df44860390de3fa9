/*
 * Turns mouse and key input on a framed panel into one clicked() signal and keeps a "hovered"
 * property for the theme. A mouse click needs a left press and a left release that both reach the
 * card; while it is not clickable, these events go on to QFrame.
 */
#include "ui/controls/card.h"

#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

Card::Card(QWidget *parent)
    : QFrame(parent)
    , m_content(new QVBoxLayout(this))
{
    setRole(this, role::card);
    m_content->setContentsMargins(14, 14, 14, 14);
    m_content->setSpacing(6);
}

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // What a click opens, the keyboard opens too: a Tab stop that Enter or Space clicks.
    if (clickable)
        setFocusPolicy(Qt::StrongFocus);
}

void Card::keyPressEvent(QKeyEvent *event)
{
    const bool opens
        = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (m_clickable && opens && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

QWidget *Card::inList(Card *card, int vertical)
{
    // The wrapper has no parent yet, so the caller must place it; it becomes the card's parent and
    // deletes the card with itself.
    auto *wrapper = new QWidget;
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(12, vertical, 12, vertical);
    layout->addWidget(card);
    return wrapper;
}

void Card::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        m_pressed = true;
        // Accepting the press keeps it from the widgets behind and makes the card receive the
        // matching release.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared on every release, so a press counts for one click at most. Letting go
    // outside the card's rectangle cancels the click.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (m_clickable && wasPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void Card::enterEvent(QEnterEvent *event)
{
    setHovered(m_clickable);
    QFrame::enterEvent(event);
}

void Card::leaveEvent(QEvent *event)
{
    setHovered(false);
    QFrame::leaveEvent(event);
}

void Card::setHovered(bool hovered)
{
    // Before the first hover the property is unset and reads as false, so leaving a card that was
    // never shaded costs no restyling.
    if (property("hovered").toBool() == hovered)
        return;
    // The theme shades a hovered card; only the card itself is polished again.
    setProperty("hovered", hovered);
    // A style sheet does not look at a changed property by itself; unpolish and polish make it
    // match its rules again.
    style()->unpolish(this);
    style()->polish(this);
    update();
}
