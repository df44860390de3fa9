#include "app/start_up.h"

#include "app/quit_signals.h"
#include "state/app_state.h"
#include "state/error_text.h"
#include "store/storage.h"
#include "ui/kit/hullmark_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace {

// The system's reason why the folder cannot be created or listed; empty when it can.
QString folderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    if (!error)
        std::filesystem::directory_iterator(path, error);
    return error ? QString::fromStdString(error.message()) : QString();
}

} // namespace

std::exception_ptr waitFor(QFuture<void> future, int timeoutMs)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        if (timeoutMs > 0)
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        loop.exec();
    }
    if (!future.isFinished())
        return std::make_exception_ptr(std::runtime_error("The data folder did not answer in time."));
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void showStartError(const Storage &storage, const std::exception_ptr &error)
{
    const QString folder = storage.describeLocation();
    QString reason = folderProblem(folder);
    if (reason.isEmpty())
        reason = errorText(error);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Hullmark"),
                    QStringLiteral("Hullmark cannot start because its data folder cannot be opened."),
                    QMessageBox::Ok);
    box.setInformativeText(folder.isEmpty() ? reason
                                            : QStringLiteral("Folder: %1\n\nReason: %2").arg(folder, reason));
    box.exec();
}

int runUntilClosed(std::unique_ptr<HullmarkApp> window, AppState &state)
{
    // A signal closes the window as the user would, only without questions; the saves are
    // then flushed below like after any close.
    const QuitSignals quitSignals;
    HullmarkApp *const shown = window.get();
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, shown, [shown] {
        shown->closeWithoutQuestions();
        // A dialog open over the window is a window of its own and would keep the program
        // running; it closes with the main window below.
        if (!shown->isVisible())
            QCoreApplication::quit();
    });
    window->show();
    const int status = QApplication::exec();

    // The window is gone; open inspections close with it and save. Wait for every pending
    // and running save so that the last change reaches the disk.
    window.reset();
    if (const std::exception_ptr error = waitFor(state.flushTemplates(), 30000)) {
        QMessageBox::critical(nullptr, QStringLiteral("Hullmark"),
                              QStringLiteral("Could not save the template: %1").arg(errorText(error)));
        return status == 0 ? 1 : status;
    }
    if (const std::exception_ptr error = waitFor(state.flushInspections(), 30000)) {
        QMessageBox::critical(nullptr, QStringLiteral("Hullmark"),
                              QStringLiteral("Could not save the inspection: %1").arg(errorText(error)));
        return status == 0 ? 1 : status;
    }
    return status;
}
