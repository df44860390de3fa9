#pragma once

#include <QObject>

class QWidget;

// For start-up measurements: once the window has been painted for the first time, writes
// "first-paint-ns <monotonic clock in nanoseconds>" to standard output and quits the event
// loop, as closing the window would. Made by main when HULLMARK_QUIT_AFTER_FIRST_PAINT is set.
class FirstPaintQuit : public QObject
{
    Q_OBJECT
public:
    static inline const char *const environmentVariable = "HULLMARK_QUIT_AFTER_FIRST_PAINT";

    // Watches the window's widgets; a child of the window.
    explicit FirstPaintQuit(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_window;
    bool m_painted = false;
};
