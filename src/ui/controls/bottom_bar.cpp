/*
 * Lays out the bottom strip of a page as a column with the snack bar's room first and the styled
 * bar below it. pageBody() puts such a strip under a page's scrolling part.
 */
#include "ui/controls/bottom_bar.h"

#include "ui/kit/content_width.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"

#include <QPushButton>
#include <QVBoxLayout>

BottomBar::BottomBar(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Over the page, not over the bar: the room stays clear of the bar's line and white.
    column->addWidget(SnackBar::newRoom(this));
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("bottomBar"));
    // A bare QWidget needs this attribute to be sure of drawing the style sheet's background and
    // border. The object name in the selector keeps both off the widgets inside the bar.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#bottomBar { background: white; border-top: 1px solid %1; }")
                           .arg(palette::cardBorder.name()));
    auto *layout = new QVBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->addWidget(new ContentWidth(content));
    column->addWidget(bar);
}

QWidget *BottomBar::pageBody(QWidget *scrolling, QWidget *content)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives spare height to the scrolling part; the layout also makes body the parent of
    // both.
    layout->addWidget(scrolling, 1);
    layout->addWidget(new BottomBar(content));
    return body;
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
