// SPDX-License-Identifier: MIT
#pragma once

#include "timebounds.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QStringList>

// The X server as the test sees it, through X tools and Xlib. There is no
// window manager on the test's display: a window has the focus only when it
// takes it or is given it.

struct ToolResult
{
    int exitCode = -1; // -1: could not start, crashed or timed out
    QByteArray output;
};

// Runs a command-line tool (xdotool, xwininfo, ...) to completion.
ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = kToolMs);

// xdotool with the given arguments; its standard output, trimmed.
ToolResult xdotool(const QStringList &arguments);

// Visible windows of the process with this pid, as decimal X window ids.
QStringList visibleWindowsOf(qint64 pid);

// Where the X window with this decimal id sits on the screen; null if unknown.
QRect windowGeometry(const QString &window);

// A rectangle as X tools write it, "WxH+X+Y".
QString describeRect(const QRect &rect);

// Moves the pointer to a screen position; returns once the server has moved it.
bool movePointer(const QPoint &position);

// Moves the pointer to a screen position and clicks the left button there.
bool clickAt(const QPoint &position);

// Gives the window the keyboard focus and types one key (an X key name).
bool pressKey(const QString &window, const QString &key);

// The top-level window that key presses reach now, as a decimal X window id:
// the focus window, or, when the focus follows the pointer (no window
// manager gave it away, as under Wine), the window under the pointer.
// Empty when keys reach no window.
QString keyboardTarget();
