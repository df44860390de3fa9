// A stand-in for the program, run by test_quit_signals as a child process: the store in the
// folder given as the argument, the state loaded, a new inspection open in a controller and the
// main window, run by the program's own runUntilClosed. Once the window runs, it types remarks
// (written only after the delay), with a third argument "dialog" also opens a question over the
// window, prints "ready <inspection id>" and waits to be ended.

#include "app/dialog_quit_questions.h"
#include "app/start_up.h"
#include "state/app_state.h"
#include "state/inspection_controller.h"
#include "store/io_storage.h"
#include "store/repository.h"
#include "ui/kit/desktop_platform.h"
#include "ui/kit/hullmark_app.h"
#include "ui/kit/modal_dialog.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool withDialog = argc > 3 && qstrcmp(argv[3], "dialog") == 0;
    IoStorage storage(QString::fromLocal8Bit(argv[1]));
    const QString remarks = QString::fromLocal8Bit(argv[2]);
    Repository repository(storage);
    AppState state(repository);
    if (waitFor(state.load(), 0))
        return 3;
    std::shared_ptr<Inspection> inspection;
    if (waitFor(state.startInspection(state.templates().constFirst(), {})
                    .then([&](std::shared_ptr<Inspection> made) { inspection = std::move(made); }),
                0))
        return 4;
    InspectionController controller(state, inspection, repository);

    DesktopPlatform platform;
    auto window = std::make_unique<HullmarkApp>(repository, state, platform);
    QTimer::singleShot(0, &controller, [&] {
        if (withDialog)
            (void)askConfirmation(window.get(),
                                  {QStringLiteral("Delete inspection?"), QStringLiteral("Sure?"),
                                   QStringLiteral("Cancel"), QStringLiteral("Delete"), true});
        controller.setRemarks(inspection->tmpl.sections.constFirst().topics.constFirst(), remarks);
        std::printf("ready %s\n", qPrintable(inspection->id));
        std::fflush(stdout);
    });
    DialogQuitQuestions questions;
    return runUntilClosed(std::move(window), state, questions);
}
