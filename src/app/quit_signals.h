#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// Turns the signals with which the system ends a program (SIGTERM at log-out and shut-down,
// SIGINT and SIGHUP from a terminal) into quitRequested() on the event loop, so that the program
// can close its window and save instead of ending on the spot. A signal handler may do next to
// nothing, so it only writes the signal's number into a socket pair whose other end is watched
// by the event loop. One instance at a time; it restores the earlier handlers when destroyed.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals &) = delete;
    QuitSignals &operator=(const QuitSignals &) = delete;

Q_SIGNALS:
    void quitRequested(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous[3] = {};
};
