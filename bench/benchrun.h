// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

class ChildLog;
class ScreenWatch;

// What one run of a saver program showed from outside.
struct RunResult
{
    QString failure;        // empty when every step was seen
    qint64 startedNs = 0;   // just before the process was spawned, on the monotonic clock
    double startupMs = 0;   // process start to the first frame presented
    int frames = 0;         // frames presented in the held window
    double heldMs = 0;      // length of the held window
    qint64 holdStartNs = 0; // the held window on the monotonic clock
    qint64 holdEndNs = 0;
    double cpuMs = 0;            // user and system time spent in the held window
    QVector<double> intervalsMs; // between consecutive frames in the held window
    double exitMs = 0;           // key press to the process having ended
    double peakResidentKb = 0;   // highest resident memory over the whole life
};

// Starts a program, waits for its first frame, lets it settle, holds it while
// counting frames and CPU time, then ends it with a key press.
class BenchRun
{
public:
    BenchRun(ScreenWatch &watch, const QString &program, const QStringList &arguments);

    // The child's environment; the bench's own by default.
    void setEnvironment(const QProcessEnvironment &environment) { m_environment = environment; }
    // Where the child's standard error goes; inherited by default.
    void captureStderr(ChildLog *log) { m_log = log; }

    // The held window lasts holdMs, and where fewer than minHeldFrames came
    // in it, longer until they have, up to maxHoldMs.
    RunResult run(int settleMs, int holdMs, int minHeldFrames = 0, int maxHoldMs = 0);

private:
    // Reads X events until the deadline or until the process has ended;
    // returns true if it has ended.
    bool pumpUntil(qint64 deadlineNs, int pidFd);
    template<typename Done>
    bool pumpUntilDone(qint64 timeoutNs, int pidFd, Done done);

    ScreenWatch &m_watch;
    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    ChildLog *m_log = nullptr;
};
