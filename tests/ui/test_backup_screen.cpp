// Backing up and restoring from the admin area over a real data folder: the pickers are asked
// as they should be, the backup is written, a restore shows what the backup holds and adds
// what is missing, and automatic backups are set up and turned off.

#include "ui_fixture.h"

#include "core/ids.h"
#include "state/admin_settings.h"
#include "state/auto_backup.h"
#include "state/inspection_entry.h"
#include "store/io_storage.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/snack_bar.h"
#include "ui/screens/admin/admin_screen.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace uifixture;

namespace {

// The admin area over a loaded data folder of its own.
struct FolderApp
{
    // Declaration order matters here. Each member is built from ones above it (the storage from
    // paths inside dir, the repository from the storage, the state from the repository), and
    // destruction runs the other way. The app therefore goes before the state it refers to, and
    // the temporary folder is removed last.
    QTemporaryDir dir;
    QString data = dir.filePath(QStringLiteral("hullmark"));
    IoStorage storage {data, dir.filePath(QStringLiteral("cache"))};
    Repository repository {storage};
    AppState state {repository};
    // An ini file inside the temporary folder keeps the automatic backup settings away from those
    // of the user running the test.
    QSettings settings {dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    FakePlatform platform;
    // Null until open() has run, and snack() dereferences it, so a test may ask for the snack
    // bar's message only after open().
    std::unique_ptr<HullmarkApp> app;
    AdminScreen *admin = nullptr;

    FolderApp()
    {
        // Both asset files point at a path that does not exist. The tests still count on a
        // template after the load: they take templates().first(), and the restore summary expects
        // exactly one.
        const QString missingAsset = QStringLiteral("/nonexistent/hullmark-asset.txt");
        state.setAssetFiles(missingAsset, missingAsset);
        state.setAutoBackup(std::make_unique<AutoBackup>(state, settings));
        await(state.load());
    }

    // Kept apart from the constructor so that a test can first start an inspection or put photos
    // into the folder. A failed QVERIFY returns from this function only, so the calling test goes
    // on after it.
    void open()
    {
        app = std::make_unique<HullmarkApp>(repository, state, platform);
        app->resize(1100, 760);
        app->show();
        admin = new AdminScreen(*app);
        app->navigator().push(admin);
        QVERIFY(waitUntil([&] { return app->navigator().top() == admin && admin->isVisible(); }));
    }

    QString snack() const { return app->snackBar().message(); }
};

} // namespace

// Each test builds a FolderApp of its own, so no file, setting or picker answer carries over from
// one to the next.
class TestBackupScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backUpThenAddWhatIsMissing();
    void automaticBackupSetUpAndOff();
    void replaceEverythingLeavesTheStateWritable();
    void cancelledBackupLeavesNoFile();
};

