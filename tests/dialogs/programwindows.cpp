// SPDX-License-Identifier: MIT
#include "programwindows.h"

#include "xtools.h"

#include <QDeadlineTimer>
#include <QThread>

constexpr int kPollMs = 100; // ms between looks at the window list

QRect windowGeometry(const QString &window)
{
    const ToolResult result = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (result.exitCode != 0)
        return QRect();
    int x = 0, y = 0, width = 0, height = 0;
    for (const QByteArray &line : result.output.split('\n')) {
        const QList<QByteArray> pair = line.trimmed().split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair.at(1).toInt();
        if (pair.at(0) == "X")
            x = value;
        else if (pair.at(0) == "Y")
            y = value;
        else if (pair.at(0) == "WIDTH")
            width = value;
        else if (pair.at(0) == "HEIGHT")
            height = value;
    }
    return QRect(x, y, width, height);
}

bool clickAt(const QPoint &position)
{
    const QStringList move{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(position.x()),
                           QString::number(position.y())};
    return xdotool(move).exitCode == 0 && xdotool({QStringLiteral("click"), QStringLiteral("1")}).exitCode == 0;
}

bool pressKey(const QString &window, const QString &key)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).exitCode == 0
        && xdotool({QStringLiteral("key"), key}).exitCode == 0;
}

bool waitForWindowGone(qint64 pid, const QString &window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!visibleWindowsOf(pid).contains(window))
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}
