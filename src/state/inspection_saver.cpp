#include "state/inspection_saver.h"

#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"
#include "store/repository.h"

#include <utility>

InspectionSaver::InspectionSaver(AppState &appState, Repository &repository,
                                 std::shared_ptr<Inspection> inspection)
    : m_appState(appState)
    , m_repository(repository)
    , m_inspection(std::move(inspection))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &InspectionSaver::requestSave);
}

void InspectionSaver::requestSave()
{
    if (m_closed)
        return;
    m_timer.stop();
    m_requested = true;
    m_unsaved = true;
    startIfIdle();
}

void InspectionSaver::requestDelayedSave()
{
    if (!m_closed)
        m_timer.start();
}

void InspectionSaver::cancelDelayedSave()
{
    m_timer.stop();
}

QFuture<void> InspectionSaver::save()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    m_waiters.push_back(std::move(waiter));
    m_timer.stop();
    m_requested = true;
    m_unsaved = true;
    startIfIdle();
    return future;
}

QFuture<void> InspectionSaver::flush()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    if (m_timer.isActive() || (m_unsaved && !m_saving))
        (void)save(); // awaited through the flush: its failure reaches the flush's future
    return whenIdle();
}

QFuture<void> InspectionSaver::close()
{
    m_closed = true;
    m_timer.stop();
    m_requested = false;
    m_unsaved = false;
    for (QPromise<void> &waiter : std::exchange(m_waiters, {}))
        waiter.finish();
    return whenIdle();
}

QFuture<void> InspectionSaver::whenIdle()
{
    if (!m_saving)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    m_idleWaiters.push_back(std::move(waiter));
    return future;
}

void InspectionSaver::startIfIdle()
{
    if (!m_saving && m_requested)
        (void)run();
}

QFuture<void> InspectionSaver::run()
{
    m_saving = true;
    std::exception_ptr error;
    while (m_requested) {
        m_requested = false;
        m_unsaved = false;
        std::vector<QPromise<void>> waiters = std::exchange(m_waiters, {});
        error = nullptr;
        try {
            // Serialises the inspection as it is now; changes made while the write runs
            // ask for the next round.
            co_await m_repository.saveInspection(*m_inspection);
        } catch (...) {
            error = std::current_exception();
            m_unsaved = true;
        }
        if (!error) {
            m_appState.inspectionChanged();
            Q_EMIT saved();
        } else if (waiters.empty())
            Q_EMIT failed(errorText(error));
        for (QPromise<void> &waiter : waiters) {
            if (error)
                waiter.setException(error);
            waiter.finish();
        }
    }
    m_saving = false;
    finishIdleWaiters(error);
}

void InspectionSaver::finishIdleWaiters(const std::exception_ptr &error)
{
    for (QPromise<void> &waiter : std::exchange(m_idleWaiters, {})) {
        if (error)
            waiter.setException(error);
        waiter.finish();
    }
}
