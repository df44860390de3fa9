#include "app/dialog_image_picker.h"
#include "app/dialog_quit_questions.h"
#include "app/dialog_signature_asker.h"
#include "app/first_paint_quit.h"
#include "app/single_instance.h"
#include "app/start_up.h"
#include "app_version.h"
#include "state/app_state.h"
#include "state/auto_backup.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/kit/desktop_platform.h"
#include "ui/kit/hullmark_app.h"

#include <QApplication>
#include <QSettings>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hullmark"));
    QApplication::setApplicationVersion(appversion::version);

    // One copy writes to a data folder; a second start brings the first one forward. Held
    // until the last save at quit.
    SingleInstance instance(defaultDataFolder());
    if (const std::optional<int> status = claimDataFolder(instance, &showNotice))
        return *status;

    const std::unique_ptr<Storage> storage = makeStorage();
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
                     [shown = window.get()] { bringToFront(*shown); });
    // Start-up benchmarks measure until the first frame.
    if (qEnvironmentVariableIsSet(FirstPaintQuit::environmentVariable))
        new FirstPaintQuit(*window);
    // The day's first backup, in the background; a failure shows once and work goes on.
    state.setAutoBackup(std::make_unique<AutoBackup>(state, settings));
    QObject::connect(state.autoBackup(), &AutoBackup::failed, window.get(),
                     [shown = window.get()](const QString &message) { shown->showSnackBar(message); });
    (void)state.autoBackup()->runIfDue(AutoBackup::Moment::start);
    DialogQuitQuestions questions;
    return runUntilClosed(std::move(window), state, questions);
}
