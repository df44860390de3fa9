#pragma once

// Lets a function that returns QFuture<T> be written as a coroutine: it co_awaits other
// futures and reads like the sequence of steps it performs. Every resumption happens in
// the event loop of the thread of a context object, never on the thread that completed the
// awaited future:
// - in a member function of a QObject class the context is the object itself, so a step
//   after an await runs on the object's (the user-interface) thread;
// - in any other function it is the application object.
// If the context object is destroyed while a future is awaited, the coroutine is not
// resumed but destroyed (its locals are destroyed and its future is cancelled), so no step
// ever runs on a destroyed object.
//
// The returned future completes when the body ends: with the co_returned value, or with the
// exception that left the body (co_await rethrows the exception of the awaited future).
// The value parameters of a coroutine live in its frame; reference parameters must not be
// used after the first co_await unless the caller guarantees their lifetime.
// g++ 12 destroys a lambda twice when it is created inside a co_await operand (its captures
// are released twice): make such futures in a plain function and await its result.

#include "store/store_error.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <coroutine>
#include <exception>
#include <type_traits>
#include <utility>

namespace futurecoroutine {

// Watches the awaited future as a child of the context and resumes the coroutine in the
// context's event loop; destroyed with the context before that, it destroys the coroutine.
template<typename T> class ResumeWatcher : public QFutureWatcher<T>
{
public:
    ResumeWatcher(std::coroutine_handle<> handle, QObject *context)
        : QFutureWatcher<T>(context)
        , m_handle(handle)
    {
        QObject::connect(this, &QFutureWatcherBase::finished, this, [this] {
            m_resumed = true;
            this->deleteLater();
            m_handle.resume();
        });
    }
    ~ResumeWatcher() override
    {
        if (!m_resumed)
            m_handle.destroy();
    }

private:
    std::coroutine_handle<> m_handle;
    bool m_resumed = false;
};

template<typename T> class Awaiter
{
public:
    Awaiter(QFuture<T> future, QObject *context)
        : m_future(std::move(future))
        , m_context(context)
    { }

    bool await_ready() const { return false; } // always resume from the event loop

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *watcher = new ResumeWatcher<T>(handle, m_context);
        watcher->setFuture(m_future);
    }

    T await_resume()
    {
        m_future.waitForFinished(); // finished already: rethrows its exception, if any
        if (m_future.isCanceled() && m_future.resultCount() == 0)
            throw StoreError(QStringLiteral("The operation was cancelled."));
        // The result is moved out, not copied: a shared copy would make the first change
        // of a large result (a list of records) copy all of it. An awaited future is not
        // read elsewhere afterwards.
        if constexpr (!std::is_void_v<T>)
            return m_future.takeResult();
    }

private:
    QFuture<T> m_future;
    QObject *m_context;
};

template<typename T> class PromiseBase
{
public:
    PromiseBase()
        : m_context(QCoreApplication::instance())
    {
        m_promise.start();
    }

    // A member function of a QObject class: resume on the object's thread.
    template<typename Self, typename... Args>
    requires std::is_base_of_v<QObject, std::remove_cvref_t<Self>>
    explicit PromiseBase(Self &self, Args &&...)
        : m_context(&self)
    {
        m_promise.start();
    }

    QFuture<T> get_return_object() { return m_promise.future(); }
    std::suspend_never initial_suspend() noexcept { return {}; }

    // Completes the future after the body's locals are gone; continuations that the caller
    // attached may run from here.
    auto final_suspend() noexcept
    {
        struct Finish
        {
            QPromise<T> &promise;
            bool await_ready() noexcept
            {
                promise.finish();
                return true;
            }
            void await_suspend(std::coroutine_handle<>) noexcept { }
            void await_resume() noexcept { }
        };
        return Finish {m_promise};
    }

    void unhandled_exception() { m_promise.setException(std::current_exception()); }

    template<typename U> Awaiter<U> await_transform(QFuture<U> future)
    {
        return Awaiter<U>(std::move(future), m_context);
    }

protected:
    QPromise<T> m_promise;
    QPointer<QObject> m_context;
};

template<typename T> class Promise : public PromiseBase<T>
{
public:
    using PromiseBase<T>::PromiseBase;
    template<typename U> void return_value(U &&value) { this->m_promise.addResult(std::forward<U>(value)); }
};

template<> class Promise<void> : public PromiseBase<void>
{
public:
    using PromiseBase<void>::PromiseBase;
    void return_void() { }
};

} // namespace futurecoroutine

template<typename T, typename... Args> struct std::coroutine_traits<QFuture<T>, Args...>
{
    using promise_type = futurecoroutine::Promise<T>;
};
