#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

// Writes one record through a given write function, one write at a time. A request made while
// a write runs makes one more write when that one ends (however many requests came in), and each
// write takes the record as it is when it starts, so the last change always reaches the disk and
// two writes of the record are never in flight together. Typing asks for a write after a pause,
// which each new request restarts, and at the latest maxDelay after the first request the
// pauses put off, so unbroken typing is still written every few seconds.
//
// A failed write keeps the change unwritten: the next request or flush writes it again, and so
// does a retry on its own after 1, 2, 5 and 10 s, then every 30 s, until a write succeeds. The
// failure is announced by failed() unless a caller of save() awaits that write; a retry that
// fails again says nothing more.
class SerialSaver : public QObject
{
    Q_OBJECT
public:
    // Starts one write of the record as it is now and completes when it has ended.
    using Write = std::function<QFuture<void>()>;

    static constexpr std::chrono::milliseconds delay {400};
    static constexpr std::chrono::milliseconds maxDelay {2000};
    // The waits before the retries of a failed write; the last one repeats.
    static constexpr std::chrono::seconds retryDelays[] {std::chrono::seconds(1), std::chrono::seconds(2),
                                                         std::chrono::seconds(5), std::chrono::seconds(10),
                                                         std::chrono::seconds(30)};

    explicit SerialSaver(Write write, QObject *parent = nullptr);

    // Asks for a write now, ending a pending pause.
    void request();
    // (Re)starts the pause; its end asks for a write, as does maxDelay after the first of the
    // requests that the pause has put off so far.
    void requestAfterPause();
    // Asks for a write now; completes when a write that began after this call has ended, with
    // its error.
    QFuture<void> save();
    // Writes what is not written yet (a pending pause, a change whose write failed) and
    // completes when no write runs and none is asked for, with the error of the last write;
    // that write's failure is announced by failed() too. Ready at once after close().
    QFuture<void> flush();
    // Drops what is pending (a waiting save() completes without a write) and refuses every later
    // request; completes when the running write ends. Used before the record's file is deleted,
    // which a late write would bring back.
    QFuture<void> close();
    // Writes again now when the last write failed and none runs: another record was just
    // written, so the disk may take this one too. A failure is not announced again.
    void retryIfFailed();

    bool isSaving() const { return m_saving; }
    // A change has not reached the disk: a write is asked for, pending after the pause or
    // running, or the last one failed.
    bool hasUnsavedChanges() const { return m_requested || m_failed || m_saving || m_timer.isActive(); }
    // How many writes have begun: a file read before and after a write began holds different
    // versions.
    int writesStarted() const { return m_writesStarted; }
    // The timers of the pause, of the longest wait, and of the next retry, for tests that fire
    // them themselves rather than wait on the clock.
    QTimer &delayTimer() { return m_timer; }
    QTimer &maxDelayTimer() { return m_deadline; }
    QTimer &retryTimer() { return m_retry; }

Q_SIGNALS:
    // A write that no caller of save() awaits failed, with the error's text.
    void failed(const QString &error);
    // A write ended well.
    void saved();

private:
    // Asks for a write now; a quiet one is a retry, whose failure is not announced.
    void ask(bool quiet);
    QFuture<void> run();
    // Completes when the write under way, if any, has ended.
    QFuture<void> whenIdle();

    Write m_write;
    QTimer m_timer;
    QTimer m_deadline; // runs while the pause puts off a requested write
    QTimer m_retry;
    int m_retries = 0; // failed writes in a row
    int m_writesStarted = 0;
    bool m_quiet = false; // the write asked for is a retry: its failure is not announced
    bool m_saving = false;
    bool m_requested = false; // a write is asked for and not yet started
    bool m_failed = false; // the last write failed
    bool m_closed = false;
    std::vector<QPromise<void>> m_waiters; // callers of save() waiting for the next write
    std::vector<QPromise<void>> m_idleWaiters; // callers of flush() and close()
};
