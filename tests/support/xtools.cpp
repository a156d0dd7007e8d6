// SPDX-License-Identifier: MIT
#include "xtools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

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
    const ToolResult found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"), QString::number(pid)});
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
