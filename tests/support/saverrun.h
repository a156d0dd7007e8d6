// SPDX-License-Identifier: MIT
#pragma once

#include "corvaleprocess.h"
#include "framewatch.h"

#include <QPoint>
#include <QRect>
#include <QScopedPointer>
#include <QStringList>

// A rectangle as X tools write it, "WxH+X+Y".
QString describeRect(const QRect &rect);

// The real program in saver mode on the test's display, driven with real X
// input. Input is sent one event at a time and each is waited for until the
// program has painted a few frames since, so that none is merged with the
// next. Kills the program when it goes out of scope still running.
class SaverRun
{
public:
    explicit SaverRun(const QStringList &arguments);

    // Waits until the program shows `count` windows; sets failure if it does not.
    bool waitForWindows(int count, QString *failure);
    const QStringList &windows() const { return m_windows; }

    // Waits until the program paints; sets failure if it does not.
    bool waitForPainting(QString *failure);
    static QRect geometryOf(const QString &window);

    // Waits until one of the program's windows has the keyboard focus.
    bool waitForFocus(QString *failure);

    // Sends xdotool input commands ("key", "Shift_L"; "click", "8").
    bool send(const QStringList &xdotoolCommand);

    // Sends input, or moves the pointer, then waits until the program has
    // painted a few frames since. False when the program stopped painting
    // or ended first.
    bool sendAndWaitForFrames(const QStringList &xdotoolCommand);
    bool movePointerTo(const QPoint &position);

    // Waits for the program to end; sets failure (with its output) if it
    // runs on, crashes or ends with another code than expected.
    bool waitForExitCode(int expected, QString *failure);
    bool isRunning() const { return m_process.isRunning(); }
    QByteArray output() { return m_process.output(); }

private:
    bool waitForFrames();
    QString describeState();

    CorvaleProcess m_process;
    QStringList m_windows;
    QScopedPointer<FrameWatch> m_frames;
};
