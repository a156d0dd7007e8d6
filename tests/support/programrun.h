// SPDX-License-Identifier: MIT
#pragma once

#include "framewatch.h"
#include "timebounds.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QScopedPointer>
#include <QStringList>

// The real program under test, as built beside the tests.
QString corvaleExecutable();

struct RunOptions
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString workingDirectory; // empty: the test's own
};

// One run of a program the test starts: the real program, the still tool or
// a helper. It is watched from outside, as a user or a host would: its
// windows on the X server, the frames they show, its output and its end.
// Every failure says how the program stands, with the end of its standard
// error. A run still going when the object goes is killed.
class ProgramRun
{
public:
    // The real program with these arguments.
    explicit ProgramRun(const QStringList &arguments);
    ProgramRun(const QString &program, const QStringList &arguments, const RunOptions &options = RunOptions());
    ~ProgramRun();

    ProgramRun(const ProgramRun &) = delete;
    ProgramRun &operator=(const ProgramRun &) = delete;

    qint64 pid() const { return m_process.processId(); }
    bool isRunning();
    // "Corvale.scr ended with exit code 3; standard error: ...".
    QString describe();

    // Its end. expectExit() waits a little past withinMs, so that a slow end
    // is measured and told apart from a hang.
    bool waitForEnd(int timeoutMs);
    bool expectExit(int code, int withinMs, QString *failure);
    qint64 endWaitMs() const { return m_endWaitMs; }
    bool sendSignal(int signal);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

    QByteArray standardOutput();
    QByteArray errorOutput();
    void write(const QByteArray &data) { m_process.write(data); }
    void closeInput() { m_process.closeWriteChannel(); }
    // Takes the first line of standard output not taken before that starts
    // with one of the prefixes (any line when there are none); empty when
    // none came within timeoutMs.
    QByteArray takeLine(const QList<QByteArray> &prefixes, int timeoutMs);

    // Its visible top-level windows, as decimal X window ids.
    bool waitForWindows(int count, QString *failure);
    const QStringList &windows() const { return m_windows; }
    bool waitForWindowGone(const QString &window, int timeoutMs, QString *failure);
    // Waits until key presses reach one of its windows.
    bool waitForKeyboard(QString *failure);
    // Milliseconds from the start until a window was first seen; -1 before.
    qint64 startUpMs() const { return m_startUpMs; }
    void noteStartedUp();

    // Frames of one window. Input is sent one event at a time and waited for
    // until the program has painted a few frames since, so that none is
    // merged with the next; a program that ended or stopped painting fails.
    bool watchFrames(quint64 window, QString *failure);
    // Waits for a few frames shown from now on.
    bool waitForFrames(QString *failure);
    // Waits until it shows `count` windows and watches the first paint.
    bool waitForPaintingWindows(int count, QString *failure);
    bool send(const QStringList &xdotoolCommand, QString *failure);
    bool sendAndWaitForFrames(const QStringList &xdotoolCommand, QString *failure);
    bool movePointerTo(const QPoint &position, QString *failure);
    // Moves the pointer to each point in turn, each move a frame apart.
    bool movePointerThrough(const QList<QPoint> &points, QString *failure);

private:
    void readOutput();

    QString m_name;
    QProcess m_process;
    QElapsedTimer m_sinceStart;
    QByteArray m_standardOutput;
    QByteArray m_errorOutput;
    int m_linesRead = 0; // bytes of standard output already split into m_lines
    QList<QByteArray> m_lines;
    qint64 m_endWaitMs = -1;
    qint64 m_startUpMs = -1;
    QStringList m_windows;
    QScopedPointer<FrameWatch> m_frames;
};
