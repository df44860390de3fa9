#include "app/start_up.h"

#include "app/quit_questions.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "export/save_file.h"
#include "state/app_state.h"
#include "state/auto_backup.h"
#include "state/error_text.h"
#include "store/repository.h"
#include "store/storage.h"
#include "ui/kit/hullmark_app.h"

#include <QApplication>
#include <QDir>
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

// Writes the file of each inspection into the folder, under its file name in the store; the
// reason of the first failure, or empty.
QString saveCopies(const QList<std::shared_ptr<Inspection>> &inspections, const QString &folder)
{
    try {
        for (const std::shared_ptr<Inspection> &inspection : inspections)
            saveAtomically(QDir(folder).filePath(keyFileName(Repository::inspectionKey(inspection->id))),
                           Repository::inspectionBytes(*inspection));
    } catch (...) {
        return errorText(std::current_exception());
    }
    return {};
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

std::optional<int> claimDataFolder(SingleInstance &instance, const std::function<void(const QString &)> &tell)
{
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        return std::nullopt;
    case SingleInstance::Claim::broughtForward:
        return 0;
    case SingleInstance::Claim::alreadyOpen:
        break;
    }
    tell(QStringLiteral("Hullmark is already open with this data folder."));
    return 1;
}

void showNotice(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Hullmark"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void bringToFront(QWidget &window)
{
    if (window.isMinimized())
        window.showNormal();
    window.raise();
    window.activateWindow();
}

int saveBeforeQuit(AppState &state, QuitQuestions &questions)
{
    for (;;) {
        // Both kinds are written whatever became of the other.
        const std::exception_ptr templates = waitFor(state.flushTemplates(), 30000);
        const std::exception_ptr inspections = waitFor(state.flushInspections(), 30000);
        if (!templates && !inspections)
            return 0;
        QString reason = errorText(templates ? templates : inspections);
        for (bool tryAgain = false; !tryAgain;) {
            const QList<std::shared_ptr<Inspection>> unsaved = state.unsavedInspections();
            switch (questions.ask(reason, !unsaved.isEmpty())) {
            case QuitChoice::tryAgain:
                tryAgain = true;
                break;
            case QuitChoice::quitWithoutSaving:
                return 1;
            case QuitChoice::saveCopy: {
                const QString folder = questions.pickFolder();
                if (folder.isEmpty())
                    break; // asked again
                const QString problem = saveCopies(unsaved, folder);
                if (problem.isEmpty())
                    return 0;
                reason = problem;
                break;
            }
            }
        }
    }
}

int runUntilClosed(std::unique_ptr<HullmarkApp> window, AppState &state, QuitQuestions &questions)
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
    const int saved = saveBeforeQuit(state, questions);
    // With every change on disk: the automatic backup, when something changed since the last.
    // The window is gone by then: a quit signal stops it rather than wait for it unseen.
    if (AutoBackup *automatic = state.autoBackup(); automatic != nullptr && saved == 0) {
        const QMetaObject::Connection stop
            = QObject::connect(&quitSignals, &QuitSignals::quitRequested, automatic, &AutoBackup::cancel);
        (void)waitFor(QFuture<void>(automatic->runIfDue(AutoBackup::Moment::quit)), 0);
        QObject::disconnect(stop);
    }
    return status != 0 ? status : saved;
}
