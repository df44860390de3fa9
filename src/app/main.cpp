#include "app/dialog_image_picker.h"
#include "app/dialog_quit_questions.h"
#include "app/dialog_signature_asker.h"
#include "app/first_paint_quit.h"
#include "app/single_instance.h"
#include "app/start_up.h"
#include "app_version.h"
#include "cli/command_line.h"
#include "cli/command_runner.h"
#include "state/app_state.h"
#include "state/auto_backup.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/kit/desktop_platform.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/navigator.h"
#include "ui/screens/home/inspection_file_flow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    // Any argument but --data-dir is a command, run without a window.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParsedCommandLine parsed = parseCommandLine(arguments);
    if (!parsed.invocation || parsed.invocation->command != Invocation::Command::window)
        return runCommandLine(argc, argv, parsed);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hullmark"));
    QApplication::setApplicationVersion(appversion::version);
    const QString givenFolder = parsed.invocation->dataDir;
    const QString dataFolder
        = givenFolder.isEmpty() ? defaultDataFolder() : QDir::cleanPath(QDir(givenFolder).absolutePath());

    // One copy writes to a data folder; a second start brings the first one forward, handing
    // it the inspection file it was started to open. Held until the last save at quit.
    SingleInstance instance(dataFolder);
    instance.setFileToOpen(parsed.invocation->openFile);
    if (const std::optional<int> status = claimDataFolder(instance, &showNotice))
        return *status;

    const std::unique_ptr<Storage> storage
        = givenFolder.isEmpty() ? makeStorage() : std::make_unique<IoStorage>(dataFolder);
    Repository repository(*storage);
    AppState state(repository);
    // The user's settings (the window's place, the last photo folder), not the data folder's.
    QSettings settings(QStringLiteral("Hullmark"), QStringLiteral("Hullmark"));
    state.setImagePicker(std::make_unique<DialogImagePicker>(&settings));
    state.setSignatureAsker(std::make_unique<DialogSignatureAsker>());

    // Everything stored is in memory before the first window; never start half-loaded.
    if (const std::exception_ptr error = waitFor(state.load(), 0)) {
        showStartError(*storage, error);
        return 1;
    }

    DesktopPlatform platform;
    auto window = std::make_unique<HullmarkApp>(repository, state, platform);
    window->rememberPlaceIn(&settings);
    QObject::connect(&instance, &SingleInstance::comeForwardRequested, window.get(),
                     [shown = window.get()](const QString &file) {
                         bringToFront(*shown);
                         if (Page *top = shown->navigator().top(); top && !file.isEmpty())
                             (void)openInspectionFile(top, file);
                     });
    // Start-up benchmarks measure until the first frame.
    if (qEnvironmentVariableIsSet(FirstPaintQuit::environmentVariable))
        new FirstPaintQuit(*window);
    // The day's first backup, in the background; a failure shows once and work goes on.
    state.setAutoBackup(std::make_unique<AutoBackup>(state, settings));
    QObject::connect(state.autoBackup(), &AutoBackup::failed, window.get(),
                     [shown = window.get()](const QString &message) { shown->showSnackBar(message); });
    (void)state.autoBackup()->runIfDue(AutoBackup::Moment::start);
    // An inspection file opened from the file manager goes through the home page's import.
    if (const QString file = parsed.invocation->openFile; !file.isEmpty()) {
        QTimer::singleShot(0, window.get(), [shown = window.get(), file] {
            if (Page *top = shown->navigator().top())
                (void)openInspectionFile(top, QFileInfo(file).absoluteFilePath());
        });
    }
    DialogQuitQuestions questions;
    return runUntilClosed(std::move(window), state, questions);
}
