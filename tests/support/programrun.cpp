// SPDX-License-Identifier: MIT
#include "programrun.h"

#include "processend.h"
#include "waitfor.h"
#include "xtools.h"

#include <QFileInfo>

#include <algorithm>
#include <csignal>

constexpr int kFramesAfterInput = 3; // the first may have begun before the input

QString corvaleExecutable()
{
    return qEnvironmentVariable("CORVALE_EXECUTABLE");
}

ProgramRun::ProgramRun(const QStringList &arguments)
    : ProgramRun(corvaleExecutable(), arguments)
{
}

ProgramRun::ProgramRun(const QString &program, const QStringList &arguments, const RunOptions &options)
    : m_name(QFileInfo(program).fileName())
{
    m_process.setProcessEnvironment(options.environment);
    if (!options.workingDirectory.isEmpty())
        m_process.setWorkingDirectory(options.workingDirectory);
    m_sinceStart.start();
    m_process.start(program, arguments);
    m_process.waitForStarted(kStartMs);
}

ProgramRun::~ProgramRun()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(kStopMs);
}

bool ProgramRun::isRunning()
{
    // Lets the process object notice an end that has already happened.
    if (m_process.state() != QProcess::NotRunning)
        m_process.waitForFinished(0);
    readOutput();
    return m_process.state() != QProcess::NotRunning;
}

QString ProgramRun::describe()
{
    isRunning();
    QString text = m_name + QLatin1Char(' ') + describeState(m_process);
    const QString tail = outputTail(m_errorOutput);
    if (!tail.isEmpty())
        text += QStringLiteral("; standard error: [%1]").arg(tail);
    return text;
}

bool ProgramRun::waitForEnd(int timeoutMs)
{
    return waitFor([&] { return !isRunning(); }, timeoutMs, 0);
}

bool ProgramRun::expectExit(int code, int withinMs, QString *failure)
{
    QElapsedTimer waited;
    waited.start();
    const bool ended = waitForEnd(withinMs + kOvertimeMs);
    m_endWaitMs = waited.elapsed();
    if (!ended || crashed() || exitCode() != code) {
        *failure = QStringLiteral("expected exit code %1 within %2 ms; after %3 ms %4")
                       .arg(code)
                       .arg(withinMs)
                       .arg(m_endWaitMs)
                       .arg(describe());
        return false;
    }
    if (m_endWaitMs > withinMs) {
        *failure = QStringLiteral("%1 took %2 ms to end, more than %3 ms").arg(m_name).arg(m_endWaitMs).arg(withinMs);
        return false;
    }
    return true;
}

bool ProgramRun::sendSignal(int signal)
{
    return isRunning() && ::kill(pid_t(pid()), signal) == 0;
}

QByteArray ProgramRun::standardOutput()
{
    readOutput();
    return m_standardOutput;
}

QByteArray ProgramRun::errorOutput()
{
    readOutput();
    return m_errorOutput;
}

void ProgramRun::readOutput()
{
    m_standardOutput += m_process.readAllStandardOutput();
    m_errorOutput += m_process.readAllStandardError();
    int end;
    while ((end = m_standardOutput.indexOf('\n', m_linesRead)) >= 0) {
        m_lines.append(m_standardOutput.mid(m_linesRead, end - m_linesRead).trimmed());
        m_linesRead = end + 1;
    }
}

QByteArray ProgramRun::takeLine(const QList<QByteArray> &prefixes, int timeoutMs)
{
    QByteArray found;
    waitFor(
        [&] {
            readOutput();
            for (int i = 0; i < m_lines.size(); ++i) {
                const QByteArray &line = m_lines.at(i);
                if (prefixes.isEmpty()
                    || std::any_of(prefixes.cbegin(), prefixes.cend(),
                                   [&](const QByteArray &prefix) { return line.startsWith(prefix); })) {
                    found = m_lines.takeAt(i);
                    return true;
                }
            }
            return !isRunning();
        },
        timeoutMs, 0);
    return found;
}

void ProgramRun::noteStartedUp()
{
    if (m_startUpMs < 0)
        m_startUpMs = m_sinceStart.elapsed();
}

