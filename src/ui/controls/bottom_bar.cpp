#include "ui/controls/bottom_bar.h"

#include "ui/content_width.h"
#include "ui/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

BottomBar::BottomBar(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bottomBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#bottomBar { background: white; border-top: 1px solid %1; }")
                      .arg(palette::cardBorder.name()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->addWidget(new ContentWidth(content));
}

QPushButton *BottomBar::filledButton(const QString &text)
{
    auto *button = new QPushButton(text);
    setRole(button, role::filled);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    return button;
}
