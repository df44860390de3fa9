#pragma once

#include "core/inspection.h"
#include "state/serial_saver.h"

#include <QFuture>
#include <QObject>

#include <memory>

class AppState;
class Repository;

// Writes one inspection to the store through a serial saver: one write at a time, and a save
// asked for while a write runs is made once more when it ends. A write that ends well re-sorts
// AppState's inspections before saved() is emitted. AppState keeps one saver per inspection for
// the whole run, so a save started when an inspection closes still completes (and is waited for
// at quit) after its controller is gone.
class InspectionSaver : public QObject
{
    Q_OBJECT
public:
    InspectionSaver(AppState &appState, Repository &repository, std::shared_ptr<Inspection> inspection);

    const std::shared_ptr<Inspection> &inspection() const { return m_inspection; }

    // Starts a save now, cancelling a pending delayed one. Nobody awaits it: a failure is
    // announced by failed().
    void requestSave() { m_serial.request(); }
    // (Re)starts the delay; its expiry starts a save.
    void requestDelayedSave() { m_serial.requestAfterPause(); }
    // Saves now; completes when a write that began after this call has ended, with its error.
    QFuture<void> save() { return m_serial.save(); }
    // Writes what is not written yet and completes when no write runs (see SerialSaver).
    QFuture<void> flush() { return m_serial.flush(); }
    // Drops pending saves and refuses every later one; completes when the running write
    // ends. Used before the inspection's file is deleted.
    QFuture<void> close() { return m_serial.close(); }

    bool isSaving() const { return m_serial.isSaving(); }
    // A change has not reached the disk: a save is asked for, pending after the delay or
    // running, or the last one failed.
    bool hasUnsavedChanges() const { return m_serial.hasUnsavedChanges(); }
    // The delay's timer, for tests that fire it themselves rather than wait on the clock.
    QTimer &delayTimer() { return m_serial.delayTimer(); }

Q_SIGNALS:
    // A save that nobody awaited failed; the change stays in memory for the next save.
    void failed(const QString &error);
    // A write ended well.
    void saved();

private:
    std::shared_ptr<Inspection> m_inspection;
    SerialSaver m_serial;
};
