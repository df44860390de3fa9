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

// Every widget under widget in reading order but those whose focus goes to another.
void collect(QWidget *widget, QList<QWidget *> &out, QSet<QWidget *> &seen)
{
    if (seen.contains(widget))
        return;
    seen.insert(widget);
    if (widget->focusProxy() == nullptr)
        out.append(widget);
    if (QLayout *layout = widget->layout())
        collectLayout(layout, out, seen);
    for (QObject *object : widget->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (child != nullptr && !child->isWindow())
            collect(child, out, seen);
    }
}

// Whether the widgets that take focus in the chain after stops' first are the others, in
// their order.
bool inOrder(const QList<QWidget *> &stops)
{
    QWidget *at = stops.first();
    for (qsizetype i = 1; i < stops.size(); ++i) {
        do {
            at = at->nextInFocusChain();
            if (at == stops.first())
                return false;
        } while (at->focusPolicy() == Qt::NoFocus);
        if (at != stops.at(i))
            return false;
    }
    return true;
}

} // namespace

void orderFocusByLayout(QWidget *root, TabOrderLink link)
{
    QList<QWidget *> widgets;
    QSet<QWidget *> seen;
    collect(root, widgets, seen);
    // Only a widget that takes no focus at all is no stop: setTabOrder ignores it, and a
    // choice chip that is no Tab stop now may become one.
    QList<QWidget *> stops;
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget->focusPolicy() != Qt::NoFocus)
            stops.append(widget);
    }
    if (stops.size() < 2 || inOrder(stops))
        return;

    // setTabOrder walks the chain back from the widget it links over those that take no
    // focus. Linking the stops alone leaves those behind where the stops were, and on a long
    // page they pile up into a walk over the whole page for every link. So they are linked
    // too, taking Tab focus for the pass only. The Tab order is the one of linking the stops
    // alone: the stops follow the first in layout order, the window's other stops keep their
    // places.
    QList<QWidget *> lent;
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget != root && widget->focusPolicy() == Qt::NoFocus) {
            widget->setFocusPolicy(Qt::TabFocus);
            lent.append(widget);
        }
    }
    QWidget *previous = stops.first();
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget == stops.first() || widget->focusPolicy() == Qt::NoFocus) // root without focus
            continue;
        if (previous->nextInFocusChain() != widget) // else the link would change nothing
            link(previous, widget);
        previous = widget;
    }
    for (QWidget *widget : std::as_const(lent))
        widget->setFocusPolicy(Qt::NoFocus);
}
