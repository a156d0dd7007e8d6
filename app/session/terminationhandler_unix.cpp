// SPDX-License-Identifier: MIT
#include "terminationhandler_unix.h"

#include <csignal>

namespace {

// What a screensaver host, a lock screen or a terminal ends a program with.
constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

void setTerminationSignalsBlocked(bool blocked)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : kTerminationSignals)
        sigaddset(&signals, signal);
    ::sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &signals, nullptr);
}

} // namespace

void setTerminationHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminationSignals)
        ::sigaction(signal, &action, nullptr);
}

void blockTerminationSignals()
{
    setTerminationSignalsBlocked(true);
}

void unblockTerminationSignals()
{
    setTerminationSignalsBlocked(false);
}
