// The serial saver's state machine, driven step by step over a write function whose writes end
// when the test says: the pause and the longest wait, requests during a write, failures and
// their retries, waiters and close.

#include "state_fixture.h"

#include "state/serial_saver.h"
#include "store/store_error.h"

#include <QProperty>
#include <QTest>

#include <deque>
#include <utility>

using namespace statefixture;

namespace {

// A record whose every change counts its version up, and the saver that writes it. Each write
// notes the version it took and stays running until the test ends it.
struct Harness
{
    // Raised by the test, not by the saver. A write notes the value at its start, which shows
    // which changes it contains.
    int version = 0;
    QStringList written; // the version each write took, in order
    // More than one entry is possible, so a write begun too early is recorded rather than lost.
    // The front is the oldest.
    std::deque<QPromise<void>> running;
    bool overlapped = false; // a write began while another ran
    QStringList events; // "saved" and "failed", in order
    QStringList failures; // the texts of failed()
    QList<QFuture<void>> futures; // of save(), flush() and close(), in order
    // Declared last, so it is built after the members its write function uses and destroyed before
    // them.
    SerialSaver saver {[this] { return startWrite(); }};

    Harness()
    {
        QObject::connect(&saver, &SerialSaver::saved, &saver,
                         [this] { events.append(QStringLiteral("saved")); });
        QObject::connect(&saver, &SerialSaver::failed, &saver, [this](const QString &error) {
            events.append(QStringLiteral("failed"));
            failures.append(error);
        });
    }

    // The running list is checked before the new write is added, otherwise every write would count
    // as overlapping itself. The promise is started before its future is handed out, so the saver
    // sees a write in progress.
    QFuture<void> startWrite()
    {
        overlapped = overlapped || !running.empty();
        written.append(QString::number(version));
        running.emplace_back();
        running.back().start();
        return running.back().future();
    }

    // Ends the oldest write. One must be running, since front() of an empty deque is undefined;
    // steps() checks that first.
    void endWrite(bool ok)
    {
        QPromise<void> &write = running.front();
        if (!ok)
            write.setException(std::make_exception_ptr(StoreError(QStringLiteral("Disk full"))));
        // The exception has to be set before this, as a finished promise takes no more results.
        // The write leaves the list only afterwards, so a write begun from within finish() would
        // count as overlapping.
        write.finish();
        running.pop_front();
    }
};

QString outcome(QFuture<void> future)
{
    // Checked first because waiting on a pending future would block the test: only the test itself
    // can end a write.
    if (!future.isFinished())
        return QStringLiteral("pending");
    try {
        // On a finished future this does not wait; it throws the exception the write or the saver
        // stored in it.
        future.waitForFinished();
    } catch (const StoreError &) {
        return QStringLiteral("failed");
    }
    return QStringLiteral("ok");
}

} // namespace

class TestSerialSaver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void timersArePreciseSingleShots();
    void steps_data();
    void steps();
    void longestWaitCountsFromTheFirstPause();
    void retriesBackOff();
};

void TestSerialSaver::timersArePreciseSingleShots()
{
    // A new saver is idle: no timer runs and nothing is unsaved.
    Harness h;
    QCOMPARE(h.saver.delayTimer().intervalAsDuration(), std::chrono::milliseconds(400));
    QCOMPARE(h.saver.maxDelayTimer().intervalAsDuration(), std::chrono::milliseconds(2000));
    // Single shot, so a timer that ends asks for one write and does not repeat. Precise, because
    // Qt's default coarse timers may be off by 5 percent, which is 20 ms on the 400 ms pause.
    for (QTimer *timer : {&h.saver.delayTimer(), &h.saver.maxDelayTimer(), &h.saver.retryTimer()}) {
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isActive());
    }
    QVERIFY(!h.saver.hasUnsavedChanges());
}

