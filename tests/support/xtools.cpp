// SPDX-License-Identifier: MIT
#include "xtools.h"

#include <QProcess>

#include <X11/Xlib.h>

ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(kStopMs);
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

QRect windowGeometry(const QString &window)
{
    const ToolResult result = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (result.exitCode != 0)
        return QRect();
    QRect geometry;
    for (const QByteArray &line : result.output.split('\n')) {
        const QList<QByteArray> pair = line.trimmed().split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair.at(1).toInt();
        if (pair.at(0) == "X")
            geometry.moveLeft(value);
        else if (pair.at(0) == "Y")
            geometry.moveTop(value);
        else if (pair.at(0) == "WIDTH")
            geometry.setWidth(value);
        else if (pair.at(0) == "HEIGHT")
            geometry.setHeight(value);
    }
    return geometry;
}

QString describeRect(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

bool movePointer(const QPoint &position)
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(position.x()),
                    QString::number(position.y())})
               .exitCode
        == 0;
}

bool clickAt(const QPoint &position)
{
    return movePointer(position) && xdotool({QStringLiteral("click"), QStringLiteral("1")}).exitCode == 0;
}

bool pressKey(const QString &window, const QString &key)
{
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}).exitCode == 0
        && xdotool({QStringLiteral("key"), key}).exitCode == 0;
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
