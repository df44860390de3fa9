#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <memory>

class AppState;
class HullmarkApp;
class Storage;

// Start-up and shut-down steps of the program that wait on the store while the user-interface
// event loop keeps running.

// Runs the event loop until the future is finished or the time is up (0: no limit); the
// error of a finished future, or nullptr.
std::exception_ptr waitFor(QFuture<void> future, int timeoutMs);

// Start-up failed: one message naming the data folder and the system's reason.
void showStartError(const Storage &storage, const std::exception_ptr &error);

// Shows the window and runs until it is closed, by the user or, without questions, on SIGTERM,
// SIGINT or SIGHUP; then, with the window gone, waits for every pending save. The program's
// exit status: 0 after an orderly quit, also on a signal.
int runUntilClosed(std::unique_ptr<HullmarkApp> window, AppState &state);
