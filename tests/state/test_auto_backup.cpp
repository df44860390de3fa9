// Automatic backups: the oldest beyond the count go, and only files named as backups; a backup is
// written on the first start of a day and at quit after a change, and a failure is told once.

#include "state_fixture.h"

#include "backup/backup_writer.h"
#include "state/auto_backup.h"
#include "store/io_storage.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace statefixture;

namespace {

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A loaded state over a data folder of its own, with automatic backups set in its own settings.
struct Site
{
    QTemporaryDir dir;
    IoStorage storage {dir.filePath(QStringLiteral("hullmark")), dir.filePath(QStringLiteral("cache"))};
    Repository repository {storage};
    AppState state {repository};
    QSettings settings {dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    AutoBackup automatic {state, settings};

    Site() { loadWithFakePicker(state); }
};

} // namespace

class TestAutoBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldestBeyondTheCountGo_data();
    void oldestBeyondTheCountGo();
    void writtenOncePerDayAndAtQuitAfterAChange();
    void failureIsToldOnce();
};

void TestAutoBackup::oldestBeyondTheCountGo_data()
{
    QTest::addColumn<int>("backups");
    QTest::addColumn<int>("keep");
    QTest::newRow("more than kept") << 10 << 7;
    QTest::newRow("fewer than kept") << 3 << 7;
    QTest::newRow("as many as kept") << 7 << 7;
    QTest::newRow("one kept") << 4 << 1;
    QTest::newRow("none asked: one kept") << 4 << 0;
}

void TestAutoBackup::oldestBeyondTheCountGo()
{
    QFETCH(int, backups);
    QFETCH(int, keep);
    QTemporaryDir folder;
    QStringList names;
    const QDateTime first(QDate(2026, 1, 30), QTime(9, 0));
    for (int i = 0; i < backups; ++i) {
        // Days apart, over a change of month and year, and not made in order.
        names.append(backupFileName(first.addDays(i * 17)));
    }
    for (qsizetype i = names.size() - 1; i >= 0; --i)
        touch(folder.filePath(names[i]));
    const QStringList others {QStringLiteral("Hullmark backup 2020-01-01 0900.zip.tmp"),
                              QStringLiteral("Hullmark backup old.zip"), QStringLiteral("notes.txt"),
                              QStringLiteral("hullmark backup 2020-01-01 0900.zip")};
    for (const QString &other : others)
        touch(folder.filePath(other));

    const int kept = std::min(backups, std::max(1, keep));
    const QStringList removed = AutoBackup::removeOldest(folder.path(), keep);
    QCOMPARE(removed, names.mid(0, backups - kept));
    QStringList expected = names.mid(backups - kept) + others;
    expected.sort();
    QCOMPARE(filesIn(folder.path()), expected);
}

void TestAutoBackup::writtenOncePerDayAndAtQuitAfterAChange()
{
    Site site;
    AppState &state = site.state;
    AutoBackup &automatic = site.automatic;
    QSignalSpy failed(&automatic, &AutoBackup::failed);
    const QString out = site.dir.filePath(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(!await(automatic.runIfDue(AutoBackup::Moment::start))); // off
    automatic.setUp(out, 2);
    QCOMPARE(automatic.keep(), 2);

    QTest::qWait(20); // the files of the load are older than the first backup
    const QDateTime t0 = QDateTime::currentDateTime();
    QVERIFY(await(automatic.runIfDue(AutoBackup::Moment::start, t0)));
    QCOMPARE(filesIn(out), QStringList {backupFileName(t0)});
    QVERIFY(!await(automatic.runIfDue(AutoBackup::Moment::start, t0.addSecs(60)))); // the same day
    QVERIFY(!await(automatic.runIfDue(AutoBackup::Moment::quit, t0.addSecs(120)))); // nothing changed
    await(state.startInspection(state.templates().first(), {}));
    QVERIFY(await(automatic.runIfDue(AutoBackup::Moment::quit, t0.addSecs(180))));
    QVERIFY(await(automatic.runIfDue(AutoBackup::Moment::start, t0.addDays(1))));
    QCOMPARE(filesIn(out), (QStringList {backupFileName(t0.addSecs(180)), backupFileName(t0.addDays(1))}));
    QVERIFY(failed.isEmpty());

    // Stopped at once (a quit signal at quit): no file, no failure, and none after.
    await(state.startInspection(state.templates().first(), {}));
    const QFuture<bool> stopped = automatic.runIfDue(AutoBackup::Moment::quit, t0.addDays(1).addSecs(60));
    automatic.cancel();
    QVERIFY(!await(stopped));
    QVERIFY(!await(automatic.runIfDue(AutoBackup::Moment::start, t0.addDays(2))));
    QCOMPARE(filesIn(out), (QStringList {backupFileName(t0.addSecs(180)), backupFileName(t0.addDays(1))}));
    QVERIFY(failed.isEmpty());
    QCOMPARE(automatic.lastBackup(), t0.addDays(1).toUTC());
}

void TestAutoBackup::failureIsToldOnce()
{
    Site site;
    AutoBackup &automatic = site.automatic;
    QSignalSpy failed(&automatic, &AutoBackup::failed);
    const QString out = site.dir.filePath(QStringLiteral("usb"));
    automatic.setUp(out, 2);
    const QDateTime t0 = QDateTime::currentDateTime();

    // A folder gone (a USB stick taken out): told once, and work goes on.
    QVERIFY(!await(automatic.runIfDue(AutoBackup::Moment::start, t0)));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().first().toString().startsWith(QStringLiteral("The automatic backup failed: ")));
    QVERIFY(!automatic.lastBackup().isValid());
}

QTEST_MAIN(TestAutoBackup)
#include "test_auto_backup.moc"
