/*
 * Passes signals from a handler to the event loop as single bytes. onSignal() writes the number,
 * the notifier wakes the loop, and readSignals() emits quitRequested() per byte. The handler can
 * reach no object, so the sockets are shared at file level. They must exist before the handlers
 * are installed and outlive them.
 */
#include "app/quit_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The order pairs each signal with its m_previous entry.
constexpr int handledSignals[3] = {SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read on the event loop. Both ends never block: a burst of
// signals that fills the buffer loses only repeats of a quit already asked for.
int signalSockets[2] = {-1, -1};

extern "C" void onSignal(int signalNumber)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

[[noreturn]] void failWith(const char *what)
{
    throw std::system_error(errno, std::system_category(), what);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (signalSockets[0] >= 0)
        throw std::logic_error("Only one QuitSignals may exist at a time.");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0)
        failWith("Cannot create the signal socket pair");

    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // system calls interrupted by the signal carry on
    for (int i = 0; i < 3; ++i)
        ::sigaction(handledSignals[i], &action, &m_previous[i]);
}

QuitSignals::~QuitSignals()
{
    // Handlers go back first, or a late signal would write to a closed descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(handledSignals[i], &m_previous[i], nullptr);
    // Deleted here, since as a child it would outlive the sockets it watches.
    delete m_notifier;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

void QuitSignals::readSignals()
{
    unsigned char buffer[16];
    for (;;) {
        // Reads until the socket is empty: SIGTERM and SIGINT pending together arrive as bytes 15
        // and 2, giving two emits.
        const ssize_t n = ::read(signalSockets[1], buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT quitRequested(buffer[i]);
    }
}
