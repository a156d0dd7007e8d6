// SPDX-License-Identifier: MIT
#pragma once

#include "framewatch.h"
#include "programrun.h"

#include <QString>

#include <functional>

// The share of the CPU it had while seen that a paused program may use:
// what is left is the event loop waiting, and a look or two a second.
constexpr qint64 kUnseenTicksPerSeenTick = 10; // unseen at most a tenth of seen

// CPU time a process has used, user and system, all threads, in clock ticks.
qint64 cpuTicksOf(qint64 pid);
// The same in milliseconds; -1 when it cannot be read.
double cpuMsOf(qint64 pid);

// What a running program drew, and what it cost, over one interval.
struct DrawingInterval
{
    int frames = 0;   // frames shown on its window
    qint64 ticks = 0; // CPU clock ticks of the whole process
};

// The figures of one pause and resume, for the log.
struct PauseFigures
{
    DrawingInterval seen;
    DrawingInterval unseen;
    qint64 resumeMs = -1; // shown again to the next frame
    DrawingInterval seenAgain;
    QString describe() const;
    // The same per second over spans of spanMs, as a row of a Markdown table
    // whose header tableHeader() gives: CPU and frames seen, unseen and seen
    // again, and unseen against both seen spans.
    QString tableRow(const QString &name, int spanMs) const;
    static QString tableHeader();
};

// One window of a running program, watched for frames and CPU while the
// test hides its picture and shows it again.
class DrawingWatch
{
public:
    DrawingWatch(ProgramRun &run, quint64 window);

    // The whole check: frames while seen; after `hide`, none at all and a
    // small share of the CPU; after `show`, a frame within resumeWithinMs
    // and frames from then on. Each step returns false, with the failure,
    // when it could not be done.
    using Step = std::function<bool(QString *failure)>;
    bool pauseAndResume(const Step &hide, const Step &show, int resumeWithinMs, PauseFigures *figures,
                        QString *failure);

    // Frames and CPU over the next `ms`.
    DrawingInterval measure(int ms);
    // Waits until the program has shown no frame for a while.
    bool waitUntilStopped(QString *failure);
    // Does `step`, then waits for the next frame: *ms from the step's start.
    bool frameAfter(const Step &step, int withinMs, qint64 *ms, QString *failure);

private:
    ProgramRun &m_run;
    FrameWatch m_frames;
};
