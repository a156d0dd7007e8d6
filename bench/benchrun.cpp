// SPDX-License-Identifier: MIT
#include "benchrun.h"

#include "childlog.h"
#include "drawingwatch.h"
#include "monotonicclock.h"
#include "screenwatch.h"

#include <QByteArray>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// A busy machine compiles slowly, and a software renderer takes seconds over
// a frame of the largest screens; a key press waits for the frame in hand.
constexpr qint64 kFirstFrameTimeoutNs = 120'000'000'000;
constexpr qint64 kFocusTimeoutNs = 10'000'000'000;
constexpr qint64 kExitTimeoutNs = 60'000'000'000;
constexpr qint64 kPollStepNs = 5'000'000; // how often a wait looks again at what it waits for

BenchRun::BenchRun(ScreenWatch &watch, const QString &program, const QStringList &arguments)
    : m_watch(watch)
    , m_program(program)
    , m_arguments(arguments)
{
}

// Sleeps in poll() on the X connection, the process and the log at once, so whichever has news
// first wakes it. Events are read before the deadline is checked, so even a deadline already past
// gets one read.
bool BenchRun::pumpUntil(qint64 deadlineNs, int pidFd)
{
    for (;;) {
        m_watch.readEvents();
        if (m_log)
            m_log->read();
        const qint64 left = deadlineNs - monotonicNs();
        if (left <= 0)
            return false;
        // poll() skips negative descriptors, so -1 leaves the log out when there is none.
        pollfd fds[3] = {
            {m_watch.connectionFd(), POLLIN, 0}, {pidFd, POLLIN, 0}, {m_log ? m_log->readFd() : -1, POLLIN, 0}};
        // The time left is cut to whole milliseconds but kept at 1 or more: with 0.4 ms left a
        // timeout of 0 would spin, so the wait may overrun by a fraction of a millisecond.
        poll(fds, 3, int(qMax<qint64>(1, left / 1'000'000)));
        if (fds[1].revents & POLLIN) {
            // Reads once more, for frames and log lines that came in between the last read and the
            // end of the process.
            m_watch.readEvents();
            if (m_log)
                m_log->read();
            return true;
        }
    }
}

template<typename Done>
bool BenchRun::pumpUntilDone(qint64 timeoutNs, int pidFd, Done done)
{
    // Waits in slices of kPollStepNs and tests done() between them. When time runs out or the
    // process ends, done() has the last word, as the final read may have met the condition.
    const qint64 deadline = monotonicNs() + timeoutNs;
    while (!done()) {
        const qint64 now = monotonicNs();
        if (now >= deadline || pumpUntil(qMin(deadline, now + kPollStepNs), pidFd))
            return done();
    }
    return true;
}

RunResult BenchRun::run(int settleMs, int holdMs, int minHeldFrames, int maxHoldMs)
{
    RunResult result;
    m_watch.reset();

    // These byte arrays own the text that argv points into, so they must stay alive and unchanged
    // until the spawn; the same goes for environmentStrings and envp.
    std::vector<QByteArray> strings{m_program.toLocal8Bit()};
    for (const QString &argument : m_arguments)
        strings.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &string : strings)
        argv.push_back(string.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentStrings;
    for (const QString &variable : m_environment.toStringList())
        environmentStrings.push_back(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &string : environmentStrings)
        envp.push_back(string.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (m_log)
        posix_spawn_file_actions_adddup2(&actions, m_log->writeFd(), STDERR_FILENO);
    const qint64 started = monotonicNs();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the program must be given as a path.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (m_log)
        m_log->closeWriteEnd();
    if (spawned != 0) {
        result.failure = QStringLiteral("could not start %1").arg(m_program);
        return result;
    }
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) {
        // Without it the end of the process could not be timed.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        result.failure = QStringLiteral("could not watch the process (pidfd_open)");
        return result;
    }

    // Kills and reaps the child on every failure from here on. That also works for one that has
    // already ended, since its pid is not reused before waitpid.
    auto fail = [&](const QString &failure) {
        result.failure = failure;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(pidFd);
        return result;
    };

    const auto &frames = m_watch.frameTimes();
    if (!pumpUntilDone(kFirstFrameTimeoutNs, pidFd, [&] { return !frames.empty(); }))
        return fail(QStringLiteral("no frame was presented"));
    result.startedNs = started;
    result.startupMs = double(frames.front() - started) / kNsPerMs;

    if (pumpUntil(monotonicNs() + qint64(settleMs) * 1'000'000, pidFd))
        return fail(QStringLiteral("ended on its own while settling"));

    // Frames from this index on belong to the held window; frames keeps growing while the pumps
    // read events.
    const size_t firstHeld = frames.size();
    const double cpuBefore = cpuMsOf(pid);
    const qint64 holdStart = monotonicNs();
    if (pumpUntil(holdStart + qint64(holdMs) * 1'000'000, pidFd))
        return fail(QStringLiteral("ended on its own while held"));
    // The cap is never below holdMs, so with the default maxHoldMs of 0 the loop adds nothing.
    // With 4000 and 45000 it may add up to 41 s.
    const qint64 holdCap = holdStart + qint64(qMax(holdMs, maxHoldMs)) * 1'000'000;
    const auto enoughFrames = [&] { return int(frames.size() - firstHeld) >= minHeldFrames; };
    while (!enoughFrames() && monotonicNs() < holdCap) {
        if (pumpUntil(qMin(holdCap, monotonicNs() + kPollStepNs), pidFd))
            return fail(QStringLiteral("ended on its own while held"));
    }
    const double cpuAfter = cpuMsOf(pid);
    const qint64 holdEnd = monotonicNs();
    result.holdStartNs = holdStart;
    result.holdEndNs = holdEnd;
    result.heldMs = double(holdEnd - holdStart) / kNsPerMs;
    result.cpuMs = cpuAfter - cpuBefore;
    result.frames = int(frames.size() - firstHeld);
    // Starts one past the first held frame, so the gap back to the settling phase is left out: 4
    // frames give 3 intervals, and 0 or 1 give none.
    for (size_t i = firstHeld + 1; i < frames.size(); ++i)
        result.intervalsMs << double(frames[i] - frames[i - 1]) / kNsPerMs;

    // The key press needs a window of the program to have the focus; waiting for it here keeps the
    // wait out of the held figures.
    if (!pumpUntilDone(kFocusTimeoutNs, pidFd, [&] { return m_watch.watchedWindowHasFocus(); }))
        return fail(QStringLiteral("no window of it took the keyboard focus"));
    const qint64 pressed = m_watch.pressKey();
    if (!pumpUntil(pressed + kExitTimeoutNs, pidFd))
        return fail(QStringLiteral("did not end on a key press"));
    result.exitMs = double(monotonicNs() - pressed) / kNsPerMs;

    int status = 0;
    rusage usage{};
    // The process has already ended, so this does not block; wait4 also hands over the resource
    // usage of this one child.
    wait4(pid, &status, 0, &usage);
    close(pidFd);
    if (m_log)
        m_log->read();
    result.peakResidentKb = double(usage.ru_maxrss);
    // The text shows the raw wait status, not the exit code: an exit code of 1 reads as 256. The
    // figures stay in the result beside the failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.failure = QStringLiteral("ended with status %1").arg(status);
    return result;
}
