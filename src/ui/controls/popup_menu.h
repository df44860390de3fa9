#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPoint;
class QWidget;

// One entry of a popup menu: its text, the value that names its action (tests choose by
// it), the action, and whether it can be chosen.
struct MenuEntry
{
    QString text;
    QString value;
    std::function<void()> action;
    bool enabled = true;
};

// Opens a popup menu of the entries below the anchor (a menu button). The menu belongs to the
// owner (a page) and deletes itself when closed; an entry's action runs in the owner's context.
void popupMenu(QWidget *owner, QWidget *anchor, const QList<MenuEntry> &entries);
// The same with its top left corner at a point of the screen (below a button a list paints).
void popupMenu(QWidget *owner, const QPoint &at, const QList<MenuEntry> &entries);
