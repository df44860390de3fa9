#include "ui/controls/picker_box.h"

#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

PickerBox::PickerBox(const QString &text, const QString &hint, Icon emptyIcon, QWidget *parent)
    : QFrame(parent)
    , m_hint(hint)
    , m_text(new QLabel(this))
    , m_icon(new QLabel(this))
    , m_clear(new QToolButton(this))
{
    // The look is the theme's rules for the object name "pickerBox".
    setObjectName(QStringLiteral("pickerBox"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(hint);
    setAccessibleName(hint); // its owner may name it by its label instead

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 10, 10);
    row->setSpacing(8);
    m_text->setFont(appFont(15));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setMinimumWidth(0);
    row->addWidget(m_text, 1);

    m_icon->setPixmap(iconPixmap(emptyIcon, 18, palette::mutedGrey, devicePixelRatioF()));
    m_icon->setFixedSize(24, 24);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon);

    m_clear->setIcon(makeIcon(Icon::clear, palette::mutedGrey));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setFixedSize(24, 24);
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::TabFocus);
    connect(m_clear, &QToolButton::clicked, this, [this] { clear(); });
    row->addWidget(m_clear);

    m_value = QStringLiteral("-"); // differs from any text, so that the first call shows it
    setText(text);
}

void PickerBox::setText(const QString &text)
{
    if (text == m_value)
        return;
    m_value = text;
    const bool empty = text.isEmpty();
    m_text->setText(empty ? m_hint : text);
    setStyleFlag(m_text, "empty", empty);
    m_icon->setVisible(empty);
    // The focus leaves the clear button before it hides, to the box itself.
    if (empty && m_clear->hasFocus())
        setFocus();
    m_clear->setVisible(!empty);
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
