#pragma once

#include <QList>
#include <QString>

#include <functional>

class QPoint;
class QRect;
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

// Opens a popup menu of the entries below the anchor (a menu button), inside the window. The menu belongs to the
// owner (a page) and deletes itself when closed; an entry's action runs in the owner's context.
void popupMenu(QWidget *owner, QWidget *anchor, const QList<MenuEntry> &entries);
// The same with its top left corner at a point of the screen (below a button a list paints).
void popupMenu(QWidget *owner, const QPoint &at, const QList<MenuEntry> &entries);

// Where a popup of the size of popup goes so that it stays inside bounds (the window, in
// screen coordinates): below the anchor when it fits there, else above it when it fits there,
// else on the side with more room, cut to that room (its list scrolls). Left-aligned with the
// anchor, moved left as far as needed to end inside the bounds.
QRect placePopup(const QRect &popup, const QRect &anchor, const QRect &bounds);
// The window's area on the screen, the bounds its popups keep to.
QRect windowBounds(const QWidget *widget);
