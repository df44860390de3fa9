/*
 * Builds a button around a horizontal layout that its owner fills, and paints its state behind the
 * contents. An idle or disabled row paints nothing.
 */
#include "ui/controls/row_button.h"

#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QPainter>

RowButton::RowButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_row(new QHBoxLayout(this))
{
    setText(text);
    // Has to follow setText, which sets a shortcut from an "&" in the text.
    setShortcut(QKeySequence()); // texts such as template names are user data: "&" is no marker
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints the row when the pointer enters or leaves; paintEvent reads underMouse().
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_row->setContentsMargins(8, 8, 8, 8);
    m_row->setSpacing(14);
}

void RowButton::paintEvent(QPaintEvent *)
{
    if (!isEnabled())
        return;
    QColor shade;
    if (isDown())
        shade = QColor(27, 58, 107, 26);
    else if (underMouse() || hasFocus())
        shade = QColor(27, 58, 107, 12);
    else
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    if (hasFocus()) {
        painter.setPen(QPen(palette::accentBlue, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 pixel, so that the 2-pixel pen stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}
