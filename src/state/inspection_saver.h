#pragma once

#include "core/inspection.h"

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

class AppState;
class Repository;

// Writes one inspection to the store, one write at a time. A save asked for while a write
// runs is remembered and made once more when that write ends, so the last change always
// reaches the disk and two writes of the same inspection are never in flight together.
// AppState keeps one saver per inspection for the whole run, so a save started when an
// inspection closes still completes (and is waited for at quit) after its controller is gone.
class InspectionSaver : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds delay {400};

    InspectionSaver(AppState &appState, Repository &repository, std::shared_ptr<Inspection> inspection);

    const std::shared_ptr<Inspection> &inspection() const { return m_inspection; }

    // Starts a save now, cancelling a pending delayed one. Nobody awaits it: a failure is
    // announced by failed().
    void requestSave();
    // (Re)starts the delay; its expiry starts a save.
    void requestDelayedSave();
    // Cancels a pending delayed save without saving.
    void cancelDelayedSave();
    // Saves now; completes when a write that began after this call has ended, with its error.
    QFuture<void> save();
    // Writes what is not written yet (a pending delayed save, a change whose save failed)
    // and completes when no write runs and none is asked for, with the error of the last.
    QFuture<void> flush();
    // Drops pending saves and refuses every later one; completes when the running write
    // ends. Used before the inspection's file is deleted.
    QFuture<void> close();

    bool isSaving() const { return m_saving; }
    bool hasDelayedSave() const { return m_timer.isActive(); }
    // Some change has not reached the disk: a save is asked for or running, or the last failed.
    bool hasUnsavedChanges() const { return m_unsaved || m_timer.isActive(); }

Q_SIGNALS:
    // A save that nobody awaited failed; the change stays in memory for the next save.
    void failed(const QString &error);
    // A write ended well.
    void saved();

private:
    void startIfIdle();
    // Completes when the save under way, if any, has ended.
    QFuture<void> whenIdle();
    QFuture<void> run();
    void finishIdleWaiters(const std::exception_ptr &error);

    AppState &m_appState;
    Repository &m_repository;
    std::shared_ptr<Inspection> m_inspection;
    QTimer m_timer;
    bool m_saving = false;
    bool m_requested = false; // a save is asked for and not yet started
    bool m_unsaved = false; // a change has not reached the disk
    bool m_closed = false;
    std::vector<QPromise<void>> m_waiters; // callers of save() waiting for the next write
    std::vector<QPromise<void>> m_idleWaiters; // callers of flush() and close()
    std::exception_ptr m_lastError;
};
