#include "ui/kit/focus_order.h"

#include <QLayout>
#include <QList>
#include <QSet>
#include <QWidget>

namespace {

void collect(QWidget *widget, QList<QWidget *> &out, QSet<QWidget *> &seen);

void collectLayout(QLayout *layout, QList<QWidget *> &out, QSet<QWidget *> &seen)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *child = item->widget())
            collect(child, out, seen);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, out, seen);
    }
}

void collect(QWidget *widget, QList<QWidget *> &out, QSet<QWidget *> &seen)
{
    if (seen.contains(widget))
        return;
    seen.insert(widget);
    // Only a widget that takes no focus at all is left out: setTabOrder ignores it, and a
    // choice chip that is no Tab stop now may become one.
    if (widget->focusPolicy() != Qt::NoFocus && widget->focusProxy() == nullptr)
        out.append(widget);
    if (QLayout *layout = widget->layout())
        collectLayout(layout, out, seen);
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child != nullptr && !child->isWindow())
            collect(child, out, seen);
    }
}

} // namespace

void orderFocusByLayout(QWidget *root)
{
    QList<QWidget *> chain;
    QSet<QWidget *> seen;
    collect(root, chain, seen);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}
