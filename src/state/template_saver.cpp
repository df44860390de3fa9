#include "state/template_saver.h"

#include "state/app_state.h"
#include "state/error_text.h"
#include "state/future_coroutine.h"

#include <utility>

TemplateSaver::TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl)
    : m_appState(appState)
    , m_template(std::move(tmpl))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5% early
    m_timer.setInterval(delay);
    connect(&m_timer, &QTimer::timeout, this, &TemplateSaver::saveNow);
}

void TemplateSaver::scheduleSave()
{
    if (m_closed)
        return;
    m_timer.start();
}

void TemplateSaver::saveNow()
{
    if (m_closed)
        return;
    m_timer.stop();
    m_requested = true;
    m_unsaved = true;
    if (!m_saving)
        (void)run();
}

QFuture<void> TemplateSaver::flush()
{
    if (m_closed)
        return QtFuture::makeReadyFuture();
    if (m_timer.isActive() || (m_unsaved && !m_saving))
        saveNow();
    return whenIdle();
}

QFuture<void> TemplateSaver::close()
{
    m_closed = true;
    m_timer.stop();
    m_requested = false;
    m_unsaved = false;
    return whenIdle();
}

QFuture<void> TemplateSaver::whenIdle()
{
    if (!m_saving)
        return QtFuture::makeReadyFuture();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    m_idleWaiters.push_back(std::move(waiter));
    return future;
}

QFuture<void> TemplateSaver::run()
{
    m_saving = true;
    std::exception_ptr error;
    while (m_requested) {
        m_requested = false;
        m_unsaved = false;
        error = nullptr;
        try {
            // The template is serialised when the write is asked for, before the first await:
            // changes made while it runs ask for the next round.
            co_await m_appState.saveTemplate(m_template);
        } catch (...) {
            error = std::current_exception();
            m_unsaved = true;
        }
        if (error)
            Q_EMIT failed(errorText(error));
        else
            Q_EMIT saved();
    }
    m_saving = false;
    for (QPromise<void> &waiter : std::exchange(m_idleWaiters, {})) {
        if (error)
            waiter.setException(error);
        waiter.finish();
    }
}
