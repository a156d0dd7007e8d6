// SPDX-License-Identifier: MIT
#include "stopsignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

// The handler may only do async-signal-safe things: it writes one byte that
// wakes the event loop.
static int s_wakeUp[2] = {-1, -1}; // read end, write end

static void onStopSignal(int)
{
    const int savedErrno = errno;
    const char byte = 0;
    // A full socket already holds a wake-up; losing this byte is harmless.
    [[maybe_unused]] const ssize_t written = ::write(s_wakeUp[1], &byte, 1);
    errno = savedErrno;
}

void quitOnStopSignals()
{
    if (s_wakeUp[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, s_wakeUp) != 0)
        return;
    for (int end : s_wakeUp) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    }
    auto *notifier = new QSocketNotifier(s_wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(s_wakeUp[0], bytes, sizeof bytes) > 0) {}
        QCoreApplication::exit(0);
    });

    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
