// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

struct ToolResult
{
    int exitCode = -1; // -1: could not start, crashed or timed out
    QByteArray output;
};

// Runs a command-line tool (xdotool, xwininfo, ...) to completion.
ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 30000);

// xdotool with the given arguments; its standard output, trimmed.
ToolResult xdotool(const QStringList &arguments);

// Visible windows of the process with this pid, as decimal X window ids.
QStringList visibleWindowsOf(qint64 pid);

// Waits until the process shows `count` visible windows; returns them.
QStringList waitForVisibleWindows(qint64 pid, int count, int timeoutMs = 60000);

// The top-level window that key presses reach now, as a decimal X window id:
// the focus window, or, when the focus follows the pointer (no window
// manager gave it away, as under Wine), the window under the pointer.
// Empty when keys reach no window.
QString keyboardTarget();
