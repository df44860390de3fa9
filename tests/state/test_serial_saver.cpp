// The serial saver's state machine, driven step by step over a write function whose writes end
// when the test says: the pause, requests during a write, failures and their retry, waiters and
// close.

#include "state_fixture.h"

#include "state/serial_saver.h"
#include "store/store_error.h"

#include <QTest>

#include <deque>
#include <utility>

using namespace statefixture;

namespace {

// A record whose every change counts its version up, and the saver that writes it. Each write
// notes the version it took and stays running until the test ends it.
struct Harness
{
    int version = 0;
    QStringList written; // the version each write took, in order
    std::deque<QPromise<void>> running;
    bool overlapped = false; // a write began while another ran
    QStringList events; // "saved" and "failed", in order
    QStringList failures; // the texts of failed()
    QList<QFuture<void>> futures; // of save(), flush() and close(), in order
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

    QFuture<void> startWrite()
    {
        overlapped = overlapped || !running.empty();
        written.append(QString::number(version));
        running.emplace_back();
        running.back().start();
        return running.back().future();
    }

    void endWrite(bool ok)
    {
        QPromise<void> &write = running.front();
        if (!ok)
            write.setException(std::make_exception_ptr(StoreError(QStringLiteral("Disk full"))));
        write.finish();
        running.pop_front();
    }
};

QString outcome(QFuture<void> future)
{
    if (!future.isFinished())
        return QStringLiteral("pending");
    try {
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
    void delayIsAPreciseSingleShot();
    void steps_data();
    void steps();
};

void TestSerialSaver::delayIsAPreciseSingleShot()
{
    Harness h;
    QTimer &timer = h.saver.delayTimer();
    QCOMPARE(timer.intervalAsDuration(), std::chrono::milliseconds(400));
    QVERIFY(timer.isSingleShot());
    QCOMPARE(timer.timerType(), Qt::PreciseTimer);
    QVERIFY(!h.saver.hasUnsavedChanges());
}

void TestSerialSaver::steps_data()
{
    // Steps: "req", "pause" and "save" each change the record, then ask for a write now, after
    // the pause, or awaited; "flush" and "close" change nothing; "tick" ends the pause; "ok"
    // and "fail" end the running write. Then: the versions written, the signals, the futures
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
    QTest::newRow("each request restarts the pause; one write with the last change")
        << "pause pause pause tick ok"
        << "3"
        << "saved"
        << "" << false;
    QTest::newRow("a request ends the pause") << "pause req ok"
                                              << "2"
                                              << "saved"
                                              << "" << false;
    QTest::newRow("a pause ending during a write waits for it") << "req pause tick ok ok"
                                                                << "1 2"
                                                                << "saved saved"
                                                                << "" << false;

    // One write at a time.
    QTest::newRow("a running write is unsaved") << "req"
                                                << "1"
                                                << ""
                                                << "" << true;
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
    QTest::newRow("the next request writes it again") << "req fail req ok"
                                                      << "1 2"
                                                      << "failed saved"
                                                      << "" << false;
    QTest::newRow("a flush writes it again") << "req fail flush ok"
                                             << "1 1"
                                             << "failed saved"
                                             << "ok" << false;
    QTest::newRow("a failing flush fails and is announced") << "req fail flush fail"
                                                            << "1 1"
                                                            << "failed failed"
                                                            << "failed" << true;
    QTest::newRow("the write after a failure writes it") << "req req fail ok"
                                                         << "1 2"
                                                         << "failed saved"
                                                         << "" << false;
    QTest::newRow("an awaited failure goes to its caller only") << "save fail"
                                                                << "1"
                                                                << ""
                                                                << "failed" << true;

    // Waiters.
    QTest::newRow("save waits for a write begun after it") << "req save ok"
                                                           << "1 2"
                                                           << "saved"
                                                           << "pending" << true;
    QTest::newRow("save ends with that write") << "req save ok ok"
                                               << "1 2"
                                               << "saved saved"
                                               << "ok" << false;
    QTest::newRow("flush waits for the write asked for during the running one") << "req req flush ok"
                                                                                << "1 2"
                                                                                << "saved"
                                                                                << "pending" << true;
    QTest::newRow("flush with nothing to write is ready") << "req ok flush"
                                                          << "1"
                                                          << "saved"
                                                          << "ok" << false;
    QTest::newRow("flush takes over the pause") << "pause flush ok"
                                                << "1"
                                                << "saved"
                                                << "ok" << false;

    // Close.
    QTest::newRow("close refuses every later request") << "close req pause save flush"
                                                       << ""
                                                       << ""
                                                       << "ok ok ok" << false;
    QTest::newRow("close drops what is asked for and waits for the running write") << "req req pause close"
                                                                                   << "1"
                                                                                   << ""
                                                                                   << "pending" << true;
    QTest::newRow("close ends with the running write") << "req req close ok"
                                                       << "1"
                                                       << "saved"
                                                       << "ok" << false;
    QTest::newRow("close ends a waiting save without a write") << "req save close ok"
                                                               << "1"
                                                               << "saved"
                                                               << "ok ok" << false;
    QTest::newRow("close fails with the running write") << "req close fail"
                                                        << "1"
                                                        << "failed"
                                                        << "failed" << true;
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
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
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
            QTimer &timer = h.saver.delayTimer();
            QVERIFY2(timer.isActive(), "no pause to end");
            QTimerEvent event(timer.timerId());
            QCoreApplication::sendEvent(&timer, &event);
        } else if (step == QLatin1String("ok") || step == QLatin1String("fail")) {
            QVERIFY2(!h.running.empty(), "no write runs");
            h.endWrite(step == QLatin1String("ok"));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
        settle(); // the saver goes on from the event loop after a write ends
    }

    QCOMPARE(h.written.join(QLatin1Char(' ')), written);
    QVERIFY(!h.overlapped);
    QCOMPARE(h.events.join(QLatin1Char(' ')), events);
    for (const QString &failure : std::as_const(h.failures))
        QCOMPARE(failure, QStringLiteral("Disk full"));
    QStringList outcomes;
    for (const QFuture<void> &future : std::as_const(h.futures))
        outcomes.append(outcome(future));
    QCOMPARE(outcomes.join(QLatin1Char(' ')), futures);
    QCOMPARE(h.saver.hasUnsavedChanges(), unsaved);
    QCOMPARE(h.saver.isSaving(), !h.running.empty());
}

QTEST_GUILESS_MAIN(TestSerialSaver)
#include "test_serial_saver.moc"
