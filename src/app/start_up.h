#pragma once

#include <QFuture>
#include <QString>

#include <exception>

class Storage;

// Start-up and shut-down steps of the program that wait on the store while the user-interface
// event loop keeps running.

// Runs the event loop until the future is finished or the time is up (0: no limit); the
// error of a finished future, or nullptr.
std::exception_ptr waitFor(QFuture<void> future, int timeoutMs);

// Start-up failed: one message naming the data folder and the system's reason.
void showStartError(const Storage &storage, const std::exception_ptr &error);
