#pragma once

#include "core/template.h"
#include "state/serial_saver.h"

#include <QFuture>
#include <QObject>

#include <memory>

class AppState;

// Stores one template for the editors that change it in place, through a serial saver. Typing
// asks for a write after a pause (scheduleSave), a switch, a slider step or a new logo at once
// (saveNow); leaving an editor and quitting flush. One write runs at a time; a request made
// while it runs starts one more write when it ends, so the store always ends with the latest
// change. A failed write is announced by failed() and keeps the change unwritten: the next
// request, or the flush at quit, writes it again.
//
// AppState keeps one saver per template for the whole run, so a write asked for by an editor
// that has since closed still ends (and is waited for at quit).
class TemplateSaver : public QObject
{
    Q_OBJECT
public:
    TemplateSaver(AppState &appState, std::shared_ptr<Template> tmpl);

    const std::shared_ptr<Template> &tmpl() const { return m_template; }

    // (Re)starts the pause after which the template is written.
    void scheduleSave() { m_serial.requestAfterPause(); }
    // Writes the template now, cancelling a pending pause.
    void saveNow() { m_serial.request(); }
    // Writes what is not written yet (a pending pause, a change whose write failed) and
    // completes when no write runs and none is asked for, with the error of the last write.
    QFuture<void> flush() { return m_serial.flush(); }
    // Drops what is pending and refuses every later request; completes when the running write
    // ends. Used before the template's file is deleted, which a late write would bring back.
    QFuture<void> close() { return m_serial.close(); }

    bool isSaving() const { return m_serial.isSaving(); }
    // A change has not reached the disk: a write is asked for, pending after the pause or
    // running, or the last one failed.
    bool hasUnsavedChanges() const { return m_serial.hasUnsavedChanges(); }
    // The pause's timer, for tests that fire it themselves rather than wait on the clock.
    QTimer &delayTimer() { return m_serial.delayTimer(); }

Q_SIGNALS:
    // A write failed, with the error's text; the change stays in memory for the next write.
    void failed(const QString &error);
    // A write ended well.
    void saved();

private:
    std::shared_ptr<Template> m_template;
    SerialSaver m_serial;
};
