// SPDX-License-Identifier: MIT
#pragma once

#include "programrun.h"
#include "xwindowprobe.h"

// The real program in preview mode, watched from the X server.

// Waits until the program has made a window, shown or not: past its
// construction, it now waits for its host if there is none yet.
bool waitForWindowMade(ProgramRun &run, XWindowProbe &x, QString *failure);

// Waits until the host shows a window of the program as its child; returns
// that window, or XCB_NONE (and the failure) when none came.
xcb_window_t waitForEmbedding(ProgramRun &run, XWindowProbe &x, xcb_window_t host, QString *failure);

// Waits until the program has ended with `code`, at most withinMs from now,
// having printed no X protocol or GLX error.
bool expectCleanExit(ProgramRun &run, int code, int withinMs, QString *failure);

// Waits until the program has ended with code 0 after its host went: by the
// next host check and a tear-down shorter than its own start-up took.
bool expectEndAfterHost(ProgramRun &run, QString *failure);

// Times a preview's whole run in a stand-in host: started, shown there and
// ended by SIGTERM at once. The reference for a run that must not wait for
// a host, which starts up and tears down the same way.
bool timePreviewRun(XWindowProbe &x, qint64 *ms, QString *failure);

// Lines of program output that report an X protocol or GLX error.
QStringList xErrorLines(const QByteArray &output);
