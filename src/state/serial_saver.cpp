#include "state/serial_saver.h"

#include "state/error_text.h"
#include "state/future_coroutine.h"

#include <exception>
#include <utility>

namespace {

void finishAll(std::vector<QPromise<void>> waiters, const std::exception_ptr &error)
{
    for (QPromise<void> &waiter : waiters) {
        if (error)
            waiter.setException(error);
        waiter.finish();
    }
}

} // namespace

SerialSaver::SerialSaver(Write write, QObject *parent)
    : QObject(parent)
    , m_write(std::move(write))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &SerialSaver::request);
}

void SerialSaver::request()
{
    if (m_closed)
        return;
    m_timer.stop();
    m_requested = true;
    if (!m_saving)
        (void)run();
}

void SerialSaver::requestAfterPause()
{
    if (!m_closed)
        m_timer.start();
}

QFuture<void> SerialSaver::save()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    m_waiters.push_back(std::move(waiter));
    request();
    return future;
}

QFuture<void> SerialSaver::flush()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    // A running write is followed by one more when a request came in during it.
    if (m_timer.isActive() || (m_failed && !m_saving))
        request();
    return whenIdle();
}

QFuture<void> SerialSaver::close()
{
    m_closed = true;
    m_timer.stop();
    m_requested = false;
    m_failed = false;
    finishAll(std::exchange(m_waiters, {}), nullptr);
    return whenIdle();
}

QFuture<void> SerialSaver::whenIdle()
{
    if (!m_saving)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    m_idleWaiters.push_back(std::move(waiter));
    return future;
}

QFuture<void> SerialSaver::run()
{
    m_saving = true;
    std::exception_ptr error;
    while (m_requested) {
        m_requested = false;
        m_failed = false;
        std::vector<QPromise<void>> waiters = std::exchange(m_waiters, {});
        error = nullptr;
        try {
            // Takes the record as it is now; changes made while the write runs ask for the next.
            co_await m_write();
        } catch (...) {
            error = std::current_exception();
            m_failed = true;
        }
        if (!error)
            Q_EMIT saved();
        else if (waiters.empty())
            Q_EMIT failed(errorText(error));
        finishAll(std::move(waiters), error);
    }
    m_saving = false;
    finishAll(std::exchange(m_idleWaiters, {}), error);
}
