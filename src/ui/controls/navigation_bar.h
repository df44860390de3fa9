#pragma once

#include "ui/kit/icons.h"

#include <QList>
#include <QWidget>

class QAbstractButton;
class QBoxLayout;

// One destination of a navigation bar: its icon, its label and a count shown as a badge when
// above 0.
struct NavDestination
{
    Icon icon;
    QString label;
    int badge = 0;

    friend bool operator==(const NavDestination &, const NavDestination &) = default;
};

// The switch between the pages of a frame: a side rail (a column of destinations with their
// labels) on wide windows or a bottom bar (a row, 64 high) on narrow ones. Destinations are
// buttons for the keyboard and screen readers; the selected one is navy on a light navy
// indicator.
class NavigationBar : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { rail, bottom };

    explicit NavigationBar(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // Updates the destinations in place; the selected index is kept inside the new count.
    void setDestinations(const QList<NavDestination> &destinations);
    const QList<NavDestination> &destinations() const { return m_destinations; }
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QAbstractButton *button(int index) const;

Q_SIGNALS:
    // The user chose a destination.
    void selected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    QBoxLayout *m_layout;
    QList<NavDestination> m_destinations;
    QList<QAbstractButton *> m_buttons;
    int m_current = 0;
};