// The expected columns are words joined by blanks, compared with what the harness noted; an empty
// string means that nothing happened. The versions count changes, not writes, so a gap shows
// changes that shared a write: "1 4" means that changes 2 to 4 went out together.
void TestSerialSaver::steps_data()
{
    // Steps: "req", "pause" and "save" each change the record, then ask for a write now, after
    // the pause, or awaited; "flush" and "close" change nothing; "tick" ends the pause, "due"
    // the longest wait, "retry" the wait before a retry; "other" tells of another record's
    // write; "ok" and "fail" end the running write. Then: the versions written, the signals, the futures
    // of save, flush and close, and whether the saver still has unsaved changes.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("futures");
    QTest::addColumn<bool>("unsaved");

    // The pause.
    QTest::newRow("a pending pause is unsaved") << "pause"
                                                << ""
                                                << ""
                                                << "" << true;
    // Three changes make version 3. Only one pause is left to end, and its write takes all three.
    QTest::newRow("each request restarts the pause; one write with the last change")
        << "pause pause pause tick ok"
        << "3"
        << "saved"
        << "" << false;
    // The pause belongs to version 1 and the request to version 2. The immediate write holds both
    // changes, so no second write follows when the pause would have ended.
    QTest::newRow("a request ends the pause") << "pause req ok"
                                              << "2"
                                              << "saved"
                                              << "" << false;
    // Version 1 is being written when the pause for version 2 ends. The second write must not
    // begin until the first "ok"; the second "ok" ends it.
    QTest::newRow("a pause ending during a write waits for it") << "req pause tick ok ok"
                                                                << "1 2"
                                                                << "saved saved"
                                                                << "" << false;

    // The longest wait.
    QTest::newRow("unbroken typing is written when the longest wait ends") << "pause pause pause due ok"
                                                                           << "3"
                                                                           << "saved"
                                                                           << "" << false;
    // Once version 1 is written, the next pause stands on its own: version 2 goes out when that
    // pause ends.
    QTest::newRow("the longest wait ends with the write") << "pause due ok pause tick ok"
                                                          << "1 2"
                                                          << "saved saved"
                                                          << "" << false;

    // One write at a time.
    QTest::newRow("a running write is unsaved") << "req"
                                                << "1"
                                                << ""
                                                << "" << true;
    // The three requests made during the write leave one further write. It reads the record when
    // it begins, so it takes version 4 and versions 2 and 3 are never written alone.
    QTest::newRow("requests during a write make one more write, with the last change")
        << "req req req req ok ok"
        << "1 4"
        << "saved saved"
        << "" << false;

    // Failures.
    QTest::newRow("a failure is announced and stays unsaved") << "req fail"
                                                              << "1"
                                                              << "failed"
                                                              << "" << true;
    // A new request does not wait for the retry timer: version 2 is written at once and carries
    // the change that failed.
    QTest::newRow("the next request writes it again") << "req fail req ok"
                                                      << "1 2"
                                                      << "failed saved"
                                                      << "" << false;
    // A flush changes nothing, so version 1 is written a second time.
    QTest::newRow("a flush writes it again") << "req fail flush ok"
                                             << "1 1"
                                             << "failed saved"
                                             << "ok" << false;
    // The change came from a request that nobody awaits, so the second failure is announced as
    // well as handed to the caller of flush. Compare the row for an awaited failure below.
    QTest::newRow("a failing flush fails and is announced") << "req fail flush fail"
                                                            << "1 1"
                                                            << "failed failed"
                                                            << "failed" << true;
    // Version 2 was already asked for when the first write failed, so it starts without a retry.
    // It includes the first change, and its success leaves nothing unsaved.
    QTest::newRow("the write after a failure writes it") << "req req fail ok"
                                                         << "1 2"
                                                         << "failed saved"
                                                         << "" << false;
    // The failure reaches the caller through the future and failed() stays silent, so it is not
    // reported twice. The change remains unsaved all the same.
    QTest::newRow("an awaited failure goes to its caller only") << "save fail"
                                                                << "1"
                                                                << ""
                                                                << "failed" << true;

    // The retry writes version 1 again, and its success is signalled like that of any other write.
    QTest::newRow("a failure is retried after a while") << "req fail retry ok"
                                                        << "1 1"
                                                        << "failed saved"
                                                        << "" << false;
    // Only the first failure gives a signal. A disk that stays full would otherwise raise a
    // message on every retry.
    QTest::newRow("a retry that fails again says nothing more") << "req fail retry fail"
                                                                << "1 1"
                                                                << "failed"
                                                                << "" << true;
    // The retry comes while the pause for version 2 still runs. It writes version 2, which settles
    // the failed change and the pending one together.
    QTest::newRow("a retry takes the latest change") << "req fail pause retry ok"
                                                     << "1 2"
                                                     << "failed saved"
                                                     << "" << false;
    // The failed retry is silent, but the new request makes the next failure news again, so
    // "failed" appears twice for three failures.
    QTest::newRow("a change after a failed retry is announced again") << "req fail retry fail req fail"
                                                                      << "1 1 2"
                                                                      << "failed failed"
                                                                      << "" << true;
    // A successful write elsewhere suggests that the store works again, so the failed record is
    // written without waiting for its retry timer.
    QTest::newRow("another record's write retries at once") << "req fail other ok"
                                                            << "1 1"
                                                            << "failed saved"
                                                            << "" << false;
    // Without a failure to make good, the call starts no write.
    QTest::newRow("another record's write leaves a saved record alone") << "req ok other"
                                                                        << "1"
                                                                        << "saved"
                                                                        << "" << false;
    // Version 2 is already being written, so the call has nothing to add. A second write here
    // would also set the harness's overlap flag.
    QTest::newRow("another record's write does not start a second write") << "req fail req other ok"
                                                                          << "1 2"
                                                                          << "failed saved"
                                                                          << "" << false;
    // The future of save() has already failed and stays so; the later success of the retry shows
    // only in the saved signal and in the unsaved state.
    QTest::newRow("an awaited failure is retried too") << "save fail retry ok"
                                                       << "1 1"
                                                       << "saved"
                                                       << "failed" << false;

    // Waiters.
    QTest::newRow("save waits for a write begun after it") << "req save ok"
                                                           << "1 2"
                                                           << "saved"
                                                           << "pending" << true;
    // The write of version 1 began before the change that save() is about, so its end must not
    // complete the future. Only the second "ok", for version 2, does.
    QTest::newRow("save ends with that write") << "req save ok ok"
                                               << "1 2"
                                               << "saved saved"
                                               << "ok" << false;
    // The first "ok" ends version 1 and lets version 2 begin. The flush covers both, so it is
    // still pending at the end of the steps.
    QTest::newRow("flush waits for the write asked for during the running one") << "req req flush ok"
                                                                                << "1 2"
                                                                                << "saved"
                                                                                << "pending" << true;
    // The future is finished from the start and no write is made.
    QTest::newRow("flush with nothing to write is ready") << "req ok flush"
                                                          << "1"
                                                          << "saved"
                                                          << "ok" << false;
    // The flush writes at once what the pause was holding back, without a tick.
    QTest::newRow("flush takes over the pause") << "pause flush ok"
                                                << "1"
                                                << "saved"
                                                << "ok" << false;

    // Close.
    QTest::newRow("close refuses every later request") << "close req pause save flush"
                                                       << ""
                                                       << ""
                                                       << "ok ok ok" << false;
    // Versions 2 and 3 are dropped, the one asked for and the one in its pause. The future waits
    // for the write that cannot be taken back, and until that ends the saver still counts as
    // unsaved.
    QTest::newRow("close drops what is asked for and waits for the running write") << "req req pause close"
                                                                                   << "1"
                                                                                   << ""
                                                                                   << "pending" << true;
    // After the "ok" the request for version 2 does not become a write, and what was dropped no
    // longer counts as unsaved.
    QTest::newRow("close ends with the running write") << "req req close ok"
                                                       << "1"
                                                       << "saved"
                                                       << "ok" << false;
    // The future of save() ends without an error although version 2 was never written: close() has
    // given up that change.
    QTest::newRow("close ends a waiting save without a write") << "req save close ok"
                                                               << "1"
                                                               << "saved"
                                                               << "ok ok" << false;
    // The caller of close() learns that the last write failed. The failure is announced as well,
    // because the change came from a plain request.
    QTest::newRow("close fails with the running write") << "req close fail"
                                                        << "1"
                                                        << "failed"
                                                        << "failed" << true;
    // No write runs, so close() is ready at once. It clears the failed change, and the flush after
    // it finds nothing to write.
    QTest::newRow("close forgets a failure") << "req fail close flush"
                                             << "1"
                                             << "failed"
                                             << "ok ok" << false;
}

