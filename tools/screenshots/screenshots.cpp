// Renders every screen offscreen, over a prepared store in a temporary folder, at a wide and
// a narrow window size, into PNG files:
//   hullmark_screenshots [output folder]     (default: ./screenshots)
// With --2x, five pages at the wide size with a scale factor of 2, as on a high-density screen,
// into "{page}_1280x800@2x.png" (2560 x 1600 pixels):
//   hullmark_screenshots --2x [output folder]

#include "state/app_state.h"
#include "state/auto_backup.h"
#include "state/inspection_controller.h"
#include "state/inspection_entry.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "tools/screenshots/shot_set.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/inspection/inspection_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace screenshots;

namespace {

QAbstractButton *findButtonByText(QWidget &root, const QString &text)
{
    for (QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool doubled = argc > 1 && qstrcmp(argv[1], "--2x") == 0;
    if (doubled)
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    const int folderArgument = doubled ? 2 : 1;
    const QString outDir = argc > folderArgument ? QString::fromLocal8Bit(argv[folderArgument])
                                                 : QStringLiteral("screenshots");
    QDir().mkpath(outDir);

    QTemporaryDir dataDir;
    IoStorage storage(dataDir.path());
    Repository repository(storage);
    AppState state(repository);
    // Automatic backups set up, as the admin area shows them; the settings apart from the user's.
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    state.setAutoBackup(std::make_unique<AutoBackup>(state, settings));
    state.autoBackup()->setUp(QStringLiteral("/media/usb/Hullmark backups"), AutoBackup::defaultKeep);
    QFuture<void> loading = state.load();
    while (!loading.isFinished())
        spin(10);
    ShotSet set(state);
    const QList<QSize> sizes
        = doubled ? QList<QSize> {QSize(1280, 800)} : QList<QSize> {QSize(1280, 800), QSize(600, 900)};
    // The pages of the high-density set: a list, a section's questions, a question with its
    // photos, the findings and the export page, each with icons of several sizes.
    const QStringList doubledPages {QStringLiteral("home_inspections"), QStringLiteral("section_topics"),
                                    QStringLiteral("topic"), QStringLiteral("findings"),
                                    QStringLiteral("export")};

    // The same folder, as a later start finds it with a sync tool's conflict copy of the first
    // inspection and a hand-made copy of the first template beside them.
    QFuture<void> flushing = state.flushInspections();
    while (!flushing.isFinished())
        spin(10);
    QTemporaryDir copiesDir;
    const auto copyFile = [&](const QString &from, const QString &to) {
        QFile::copy(QDir(dataDir.path()).filePath(from), QDir(copiesDir.path()).filePath(to));
    };
    for (const QString &name : QDir(dataDir.path()).entryList(QDir::Files))
        copyFile(name, name);
    QDir(dataDir.path()).mkpath(QStringLiteral("photos"));
    QDir(copiesDir.path()).mkpath(QStringLiteral("photos"));
    for (const QString &name : QDir(dataDir.path() + QStringLiteral("/photos")).entryList(QDir::Files))
        copyFile(QStringLiteral("photos/") + name, QStringLiteral("photos/") + name);
    const QString inspectionId = state.inspections().first()->id();
    const QString templateId = state.templates().first()->id;
    copyFile(QStringLiteral("inspection__%1.json").arg(inspectionId),
             QStringLiteral("inspection__%1 (Kapitan-PC conflicted copy 2026-12-01).json").arg(inspectionId));
    copyFile(QStringLiteral("template__%1.json").arg(templateId),
             QStringLiteral("template__%1 - Copy.json").arg(templateId));
    // And an inspection file cut short, which the start leaves out and lists.
    QFile broken(QDir(copiesDir.path()).filePath(QStringLiteral("inspection__cut-short.json")));
    if (broken.open(QIODevice::WriteOnly))
        broken.write("{\"id\": \"cut-short\", \"answ");
    broken.close();
    IoStorage storageWithCopies(copiesDir.path());
    Repository repositoryWithCopies(storageWithCopies);
    AppState withCopies(repositoryWithCopies);
    QFuture<void> loadingCopies = withCopies.load();
    while (!loadingCopies.isFinished())
        spin(10);
    // The same folder on a disk that takes no writes.
    IoStorage readOnlyStorage(copiesDir.path());
    readOnlyStorage.setFaultHook([](AtomicWriteStep) { return true; });
    Repository readOnlyRepository(readOnlyStorage);
    AppState readOnly(readOnlyRepository);
    QFuture<void> loadingReadOnly = readOnly.load();
    while (!loadingReadOnly.isFinished())
        spin(10);

    // A new data folder: the register has nothing to list yet.
    QTemporaryDir emptyDir;
    IoStorage emptyStorage(emptyDir.path());
    Repository emptyRepository(emptyStorage);
    AppState empty(emptyRepository);
    QFuture<void> loadingEmpty = empty.load();
    while (!loadingEmpty.isFinished())
        spin(10);

    const QList<Shot> copyShots {
        {QStringLiteral("home_copies"), [](HullmarkApp &) {}},

        {QStringLiteral("home_unreadable_details"),
         [](HullmarkApp &app) {
             if (QAbstractButton *details = findButtonByText(app, QStringLiteral("Details")))
                 details->click();
         }},
        {QStringLiteral("home_template_copies"),
         [](HullmarkApp &app) {
             auto *home = qobject_cast<HomeScreen *>(app.navigator().top());
             home->setCurrentTab(1);
             // The copy stands after the templates: scrolled to the end of the list.
             for (QScrollArea *area : home->findChildren<QScrollArea *>()) {
                 if (area->isVisible())
                     area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
             }
         }},
        {QStringLiteral("copy_overview"), [&withCopies](HullmarkApp &app) {
             QFuture<std::shared_ptr<Inspection>> opening
                 = withCopies.openInspection(withCopies.inspectionCopies().first());
             while (!opening.isFinished())
                 spin(10);
             app.navigator().push(
                 new InspectionShell(app, opening.result(), nullptr, InspectionController::Access::readOnly));
         }}};

    int written = 0;
    const auto renderShot = [&](Repository &repo, AppState &shown, const Shot &shot, const QSize &size) {
        HullmarkApp window(repo, shown, set.platform());
        window.resize(size);
        window.show();
        spin(150);
        shot.setUp(window);
        spin(400);
        const QString file = QStringLiteral("%1/%2_%3x%4%5.png")
                                 .arg(outDir, shot.name)
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(doubled ? QStringLiteral("@2x") : QString());
        if (ShotSet::render(&window).save(file))
            ++written;
        else
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
        if (ModalDialog *dialog = ModalDialog::current())
            dialog->reject();
        spin(50);
    };
    if (doubled) {
        for (const Shot &shot : set.shots()) {
            if (doubledPages.contains(shot.name))
                renderShot(repository, state, shot, sizes.first());
        }
        std::printf("%d screenshots in %s\n", written, qPrintable(QDir(outDir).absolutePath()));
        return written == doubledPages.size() ? 0 : 1;
    }
    for (const QSize &size : sizes) {
        set.resetPin(); // each size starts without a PIN
        for (const Shot &shot : set.shots())
            renderShot(repository, state, shot, size);
        for (const Shot &shot : copyShots)
            renderShot(repositoryWithCopies, withCopies, shot, size);
        renderShot(readOnlyRepository, readOnly, {QStringLiteral("home_read_only"), [](HullmarkApp &) {}},
                   size);
        renderShot(
            emptyRepository, empty,
            {QStringLiteral("register_empty"),
             [](HullmarkApp &app) {
                 qobject_cast<HomeScreen *>(app.navigator().top())->setCurrentTab(HomeScreen::findingsTab);
             }},
            size);
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(QDir(outDir).absolutePath()));
    return written == (set.shots().size() + copyShots.size() + 2) * sizes.size() ? 0 : 1;
}
