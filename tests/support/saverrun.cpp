// SPDX-License-Identifier: MIT
#include "saverrun.h"

#include "xtools.h"

#include <QDeadlineTimer>
#include <QThread>

constexpr int kWindowTimeoutMs = 60000; // ms, start-up under llvmpipe on a busy machine
constexpr int kExitTimeoutMs = 60000;   // ms, from the last input to the end of the program
constexpr int kFrameTimeoutMs = 30000;  // ms, for the frames after one input
constexpr int kFramesAfterInput = 3;    // the first may have begun before the input
constexpr int kPollMs = 100;            // ms, between looks at the program

QString describeRect(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

SaverRun::SaverRun(const QStringList &arguments)
    : m_process(arguments)
{
}

QString SaverRun::describeState()
{
    if (m_process.isRunning())
        return QStringLiteral("the program is running");
    if (m_process.crashed())
        return QStringLiteral("the program crashed (%1)").arg(m_process.process().errorString());
    return QStringLiteral("the program ended with exit code %1").arg(m_process.exitCode());
}

bool SaverRun::waitForWindows(int count, QString *failure)
{
    m_windows = waitForVisibleWindows(m_process.pid(), count, kWindowTimeoutMs);
    if (m_windows.size() != count) {
        m_process.process().waitForFinished(0);
        *failure =
            QStringLiteral("expected %1 visible window(s), found %2 [%3]; %4; output: %5")
                .arg(count)
                .arg(m_windows.size())
                .arg(m_windows.join(QLatin1Char(' ')), describeState(), QString::fromLocal8Bit(m_process.output()));
        return false;
    }
    m_frames.reset(new FrameWatch(m_windows.first().toULongLong()));
    if (!m_frames->isValid()) {
        *failure = QStringLiteral("cannot watch window %1 for frames (no DAMAGE extension?)").arg(m_windows.first());
        return false;
    }
    return true;
}

bool SaverRun::waitForPainting(QString *failure)
{
    if (m_frames && waitForFrames())
        return true;
    *failure = QStringLiteral("window %1 shows no frames; %2").arg(m_windows.value(0), describeState());
    return false;
}

QRect SaverRun::geometryOf(const QString &window)
{
    const ToolResult result = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    QRect geometry;
    for (const QByteArray &line : result.output.split('\n')) {
        const QList<QByteArray> pair = line.split('=');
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

bool SaverRun::waitForFocus(QString *failure)
{
    QDeadlineTimer deadline(kWindowTimeoutMs);
    QString focused;
    while (!deadline.hasExpired()) {
        focused = keyboardTarget();
        if (m_windows.contains(focused))
            return true;
        QThread::msleep(kPollMs);
    }
    *failure = QStringLiteral("keys go to window %1, not to the saver's [%2]")
                   .arg(focused.isEmpty() ? QStringLiteral("none") : focused, m_windows.join(QLatin1Char(' ')));
    return false;
}

bool SaverRun::send(const QStringList &xdotoolCommand)
{
    return xdotool(xdotoolCommand).exitCode == 0;
}

bool SaverRun::sendAndWaitForFrames(const QStringList &xdotoolCommand)
{
    if (!m_frames || !send(xdotoolCommand))
        return false;
    m_frames->restart();
    return waitForFrames();
}

bool SaverRun::movePointerTo(const QPoint &position)
{
    // --sync returns once the server has moved the pointer.
    return sendAndWaitForFrames({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(position.x()),
                                 QString::number(position.y())});
}

bool SaverRun::waitForFrames()
{
    QDeadlineTimer deadline(kFrameTimeoutMs);
    while (!deadline.hasExpired()) {
        if (m_frames->waitForFrames(kFramesAfterInput, kPollMs) >= kFramesAfterInput)
            return true;
        m_process.process().waitForFinished(0);
        if (!m_process.isRunning())
            return false;
    }
    return false;
}

bool SaverRun::waitForExitCode(int expected, QString *failure)
{
    if (!m_process.waitForExit(kExitTimeoutMs)) {
        *failure = QStringLiteral("still running %1 ms after the input").arg(kExitTimeoutMs);
        return false;
    }
    if (m_process.crashed() || m_process.exitCode() != expected) {
        *failure = QStringLiteral("ended with %1 %2 instead of exit code %3; output: %4")
                       .arg(m_process.crashed() ? QStringLiteral("crash") : QStringLiteral("exit code"))
                       .arg(m_process.exitCode())
                       .arg(expected)
                       .arg(QString::fromLocal8Bit(m_process.output()));
        return false;
    }
    return true;
}
