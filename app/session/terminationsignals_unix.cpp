// SPDX-License-Identifier: MIT
#include "terminationsignals.h"

#include "eventloop.h"
#include "terminationhandler_unix.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

// The handler may only do async-signal-safe things: it sets a flag and
// writes one byte that wakes the event loop.
static int s_wakeUp[2] = {-1, -1}; // read end, write end
static volatile sig_atomic_t s_requested = 0;

static void onTerminationSignal(int)
{
    const int savedErrno = errno;
    s_requested = 1;
    const char byte = 0;
    // A full socket already holds a wake-up; losing this byte is harmless.
    [[maybe_unused]] const ssize_t written = ::write(s_wakeUp[1], &byte, 1);
    errno = savedErrno;
}

void catchTerminationSignals()
{
    if (s_wakeUp[0] == -1 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, s_wakeUp) == 0) {
        for (int end : s_wakeUp) {
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
            ::fcntl(end, F_SETFL, O_NONBLOCK);
        }
        setTerminationHandler(onTerminationSignal);
    }
    // The supervisor of a handed connection holds them back across its fork;
    // one that came meanwhile is handled now.
    unblockTerminationSignals();
}

void quitOnTerminationSignals()
{
    if (s_wakeUp[0] == -1)
        return;
    auto *notifier = new QSocketNotifier(s_wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(s_wakeUp[0], bytes, sizeof bytes) > 0) {}
        endEventLoop();
    });
}

bool terminationRequested()
{
    return s_requested != 0;
}
