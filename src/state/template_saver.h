#pragma once

#include "core/template.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <vector>

class AppState;

// Stores one template for the editors that change it in place. Typing asks for a write after
// a pause (scheduleSave), a switch, a slider step or a new logo at once (saveNow); leaving an
// editor and quitting flush. One write runs at a time; a request made while it runs starts one
// more write when it ends, and each write takes the template's content as it is when it
// starts, so the store always ends with the latest change. A failed write is announced by
// failed() and keeps the change marked unwritten: the next request, or the flush at quit,
// writes it again.
//
// AppState keeps one saver per template for the whole run, so a write asked for by an editor
// that has since closed still ends (and is waited for at quit).
class TemplateSaver : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay {400};

    TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl);

    const std::shared_ptr<Template> &tmpl() const { return m_template; }

    // (Re)starts the pause after which the template is written.
    void scheduleSave();
    // Writes the template now, cancelling a pending pause.
    void saveNow();
    // Writes what is not written yet (a pending pause, a change whose write failed) and
    // completes when no write runs and none is asked for, with the error of the last write.
    QFuture<void> flush();
    // Drops what is pending and refuses every later request; completes when the running write
    // ends. Used before the template's file is deleted, which a late write would bring back.
    QFuture<void> close();

    bool isSaving() const { return m_saving; }
    // Some change has not reached the disk: a write is pending or running, or the last failed.
    bool hasUnsavedChanges() const { return m_unsaved || m_saving || m_timer.isActive(); }
    // The pause's timer, for tests that fire it themselves rather than wait on the clock.
    QTimer &delayTimer() { return m_timer; }

Q_SIGNALS:
    // A write failed, with the error's text; the change stays in memory for the next write.
    void failed(const QString &error);
    // A write ended well.
    void saved();

private:
    QFuture<void> run();
    QFuture<void> whenIdle();

    AppState &m_appState;
    std::shared_ptr<Template> m_template;
    QTimer m_timer;
    bool m_saving = false;
    bool m_requested = false; // a write is asked for and not yet started
    bool m_unsaved = false; // a change has not reached the disk
    bool m_closed = false;
    std::vector<QPromise<void>> m_idleWaiters; // callers of flush() and close()
};
