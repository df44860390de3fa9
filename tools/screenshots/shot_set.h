#pragma once

#include "ui/kit/desktop_platform.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class AppState;
class HullmarkApp;
class QWidget;

namespace screenshots {

// Runs the event loop for the time given.
void spin(int ms);

// One page as the screenshot tool shows it: its name, and what opens it on a new window.
struct Shot
{
    QString name;
    std::function<void(HullmarkApp &)> setUp;
};

// Every page the program has, over a prepared store: inspections of the largest form (two in
// progress, one completed, jobs on) and two photos with one missing. The screenshot tool
// renders them; the accessibility test walks them.
class ShotSet
{
public:
    // Prepares the store of the loaded state.
    explicit ShotSet(AppState &state);

    const QList<Shot> &shots() const { return m_shots; }
    Platform &platform() { return m_platform; }
    // Each round starts without an admin PIN.
    void resetPin();

    // The window, with the dialog shown over it (if any) on a dimmed backdrop.
    static QImage render(QWidget *window);

private:
    AppState &m_state;
    QStringList m_photoIds;
    DesktopPlatform m_platform;
    QList<Shot> m_shots;
};

} // namespace screenshots
