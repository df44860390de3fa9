#include "ui/controls/popup_menu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

void popupMenu(QWidget *owner, QWidget *anchor, const QList<MenuEntry> &entries)
{
    popupMenu(owner, anchor->mapToGlobal(QPoint(0, anchor->height())), entries);
}

void popupMenu(QWidget *owner, const QPoint &at, const QList<MenuEntry> &entries)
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
    menu->popup(at);
}
