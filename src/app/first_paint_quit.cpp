#include "app/first_paint_quit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <chrono>
#include <cstdio>

FirstPaintQuit::FirstPaintQuit(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    // Paint events go to the window's widgets, not to the window alone.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintQuit::eventFilter(QObject *watched, QEvent *event)
{
    if (m_painted || event->type() != QEvent::Paint || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != &m_window)
        return false;
    m_painted = true;
    // The paint event is one of the frame being drawn: the frame is complete, and on the
    // screen, once the event loop comes back.
    QMetaObject::invokeMethod(
        this,
        [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf(
                "first-paint-ns %lld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    return false;
}
