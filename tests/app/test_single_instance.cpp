// One running copy per data folder: a second start on the folder brings the first forward and
// leaves, or says the folder is open when no copy answers; a lock left by a copy that died is
// taken over; different folders never meet. The lock and the socket live in a runtime folder of
// the test's own.

#include "app/single_instance.h"
#include "app/start_up.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

namespace {

// The process's next line of output, without its end; empty when none comes.
QByteArray nextLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(60000))
            return {};
    }
    return process.readLine().trimmed();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtime;

    QString runtime() const { return m_runtime.path(); }

private Q_SLOTS:
    void secondStartOnTheFolder_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("status"); // -1: this start goes on
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("forwardRequests");
        QTest::newRow("no other copy: goes on") << "none" << -1 << QString() << 0;
        QTest::newRow("a running copy: it comes forward, this one leaves with 0")
            << "copy" << 0 << QString() << 1;
        QTest::newRow("a lock no copy answers for: told, exit 1")
            << "lock" << 1 << QStringLiteral("Hullmark is already open with this data folder.") << 0;
    }

    void secondStartOnTheFolder()
    {
        QFETCH(QString, holder);
        QFETCH(int, status);
        QFETCH(QString, told);
        QFETCH(int, forwardRequests);
        QTemporaryDir data;
        SingleInstance running(data.path(), runtime());
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        QLockFile bareLock(running.lockFile());
        if (holder == QLatin1String("copy"))
            QCOMPARE(running.claim(), SingleInstance::Claim::first);
        else if (holder == QLatin1String("lock"))
            QVERIFY(bareLock.tryLock());

        SingleInstance second(data.path(), runtime());
        QStringList messages;
        const std::optional<int> exit
            = claimDataFolder(second, [&](const QString &text) { messages.append(text); });
        QCOMPARE(exit.value_or(-1), status);
        QCOMPARE(messages, told.isEmpty() ? QStringList() : QStringList {told});
        QCOMPARE(forward.size(), forwardRequests);
    }

    void lockOfACopyThatDiedIsTakenOver()
    {
        QTemporaryDir data;
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QStringLiteral(INSTANCE_HELPER), {data.path(), runtime()});
        QCOMPARE(nextLine(copy), QByteArray("first"));

        // Across processes: the running copy is asked forward.
        SingleInstance refused(data.path(), runtime());
        QCOMPARE(refused.claim(), SingleInstance::Claim::broughtForward);
        // Its line may have come in while this process waited for the answer.
        QCOMPARE(nextLine(copy), QByteArray("forward"));

        // Killed, it leaves its lock and its socket file behind.
        copy.kill();
        QVERIFY(copy.waitForFinished(60000));
        QVERIFY(QFile::exists(refused.lockFile()));
        QVERIFY(QFile::exists(refused.socketName()));

        SingleInstance next(data.path(), runtime());
        QCOMPARE(next.claim(), SingleInstance::Claim::first);
        // It answers on the socket name the dead copy had.
        QSignalSpy forward(&next, &SingleInstance::comeForwardRequested);
        SingleInstance later(data.path(), runtime());
        QCOMPARE(later.claim(), SingleInstance::Claim::broughtForward);
        QCOMPARE(forward.size(), 1);
    }

    // A start to open an inspection file hands the file to the copy that holds the folder, by
    // its absolute path; a plain start hands over nothing.
    void secondStartHandsOverItsFile()
    {
        QTemporaryDir data;
        SingleInstance running(data.path(), runtime());
        QCOMPARE(running.claim(), SingleInstance::Claim::first);
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);

        SingleInstance opening(data.path(), runtime());
        opening.setFileToOpen(QStringLiteral("received/Nordic Star 2026-12-01.hullmark"));
        QCOMPARE(opening.claim(), SingleInstance::Claim::broughtForward);
        SingleInstance plain(data.path(), runtime());
        QCOMPARE(plain.claim(), SingleInstance::Claim::broughtForward);

        QCOMPARE(forward.size(), 2);
        QCOMPARE(forward.at(0).at(0).toString(),
                 QFileInfo(QStringLiteral("received/Nordic Star 2026-12-01.hullmark")).absoluteFilePath());
        QCOMPARE(forward.at(1).at(0).toString(), QString());
    }

    void lockIsGoneAfterTheRun()
    {
        QTemporaryDir data;
        QString lockFile;
        {
            SingleInstance first(data.path(), runtime());
            QCOMPARE(first.claim(), SingleInstance::Claim::first);
            lockFile = first.lockFile();
            QVERIFY(QFile::exists(lockFile));
        }
        QVERIFY(!QFile::exists(lockFile));
        SingleInstance again(data.path(), runtime());
        QCOMPARE(again.claim(), SingleInstance::Claim::first);
    }

    void foldersAreToldApart_data()
    {
        QTest::addColumn<QString>("secondFolder"); // relative to the first folder
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("another folder") << "../other" << false;
        QTest::newRow("a folder inside") << "photos" << false;
        QTest::newRow("a folder of the same name elsewhere") << "../other/hullmark" << false;
        QTest::newRow("the same folder spelt another way") << "photos/../." << true;
        QTest::newRow("the same folder through a link") << "../link" << true;
    }

    void foldersAreToldApart()
    {
        QFETCH(QString, secondFolder);
        QFETCH(bool, sameFolder);
        QTemporaryDir base;
        const QString first = base.filePath(QStringLiteral("hullmark"));
        QVERIFY(QDir().mkpath(first + QStringLiteral("/photos")));
        QVERIFY(QFile::link(first, base.filePath(QStringLiteral("link"))));

        SingleInstance running(first, runtime());
        QCOMPARE(running.claim(), SingleInstance::Claim::first);
        SingleInstance second(first + QLatin1Char('/') + secondFolder, runtime());
        QCOMPARE(second.claim(),
                 sameFolder ? SingleInstance::Claim::broughtForward : SingleInstance::Claim::first);
        QCOMPARE(second.lockFile() == running.lockFile(), sameFolder);
    }

    void bringToFrontRestoresAMinimisedWindow()
    {
        QWidget window;
        window.showMinimized();
        QVERIFY(window.isMinimized());
        bringToFront(window);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
