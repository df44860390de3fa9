#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>

// Runs f() on the pool and gives its result as a future. Unlike QtConcurrent::run, an
// exception thrown by f reaches the future as itself (a StoreError stays a StoreError), so
// callers catch it by type after waitForFinished() or in onFailed().
template<typename F> auto runInPool(QThreadPool &pool, F f) -> QFuture<std::invoke_result_t<F &>>
{
    using T = std::invoke_result_t<F &>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool.start([promise, f = std::move(f)]() mutable {
        try {
            if constexpr (std::is_void_v<T>)
                f();
            else
                promise->addResult(f());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
