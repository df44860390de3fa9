#include "crash_contents.h"
#include "store/io_storage.h"
#include "store_test_util.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <chrono>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A started writer: its process id and the read end of its standard output. posix_spawn
// starts it without copying this (sanitizer-sized) process, which keeps 200 rounds fast.
struct Writer
{
    pid_t pid = -1;
    int output = -1;
};

Writer startWriter(const QString &root, const QString &key, int firstContent)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    QByteArray program(CRASH_WRITER);
    QByteArray rootArg = QFile::encodeName(root);
    QByteArray keyArg = key.toLocal8Bit();
    QByteArray firstArg = QByteArray::number(firstContent);
    char *argv[] = {program.data(), rootArg.data(), keyArg.data(), firstArg.data(), nullptr};
    Writer writer;
    if (::posix_spawn(&writer.pid, program.constData(), &actions, nullptr, argv, environ) != 0)
        writer.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    writer.output = pipeFds[0];
    return writer;
}

// Waits for the writer's "ready" line.
bool awaitReady(const Writer &writer)
{
    char line[6];
    qsizetype got = 0;
    while (got < qsizetype(sizeof line)) {
        const ssize_t n = ::read(writer.output, line + got, sizeof line - size_t(got));
        if (n <= 0)
            return false;
        got += n;
    }
    return QByteArray(line, sizeof line) == "ready\n";
}

// Kills the writer and reaps it; true when it died of the kill.
bool kill(const Writer &writer)
{
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    const bool reaped = ::waitpid(writer.pid, &status, 0) == writer.pid;
    ::close(writer.output);
    return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace

// A writer process is killed at random moments while it rewrites one key; after every kill
// the key's file must hold one of the two contents whole.
class TestStorageCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLeavesWholeFile();
};

void TestStorageCrash::killedWriterLeavesWholeFile()
{
    TempStore store;
    const QString key = QStringLiteral("inspection/crash.json");
    const QString file = store.file(QStringLiteral("inspection__crash.json"));
    const QByteArray contents[] = {crashContent(0), crashContent(1)};
    await(store.storage->writeBytes(key, contents[0]));

    QRandomGenerator random(20260315);
    int leftoverTemps = 0;
    int changed = 0;
    QByteArray before = contents[0];
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 200; ++round) {
        // Each writer begins with the content that is not there, so a finished first write shows.
        const Writer writer = startWriter(store.root(), key, before == contents[0] ? 1 : 0);
        QVERIFY(writer.pid > 0);
        const bool ready = awaitReady(writer);
        if (ready)
            std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
        QVERIFY(kill(writer));
        QVERIFY(ready);

        const QByteArray now = readWhole(file);
        QVERIFY2(
            now == contents[0] || now == contents[1],
            qPrintable(QStringLiteral("round %1: %2 bytes, neither content").arg(round).arg(now.size())));
        changed += now != before;
        before = now;

        // An interrupted write may leave its temp file: it is no key of its own, and the key
        // itself still reads whole.
        if (QFile::exists(file + QStringLiteral(".tmp")))
            ++leftoverTemps;
        QCOMPARE(await(store.storage->listKeys(QStringLiteral("inspection/"))), QStringList {key});
    }
    qInfo("200 kills in %lld ms: %d after a finished write, %d left a temp file", timer.elapsed(), changed,
          leftoverTemps);
    // Kills must have landed before, between and inside writes for the test to mean anything.
    QVERIFY(changed > 0 && changed < 200);
    QVERIFY(leftoverTemps > 0);

    // The next write takes over a leftover temp file and leaves none.
    await(store.storage->writeBytes(key, contents[1]));
    QCOMPARE(await(store.storage->listKeys(QStringLiteral("inspection/"))), QStringList {key});
    QCOMPARE(readWhole(file), contents[1]);
}

QTEST_GUILESS_MAIN(TestStorageCrash)
#include "test_storage_crash.moc"
