// Ending the program with a signal: the window closes as on a quit, the change typed a moment
// before reaches the disk, and the program exits 0. Runs quit_helper as the program.

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestQuitSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalSavesAndExitsZero_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("withDialog");
        QTest::newRow("SIGTERM (log-out, shut-down)") << int(SIGTERM) << false;
        QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT) << false;
        QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM while a question is open") << int(SIGTERM) << true;
    }

    void signalSavesAndExitsZero()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, withDialog);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString remarks = QStringLiteral("Typed just before the end %1").arg(signalNumber);

        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments {dir.path(), remarks};
        if (withDialog)
            arguments << QStringLiteral("dialog");
        helper.start(QStringLiteral(QUIT_HELPER), arguments);
        QVERIFY(helper.waitForStarted());
        // The remarks are typed, to be written 400 ms later; the signal comes at once.
        QVERIFY2(helper.waitForReadyRead(120000), "the helper did not get ready");
        const QByteArray ready = helper.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        QVERIFY(::kill(pid_t(helper.processId()), signalNumber) == 0);

        QVERIFY(helper.waitForFinished(120000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);

        const QString fileName = QLatin1Char('*') + QString::fromUtf8(ready.mid(6)) + QStringLiteral(".json");
        QString stored;
        QDirIterator files(dir.path(), {fileName}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(files.hasNext(), "the inspection was never stored");
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        stored = QString::fromUtf8(file.readAll());
        QVERIFY2(stored.contains(remarks), qPrintable(stored.left(400)));
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "test_quit_signals.moc"
