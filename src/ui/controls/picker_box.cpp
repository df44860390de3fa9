#include "ui/controls/picker_box.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

PickerBox::PickerBox(const QString &text, const QString &hint, Icon emptyIcon, QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(text.isEmpty() ? hint : text, this))
{
    setObjectName(QStringLiteral("pickerBox"));
    setStyleSheet(
        QStringLiteral("QFrame#pickerBox { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "QFrame#pickerBox:focus { border: 1.5px solid %3; }"
                       "QFrame#pickerBox QLabel { background: transparent; border: none; }"
                       "QFrame#pickerBox QToolButton { background: transparent; border: none;"
                       " border-radius: 12px; padding: 0; }"
                       "QFrame#pickerBox QToolButton:hover { background: rgba(27, 58, 107, 20); }")
            .arg(palette::inputFill.name(), palette::inputBorder.name(), palette::accentBlue.name()));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(hint);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(8);
    m_text->setFont(appFont(15));
    m_text->setStyleSheet(
        QStringLiteral("color: %1;").arg((text.isEmpty() ? palette::mutedGrey : palette::bodyText).name()));
    m_text->setMinimumWidth(0);
    row->addWidget(m_text, 1);

    if (text.isEmpty()) {
        auto *icon = new QLabel(this);
        icon->setPixmap(iconPixmap(emptyIcon, 18, palette::mutedGrey, devicePixelRatioF()));
        icon->setFixedSize(24, 24);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
    } else {
        m_clear = new QToolButton(this);
        m_clear->setIcon(makeIcon(Icon::clear, palette::mutedGrey));
        m_clear->setIconSize(QSize(18, 18));
        m_clear->setFixedSize(24, 24);
        m_clear->setToolTip(QStringLiteral("Clear"));
        m_clear->setAccessibleName(QStringLiteral("Clear"));
        m_clear->setCursor(Qt::PointingHandCursor);
        m_clear->setFocusPolicy(Qt::TabFocus);
        connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });
        row->addWidget(m_clear);
    }
}

QString PickerBox::text() const
{
    return m_clear != nullptr ? m_text->text() : QString();
}

void PickerBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void PickerBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        pick();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void PickerBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        pick();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
