// Backing up and restoring from the admin area over a real data folder: the pickers are asked
// as they should be, the backup is written, and a restore shows what the backup holds and adds
// what is missing.

#include "ui_fixture.h"

#include "state/inspection_entry.h"
#include "store/io_storage.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/admin_screen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace uifixture;

class TestBackupScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backUpThenAddWhatIsMissing();
};

void TestBackupScreen::backUpThenAddWhatIsMissing()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("hullmark"));
    IoStorage storage(data, dir.filePath(QStringLiteral("cache")));
    Repository repository(storage);
    AppState state(repository);
    const QString missingAsset = QStringLiteral("/nonexistent/hullmark-asset.txt");
    state.setAssetFiles(missingAsset, missingAsset);
    await(state.load());
    const QString id = await(state.startInspection(state.templates().first(), {}))->id;
    FakePlatform platform;
    HullmarkApp app(repository, state, platform);
    app.resize(1100, 760);
    app.show();
    auto *admin = new AdminScreen(app);
    app.navigator().push(admin);
    QVERIFY(waitUntil([&] { return app.navigator().top() == admin && admin->isVisible(); }));

    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    platform.saveAnswers = {archive};
    click(findButton(admin, QStringLiteral("Back up everything...")));
    QVERIFY(waitUntil([&] { return app.snackBar().message().startsWith(QStringLiteral("Backed up")); }));
    QCOMPARE(app.snackBar().message(), QStringLiteral("Backed up to out.zip"));
    QVERIFY(QFile::exists(archive));
    QCOMPARE(platform.calls.last().kind, QStringLiteral("save"));
    QVERIFY(platform.calls.last().suggestedName.startsWith(QStringLiteral("Hullmark backup ")));
    QCOMPARE(platform.calls.last().extension, QStringLiteral("zip"));
    QVERIFY(waitForNoDialog());

    // The inspection is lost here, then restored.
    const QString file = QDir(data).filePath(QStringLiteral("inspection__%1.json").arg(id));
    QVERIFY(QFile::remove(file));
    platform.openAnswers = {archive};
    click(findButton(admin, QStringLiteral("Restore from a backup...")));
    QVERIFY(waitUntil([] {
        return ModalDialog::current() != nullptr
            && ModalDialog::current()->objectName() == QStringLiteral("restoreSummary");
    }));
    ModalDialog *summary = ModalDialog::current();
    QVERIFY(labelTexts(summary)
                .join(QLatin1Char('\n'))
                .contains(QStringLiteral("1 inspection(s), 1 template(s), ")));
    QVERIFY(findButton(summary, QStringLiteral("Replace everything")) != nullptr);
    QVERIFY(!findButton(admin, QStringLiteral("Restore from a backup..."))->isEnabled());
    click(findButton(summary, QStringLiteral("Add what is missing")));
    QVERIFY(waitUntil([&] { return app.snackBar().message().startsWith(QStringLiteral("Added")); }, 20000));
    QCOMPARE(app.snackBar().message(), QStringLiteral("Added 1 file(s) from the backup"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(state.inspections().size(), 1);
    QCOMPARE(state.inspections().first()->id(), id);
    QVERIFY(waitUntil([&] {
        const QAbstractButton *restore = findButton(admin, QStringLiteral("Restore from a backup..."));
        return restore != nullptr && restore->isEnabled();
    }));
}

QTEST_MAIN(TestBackupScreen)
#include "test_backup_screen.moc"
