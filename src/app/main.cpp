#include "app/dialog_image_picker.h"
#include "app/start_up.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/desktop_platform.h"
#include "ui/hullmark_app.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hullmark"));

    const std::unique_ptr<Storage> storage = makeStorage();
    Repository repository(*storage);
    AppState state(repository);
    state.setImagePicker(std::make_unique<DialogImagePicker>());

    // Everything stored is in memory before the first window; never start half-loaded.
    if (const std::exception_ptr error = waitFor(state.load(), 0)) {
        showStartError(*storage, error);
        return 1;
    }

    DesktopPlatform platform;
    auto window = std::make_unique<HullmarkApp>(repository, state, platform);
    window->show();
    const int status = QApplication::exec();

    // The window is gone; open inspections close with it and save. Wait for every pending
    // and running save so that the last change reaches the disk.
    window.reset();
    if (const std::exception_ptr error = waitFor(state.flushInspections(), 30000)) {
        QMessageBox::critical(nullptr, QStringLiteral("Hullmark"),
                              QStringLiteral("Could not save the inspection: %1").arg(errorText(error)));
        return status == 0 ? 1 : status;
    }
    return status;
}
