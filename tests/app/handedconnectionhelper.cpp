// SPDX-License-Identifier: MIT
// corvale-handedconnection-helper: the program's start-up around a
// connection handed over by a lock screen, without the toolkit, and the
// lock screen's SIGTERM to the supervisor at once after the fork, sent by
// the drawing side as soon as it runs. Ends with 0 once that signal, passed
// on, has reached the drawing side's handler; whichever side was not ready
// for it dies of it instead.
#include "handedconnection.h"
#include "terminationsignals.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <csignal>

constexpr int kExitNotSupervised = 3; // no connection handed over: nothing was forked
constexpr int kExitNoSignal = 4;      // the signal never reached the drawing side
constexpr int kSignalWaitMs = 30000;  // ms, for the passed-on signal: only a lost one fails on a busy machine
constexpr useconds_t kLookUs = 1000;  // us, between looks; the signal cuts the sleep short

int main()
{
    const pid_t started = ::getpid();
    const int supervisorCode = superviseHandedConnection();
    if (supervisorCode >= 0)
        return supervisorCode;
    if (::getpid() == started)
        return kExitNotSupervised;

    ::kill(::getppid(), SIGTERM);
    catchTerminationSignals();
    QElapsedTimer waited;
    waited.start();
    while (!terminationRequested() && waited.elapsed() < kSignalWaitMs)
        ::usleep(kLookUs);
    return terminationRequested() ? 0 : kExitNoSignal;
}
