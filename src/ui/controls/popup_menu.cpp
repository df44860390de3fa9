#include "ui/controls/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace {

void openMenu(QWidget *owner, const QRect &anchor, const QList<MenuEntry> &entries)
{
    auto *menu = new QMenu(owner);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuEntry &entry : entries) {
        // The text is data (a name may hold "&"): no shortcut marks.
        QString text = entry.text;
        QAction *action = menu->addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(entry.value);
        action->setEnabled(entry.enabled && entry.action);
        if (entry.action)
            QObject::connect(action, &QAction::triggered, owner, entry.action);
    }
    menu->popup(placePopup(QRect(QPoint(), menu->sizeHint()), anchor, windowBounds(owner)).topLeft());
}

} // namespace

void popupMenu(QWidget *owner, QWidget *anchor, const QList<MenuEntry> &entries)
{
    openMenu(owner, QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()), entries);
}

void popupMenu(QWidget *owner, const QPoint &at, const QList<MenuEntry> &entries)
{
    openMenu(owner, QRect(at, QSize(0, 0)), entries);
}

QRect placePopup(const QRect &popup, const QRect &anchor, const QRect &bounds)
{
    const int height = popup.height();
    const int below = bounds.bottom() - anchor.bottom(); // the room under the anchor
    const int above = anchor.top() - bounds.top();
    QRect place(anchor.left(), anchor.bottom() + 1, popup.width(), height);
    if (height > below) {
        if (height <= above || above > below)
            place = QRect(anchor.left(), anchor.top() - std::min(height, above), popup.width(),
                          std::min(height, above));
        else
            place.setHeight(below);
    }
    if (place.right() > bounds.right())
        place.moveRight(bounds.right());
    if (place.left() < bounds.left())
        place.moveLeft(bounds.left());
    return place;
}

QRect windowBounds(const QWidget *widget)
{
    const QWidget *window = widget->window();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}
