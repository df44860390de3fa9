/*
 * Runs a record's writes strictly one after another. Requests and timers meet in ask(), which sets
 * m_requested, and run() is the one place that calls m_write, looping until no request is left.
 * Callers of save() wait in m_waiters for the next write, those of flush() and close() in
 * m_idleWaiters for the loop to end. Nothing is locked, so calls belong on the object's own
 * thread.
 */
#include "state/serial_saver.h"

#include "state/error_text.h"
#include "state/future_coroutine.h"

#include <algorithm>
#include <exception>
#include <iterator>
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
    for (QTimer *timer : {&m_timer, &m_deadline, &m_retry}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    }
    m_timer.setInterval(delay);
    m_deadline.setInterval(maxDelay);
    connect(&m_timer, &QTimer::timeout, this, &SerialSaver::request);
    connect(&m_deadline, &QTimer::timeout, this, &SerialSaver::request);
    connect(&m_retry, &QTimer::timeout, this, &SerialSaver::retryIfFailed);
}

void SerialSaver::request()
{
    ask(false);
}

void SerialSaver::ask(bool quiet)
{
    if (m_closed)
        return;
    m_timer.stop();
    m_deadline.stop();
    m_retry.stop();
    m_quiet = quiet;
    m_requested = true;
    // During a run the flag is enough: the loop sees it when the current write ends.
    if (!m_saving)
        (void)run();
}

void SerialSaver::requestAfterPause()
{
    if (m_closed)
        return;
    m_timer.start();
    // Never restarted while it runs: with a key typed every 300 ms the 400 ms pause never ends,
    // but this timer still fires 2000 ms after the first.
    if (!m_deadline.isActive())
        m_deadline.start();
}

QFuture<void> SerialSaver::save()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    // Queued before the request, since run() collects the waiters as it starts a write.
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
    m_deadline.stop();
    m_retry.stop();
    m_requested = false;
    m_failed = false;
    finishAll(std::exchange(m_waiters, {}), nullptr);
    return whenIdle();
}

void SerialSaver::retryIfFailed()
{
    if (!m_closed && m_failed && !m_saving)
        ask(true);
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
        const bool quiet = std::exchange(m_quiet, false);
        // Taken before the write starts, so a save() made during it waits for the next one, which
        // will hold its change.
        std::vector<QPromise<void>> waiters = std::exchange(m_waiters, {});
        error = nullptr;
        ++m_writesStarted;
        try {
            // Takes the record as it is now; changes made while the write runs ask for the next.
            co_await m_write();
        } catch (...) {
            error = std::current_exception();
            m_failed = true;
        }
        if (!error) {
            m_retries = 0;
            Q_EMIT saved();
        } else if (waiters.empty() && !quiet) {
            Q_EMIT failed(errorText(error));
        }
        finishAll(std::move(waiters), error);
    }
    // Cleared before the idle waiters finish, so that a caller reacting to that finds the saver
    // ready for a new run.
    m_saving = false;
    if (m_failed && !m_closed) {
        constexpr int last = int(std::size(retryDelays)) - 1;
        // With m_retries at 0 the wait is 1 s, at 3 it is 10 s, and from 4 on the index stays at
        // the last entry, 30 s.
        m_retry.start(retryDelays[std::min(m_retries, last)]);
        ++m_retries;
    }
    // Carries the last write's error only: a failure followed by a good write in the same run
    // reports none.
    finishAll(std::exchange(m_idleWaiters, {}), error);
}
