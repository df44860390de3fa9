#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class HullmarkApp;
class QuitQuestions;
class QWidget;
class SingleInstance;
class Storage;

// Start-up and shut-down steps of the program that wait on the store while the user-interface
// event loop keeps running.

// Runs the event loop until the future is finished or the time is up (0: no limit); the
// error of a finished future, or nullptr.
std::exception_ptr waitFor(QFuture<void> future, int timeoutMs);

// Start-up failed: one message naming the data folder and the system's reason.
void showStartError(const Storage &storage, const std::exception_ptr &error);

// Claims the data folder for this process (SingleInstance::claim). None when this process goes
// on with it; otherwise the exit status: 0 when the copy already running comes to the front, 1
// after `tell` has given the user the message that the folder is open in another copy.
std::optional<int> claimDataFolder(SingleInstance &instance,
                                   const std::function<void(const QString &)> &tell);

// A message box with the text, for claimDataFolder.
void showNotice(const QString &text);

// Shows the window, restored when minimised, above the others and active.
void bringToFront(QWidget &window);

// Waits for every pending save; while changes cannot be written, asks whether to try again,
// save copies of the unsaved inspections into another folder (under their file names of the
// store) or quit without them. 0 when everything is on disk or copied, 1 when the user quits
// without saving.
int saveBeforeQuit(AppState &state, QuitQuestions &questions);

// Shows the window and runs until it is closed, by the user or, without questions, on SIGTERM,
// SIGINT or SIGHUP; then, with the window gone, saves (saveBeforeQuit). The program's exit
// status: 0 after an orderly quit, also on a signal.
int runUntilClosed(std::unique_ptr<HullmarkApp> window, AppState &state, QuitQuestions &questions);
