// SPDX-License-Identifier: MIT
#pragma once

#include "corvaleprocess.h"
#include "xwindowprobe.h"

#include <QElapsedTimer>

// ms, from the host's end to the program's: about a second, with room for a
// busy machine (typically well under half a second).
constexpr int kPromptEndMs = 2000;
// ms between the preview's looks at its host: the end comes at the next one at the latest.
constexpr int kHostCheckMs = 1000;

// The real program started in preview mode, watched from the X server.
class PreviewRun
{
public:
    explicit PreviewRun(const QStringList &arguments);
    // Preview mode for this host handle.
    explicit PreviewRun(const QString &handle);

    CorvaleProcess &process() { return m_process; }
    xcb_window_t preview() const { return m_preview; }

    // Waits until the program has made a window, shown or not: past its
    // construction, it now waits for its host if there is none yet.
    bool waitForWindowMade(XWindowProbe &x, QString *failure);

    // Waits until the host shows a window of the program as its child.
    bool waitForEmbedding(XWindowProbe &x, xcb_window_t host, QString *failure);

    // Waits until the program has ended with `expectedCode`, at most withinMs
    // from now. Also fails on X or GLX errors in its output.
    bool waitForExit(int expectedCode, int withinMs, QString *failure);
    // Milliseconds the last waitForExit() waited.
    qint64 exitWaitMs() const { return m_exitWaitMs; }

    // Bound on the end after the host went: the next host check, then a
    // tear-down that takes less than this program's own start-up did on the
    // same machine; never below kPromptEndMs.
    int promptEndMs() const;
    // Milliseconds from the start until its first window was seen; -1 before.
    qint64 startUpMs() const { return m_startUpMs; }

    QString describe();

private:
    void noteStartedUp();

    CorvaleProcess m_process;
    xcb_window_t m_preview = XCB_NONE;
    qint64 m_exitWaitMs = -1;
    QElapsedTimer m_sinceStart;
    qint64 m_startUpMs = -1;
};

// Lines of program output that report an X protocol or GLX error.
QStringList xErrorLines(const QByteArray &output);