void TestSerialSaver::steps()
{
    QFETCH(QString, steps);
    QFETCH(QString, written);
    QFETCH(QString, events);
    QFETCH(QString, futures);
    QFETCH(bool, unsaved);

    Harness h;
    // The saver is driven only through its public calls and its timers, one word at a time. Each
    // step runs to rest before the next, so a row reads as an exact order of events.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Counted up before the call, because a request on an idle saver begins its write at once
        // and the write reads the version then.
        if (step == QLatin1String("req") || step == QLatin1String("pause") || step == QLatin1String("save"))
            ++h.version;
        if (step == QLatin1String("req")) {
            h.saver.request();
        } else if (step == QLatin1String("pause")) {
            h.saver.requestAfterPause();
        } else if (step == QLatin1String("save")) {
            h.futures.append(h.saver.save());
        } else if (step == QLatin1String("flush")) {
            h.futures.append(h.saver.flush());
        } else if (step == QLatin1String("close")) {
            h.futures.append(h.saver.close());
        } else if (step == QLatin1String("tick")) {
            // A timer that is not waiting fails the row, so a step written in the wrong place
            // cannot pass unnoticed. The same holds for "due" and "retry".
            QVERIFY2(fireTimer(h.saver.delayTimer()), "no pause to end");
        } else if (step == QLatin1String("due")) {
            QVERIFY2(fireTimer(h.saver.maxDelayTimer()), "no longest wait to end");
        } else if (step == QLatin1String("retry")) {
            QVERIFY2(fireTimer(h.saver.retryTimer()), "no retry waits");
        } else if (step == QLatin1String("other")) {
            h.saver.retryIfFailed();
        } else if (step == QLatin1String("ok") || step == QLatin1String("fail")) {
            // Guards the harness, which takes the front of its list of running writes without
            // looking.
            QVERIFY2(!h.running.empty(), "no write runs");
            h.endWrite(step == QLatin1String("ok"));
        } else {
            // A mistyped step ends the row instead of being skipped.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        settle(); // the saver goes on from the event loop after a write ends
    }

    QCOMPARE(h.written.join(QLatin1Char(' ')), written);
    QVERIFY(!h.overlapped);
    QCOMPARE(h.events.join(QLatin1Char(' ')), events);
    // The text of failed() must be the message of the error the write ended with.
    for (const QString &failure : std::as_const(h.failures))
        QCOMPARE(failure, QStringLiteral("Disk full"));
    QStringList outcomes;
    // The futures are judged once, after the last step: "pending" means that a future is still
    // open then, and nothing is said about when the others ended.
    for (const QFuture<void> &future : std::as_const(h.futures))
        outcomes.append(outcome(future));
    QCOMPARE(outcomes.join(QLatin1Char(' ')), futures);
    QCOMPARE(h.saver.hasUnsavedChanges(), unsaved);
    // The saver's own view of a running write must agree with the harness's list.
    QCOMPARE(h.saver.isSaving(), !h.running.empty());
}