bool ProgramRun::waitForWindows(int count, QString *failure)
{
    waitFor(
        [&] {
            m_windows = isRunning() ? visibleWindowsOf(pid()) : QStringList();
            return m_windows.size() >= count || !isRunning();
        },
        kWindowMs, kToolPollMs);
    if (m_windows.size() != count) {
        *failure = QStringLiteral("expected %1 visible window(s) of %2, found %3 [%4]; %5")
                       .arg(count)
                       .arg(m_name)
                       .arg(m_windows.size())
                       .arg(m_windows.join(QLatin1Char(' ')), describe());
        return false;
    }
    noteStartedUp();
    return true;
}

bool ProgramRun::waitForWindowGone(const QString &window, int timeoutMs, QString *failure)
{
    if (waitFor([&] { return !visibleWindowsOf(pid()).contains(window); }, timeoutMs, kToolPollMs))
        return true;
    *failure = QStringLiteral("window %1 still shows after %2 ms; %3").arg(window).arg(timeoutMs).arg(describe());
    return false;
}

bool ProgramRun::waitForKeyboard(QString *failure)
{
    QString target;
    if (waitFor(
            [&] {
                target = keyboardTarget();
                return m_windows.contains(target) || !isRunning();
            },
            kWindowMs, kToolPollMs)
        && m_windows.contains(target))
        return true;
    *failure = QStringLiteral("keys go to window %1, not to one of %2's [%3]; %4")
                   .arg(target.isEmpty() ? QStringLiteral("none") : target, m_name, m_windows.join(QLatin1Char(' ')),
                        describe());
    return false;
}

bool ProgramRun::watchFrames(quint64 window, QString *failure)
{
    m_frames.reset(new FrameWatch(window));
    if (m_frames->isValid())
        return true;
    *failure = QStringLiteral("cannot watch window %1 for frames (no DAMAGE extension?)").arg(window);
    return false;
}

bool ProgramRun::waitForFrames(QString *failure)
{
    if (!m_frames) {
        *failure = QStringLiteral("no window of %1 is watched for frames").arg(m_name);
        return false;
    }
    m_frames->restart();
    int shown = 0;
    waitFor(
        [&] {
            shown = m_frames->shown();
            return shown >= kFramesAfterInput || !isRunning();
        },
        kFramesMs);
    if (shown >= kFramesAfterInput)
        return true;
    *failure = QStringLiteral("%1 of %2 frames shown within %3 ms; %4")
                   .arg(shown)
                   .arg(kFramesAfterInput)
                   .arg(kFramesMs)
                   .arg(describe());
    return false;
}

bool ProgramRun::waitForPaintingWindows(int count, QString *failure)
{
    return waitForWindows(count, failure) && watchFrames(m_windows.first().toULongLong(), failure)
        && waitForFrames(failure);
}

bool ProgramRun::send(const QStringList &xdotoolCommand, QString *failure)
{
    if (xdotool(xdotoolCommand).exitCode == 0)
        return true;
    *failure = QStringLiteral("xdotool %1 failed; %2").arg(xdotoolCommand.join(QLatin1Char(' ')), describe());
    return false;
}

bool ProgramRun::sendAndWaitForFrames(const QStringList &xdotoolCommand, QString *failure)
{
    if (!send(xdotoolCommand, failure))
        return false;
    if (waitForFrames(failure))
        return true;
    *failure = QStringLiteral("after xdotool %1: %2").arg(xdotoolCommand.join(QLatin1Char(' ')), *failure);
    return false;
}

bool ProgramRun::movePointerTo(const QPoint &position, QString *failure)
{
    // --sync returns once the server has moved the pointer.
    return sendAndWaitForFrames({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(position.x()),
                                 QString::number(position.y())},
                                failure);
}

bool ProgramRun::movePointerThrough(const QList<QPoint> &points, QString *failure)
{
    for (int move = 0; move < points.size(); ++move) {
        if (!movePointerTo(points.at(move), failure)) {
            *failure = QStringLiteral("mouse move %1 of %2: %3").arg(move + 1).arg(points.size()).arg(*failure);
            return false;
        }
    }
    return true;
}
