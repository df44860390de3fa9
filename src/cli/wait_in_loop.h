#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>

// Runs the event loop until the future is finished and yields its result, rethrowing its
// failure: the command line's steps are coroutines that resume in that loop.
template<typename T> T waitInLoop(QFuture<T> future)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    future.waitForFinished(); // rethrows
    if constexpr (!std::is_void_v<T>)
        return future.takeResult();
}
