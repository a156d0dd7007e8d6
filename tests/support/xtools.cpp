// SPDX-License-Identifier: MIT
#include "xtools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <X11/Xlib.h>

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.output = process.readAllStandardOutput().trimmed();
    if (process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

ToolResult xdotool(const QStringList &arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}

QStringList visibleWindowsOf(qint64 pid)
{
    const ToolResult found = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    if (found.exitCode != 0)
        return {};
    return QString::fromLatin1(found.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList waitForVisibleWindows(qint64 pid, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QStringList windows;
    while (!deadline.hasExpired()) {
        windows = visibleWindowsOf(pid);
        if (windows.size() >= count)
            return windows;
        QThread::msleep(100);
    }
    return windows;
}

QString keyboardTarget()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == PointerRoot) {
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        focus = child;
    }
    XCloseDisplay(display);
    return focus == None ? QString() : QString::number(focus);
}