void TestBackupScreen::backUpThenAddWhatIsMissing()
{
    FolderApp f;
    const QString id = await(f.state.startInspection(f.state.templates().first(), {}))->id;
    f.open();
    AdminScreen *admin = f.admin;
    FakePlatform &platform = f.platform;

    const QString archive = f.dir.filePath(QStringLiteral("out.zip"));
    platform.saveAnswers = {archive};
    click(findButton(admin, QStringLiteral("Back up everything...")));
    // The wait looks only at the start of the message and the comparison after it at the whole, so
    // a wrong file name shows up as a readable difference and not as a timeout.
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Backed up")); }));
    QCOMPARE(f.snack(), QStringLiteral("Backed up to out.zip"));
    QVERIFY(QFile::exists(archive));
    QCOMPARE(platform.calls.last().kind, QStringLiteral("save"));
    QVERIFY(platform.calls.last().suggestedName.startsWith(QStringLiteral("Hullmark backup ")));
    QCOMPARE(platform.calls.last().extension, QStringLiteral("zip"));
    // The backup's own dialog has to be gone first, or ModalDialog::current() could still return
    // it when the restore summary is looked for.
    QVERIFY(waitForNoDialog());

    // The inspection is lost here, then restored.
    const QString file = QDir(f.data).filePath(QStringLiteral("inspection__%1.json").arg(id));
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
    // No second restore can be started while the summary is open. The end of the test checks that
    // the button comes back.
    QVERIFY(!findButton(admin, QStringLiteral("Restore from a backup..."))->isEnabled());
    click(findButton(summary, QStringLiteral("Add what is missing")));
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Added")); }, 20000));
    // Only the inspection removed above is missing from the folder. A count above 1 would mean
    // that files still in place, such as the template, were added again.
    QCOMPARE(f.snack(), QStringLiteral("Added 1 file(s) from the backup"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(f.state.inspections().size(), 1);
    QCOMPARE(f.state.inspections().first()->id(), id);
    QVERIFY(waitUntil([&] {
        // The button is looked up anew on every try and may be null, so the wait also holds if the
        // screen rebuilds its buttons meanwhile.
        const QAbstractButton *restore = findButton(admin, QStringLiteral("Restore from a backup..."));
        return restore != nullptr && restore->isEnabled();
    }));
}

void TestBackupScreen::replaceEverythingLeavesTheStateWritable()
{
    FolderApp f;
    f.open();
    const QString archive = f.dir.filePath(QStringLiteral("out.zip"));
    f.platform.saveAnswers = {archive};
    click(findButton(f.admin, QStringLiteral("Back up everything...")));
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Backed up")); }));
    QVERIFY(waitForNoDialog());

    f.platform.openAnswers = {archive};
    click(findButton(f.admin, QStringLiteral("Restore from a backup...")));
    QVERIFY(waitUntil([] {
        return ModalDialog::current() != nullptr
            && ModalDialog::current()->objectName() == QStringLiteral("restoreSummary");
    }));
    click(findButton(ModalDialog::current(), QStringLiteral("Replace everything")));
    // The confirmation has a "Replace everything" button just as the summary does. Without the
    // check of the object name, the summary still being open would satisfy this wait and the next
    // click would land on it again.
    QVERIFY(waitUntil([] {
        return ModalDialog::current() != nullptr
            && findButton(ModalDialog::current(), QStringLiteral("Replace everything")) != nullptr
            && ModalDialog::current()->objectName() != QStringLiteral("restoreSummary");
    }));
    click(findButton(ModalDialog::current(), QStringLiteral("Replace everything")));
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Backup restored.")); }, 20000));
    // The state loaded again over the restored folder takes changes as before.
    QVERIFY2(!f.state.readOnly(), qPrintable(f.state.readOnlyReason()));
    const std::shared_ptr<Inspection> started
        = await(f.state.startInspection(f.state.templates().first(), {}));
    // This inspection was started after the archive was written, so its file can only come from a
    // save made after the restore.
    QVERIFY(QFile::exists(QDir(f.data).filePath(QStringLiteral("inspection__%1.json").arg(started->id))));
}

// "Cancel" in the progress dialog while the files are read: no archive, no temporary file beside
// it, and the snack bar says so.
void TestBackupScreen::cancelledBackupLeavesNoFile()
{
    FolderApp f;
    // Enough photos that the backup is still reading them when Cancel is clicked; written
    // straight into the folder, as the backup lists it.
    QByteArray photo(256 * 1024, 'x');
    photo[0] = char(0xFF);
    photo[1] = char(0xD8);
    photo[2] = char(0xFF);
    // 400 files of 256 KiB make 100 MiB to read. QFile creates no folders, so the photos folder
    // must already exist once FolderApp is built.
    for (int n = 0; n < 400; ++n) {
        QFile file(QDir(f.data).filePath(QStringLiteral("photos/photo__%1.jpg").arg(newId())));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(photo), photo.size());
    }
    f.open();
    // A folder used for nothing else, so that any entry found in it later was left by the backup.
    const QString out = f.dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString archive = out + QStringLiteral("/backup.zip");
    f.platform.saveAnswers = {archive};
    click(findButton(f.admin, QStringLiteral("Back up everything...")));
    QVERIFY(waitUntil([] {
        return ModalDialog::current() != nullptr
            && findButton(ModalDialog::current(), QStringLiteral("Cancel")) != nullptr;
    }));
    click(findButton(ModalDialog::current(), QStringLiteral("Cancel")));
    // "Back" starts both "Backup cancelled" and "Backed up to ...". If the backup finishes before
    // the cancel takes effect, the wait still ends and the next line reports the difference at
    // once.
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Back")); }, 20000));
    QCOMPARE(f.snack(), QStringLiteral("Backup cancelled"));
    QVERIFY(waitForNoDialog());
    // Hidden and system entries are listed too, so a temporary file with a leading dot would be
    // found.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    // The next backup runs as usual.
    f.platform.saveAnswers = {archive};
    click(findButton(f.admin, QStringLiteral("Back up everything...")));
    // The message left from before, "Backup cancelled", does not start with "Backed up", so only
    // the new backup can end this wait.
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Backed up")); }, 60000));
    QVERIFY(QFile::exists(archive));
}

void TestBackupScreen::automaticBackupSetUpAndOff()
{
    FolderApp f;
    f.open();
    QVERIFY(hasLabel(f.admin, QStringLiteral("Automatic backups are off.")));
    const QString usb = f.dir.filePath(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(usb));
    f.platform.folderAnswers = {usb};
    click(findButton(f.admin, QStringLiteral("Automatic backup...")));
    ModalDialog *count = waitForDialog();
    QVERIFY(count != nullptr);
    QCOMPARE(textQuestionField(count)->text(), QStringLiteral("7"));
    // Differs from the 7 offered, so the check of keep() below proves that the typed number was
    // taken over and not the default.
    textQuestionField(count)->setText(QStringLiteral("3"));
    click(findButton(count, QStringLiteral("Save")));
    QVERIFY(waitUntil([&] { return f.snack().startsWith(QStringLiteral("Automatic backups go to")); }));
    QCOMPARE(f.state.autoBackup()->folder(), usb);
    QCOMPARE(f.state.autoBackup()->keep(), 3);
    // The day's first is written at once.
    QVERIFY(waitUntil([&] { return QDir(usb).entryList(QDir::Files).size() == 1; }, 20000));
    QVERIFY(QDir(usb).entryList(QDir::Files).first().startsWith(QStringLiteral("Hullmark backup ")));

    QVERIFY(waitUntil(
        [&] { return findButton(f.admin, QStringLiteral("Turn off automatic backups")) != nullptr; }));
    click(findButton(f.admin, QStringLiteral("Turn off automatic backups")));
    // Read straight after the click without a wait: turning off has to clear the folder at once,
    // while the label below may follow later.
    QCOMPARE(f.state.autoBackup()->folder(), QString());
    QVERIFY(waitUntil([&] { return hasLabel(f.admin, QStringLiteral("Automatic backups are off.")); }));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(TestBackupScreen)
#include "test_backup_screen.moc"