void TestSerialSaver::longestWaitCountsFromTheFirstPause()
{
    Harness h;
    QTimer &longest = h.saver.maxDelayTimer();
    int starts = 0;
    // The notifier has to stay in a named variable: destroying it ends the notifications. It is
    // called when the timer's active state changes, and stops are filtered out by the test inside.
    const QPropertyNotifier countStarts = longest.bindableActive().addNotifier([&] {
        if (longest.isActive())
            ++starts;
    });
    // A keystroke every 300 ms never lets the 400 ms pause end; the longest wait runs on.
    for (int keystroke = 0; keystroke < 10; ++keystroke) {
        // No time passes in this loop. Ten calls in a row stand for ten keystrokes, each coming
        // before the pause has ended.
        h.saver.requestAfterPause();
        QVERIFY(h.saver.delayTimer().isActive());
    }
    // One start after ten calls: the first set the longest wait going and the other nine left it
    // alone.
    QCOMPARE(starts, 1);
    QVERIFY(fireTimer(longest));
    // The version is "0" because this test never counts it up; what matters is that exactly one
    // write began.
    QCOMPARE(h.written, QStringList {QStringLiteral("0")});
    // The write has taken the pending change, so the pause must not bring about a second one.
    QVERIFY(!h.saver.delayTimer().isActive());
    h.endWrite(true);
    settle();
    h.saver.requestAfterPause();
    QCOMPARE(starts, 2); // the next unsaved keystroke starts it anew
}

void TestSerialSaver::retriesBackOff()
{
    Harness h;
    h.saver.request();
    QStringList waits;
    // Each round fails the running write, notes the wait chosen for the next attempt and then ends
    // that wait by hand, which begins the write that the next round fails.
    for (int attempt = 0; attempt < 6; ++attempt) {
        h.endWrite(false);
        settle();
        QVERIFY(h.saver.retryTimer().isActive());
        // The interval is in milliseconds: 1000 is noted as "1".
        waits.append(QString::number(h.saver.retryTimer().interval() / 1000));
        QVERIFY(fireTimer(h.saver.retryTimer()));
    }
    // After the fifth failure the wait stays at 30 seconds, however many more follow.
    QCOMPARE(waits.join(QLatin1Char(' ')), QStringLiteral("1 2 5 10 30 30"));
    // Six writes failed but only the first was announced, as the rest were retries of the same
    // change.
    QCOMPARE(h.failures.size(), 1);

    // A write that succeeds starts the waits over; close ends them.
    h.endWrite(true);
    settle();
    // The last round left a seventh write running. Its success leaves nothing to retry, so no
    // timer may wait.
    QVERIFY(!h.saver.retryTimer().isActive());
    h.saver.request();
    h.endWrite(false);
    settle();
    // Back at the first step: without a reset, this failure would have waited 30 seconds like the
    // last one.
    QCOMPARE(h.saver.retryTimer().interval(), 1000);
    (void)h.saver.close();
    // A closed saver must not write again, so the wait that was just running has to be stopped.
    QVERIFY(!h.saver.retryTimer().isActive());
}

// No window is needed, but the application's event loop is: the saver continues from it after a
// write ends.
QTEST_GUILESS_MAIN(TestSerialSaver)
#include "test_serial_saver.moc"
