// SPDX-License-Identifier: MIT
#include "processend.h"

#include "timebounds.h"

#include <QProcess>

#include <csignal>

// Turns the end of a child process into words for failure messages, and runs short tools to their
// end. describeState() names how a process stands, with signalName() for one that was killed, and
// outputTail() limits how much of its output is quoted. runSessionTool() uses them all when a tool
// fails, and hands over standard output when it succeeds.
constexpr int kTailChars = 2000; // characters of output kept in a failure message

QString signalName(int signal)
{
    static const struct
    {
        int number;
        const char *name;
    } kSignals[] = {
        {SIGABRT, "SIGABRT"}, {SIGALRM, "SIGALRM"}, {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGHUP, "SIGHUP"},
        {SIGILL, "SIGILL"},   {SIGINT, "SIGINT"},   {SIGKILL, "SIGKILL"}, {SIGPIPE, "SIGPIPE"}, {SIGQUIT, "SIGQUIT"},
        {SIGSEGV, "SIGSEGV"}, {SIGTERM, "SIGTERM"}, {SIGTRAP, "SIGTRAP"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},
    };
    for (const auto &known : kSignals) {
        if (known.number == signal)
            return QLatin1String(known.name);
    }
    // A signal outside the table is still reported, by its number.
    return QStringLiteral("signal %1").arg(signal);
}

// The order of the questions matters: exit status and exit code mean something only for a process
// that did start and has ended.
QString describeState(const QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        return QStringLiteral("is still running");
    if (process.error() == QProcess::FailedToStart)
        return QStringLiteral("did not start (%1)").arg(process.errorString());
    // After a crash the process reports the signal that ended it as its exit code.
    if (process.exitStatus() == QProcess::CrashExit)
        return QStringLiteral("was killed by %1").arg(signalName(process.exitCode()));
    return QStringLiteral("ended with exit code %1").arg(process.exitCode());
}

QString outputTail(const QByteArray &output)
{
    const QString text = QString::fromLocal8Bit(output).trimmed();
    if (text.size() <= kTailChars)
        return text;
    // The end is kept, where the last words before a failure stand: of 2500 characters the first
    // 500 give way to the dots.
    return QStringLiteral("...") + text.right(kTailChars);
}

bool runSessionTool(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                    QString *failure, QByteArray *output)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // False for a tool that did not start as well as for one that is still running after kToolMs.
    const bool ended = tool.waitForFinished(kToolMs);
    const QByteArray said = tool.readAllStandardOutput();
    const QByteArray complained = tool.readAllStandardError();
    // The message is put together before the kill below, so a tool that ran out of time is
    // described as still running and not as killed.
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *failure =
            QStringLiteral("%1 %2 %3; it said: %4")
                .arg(program, arguments.join(QLatin1Char(' ')), describeState(tool), outputTail(complained + said));
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            // Waits for the killed tool to be gone before the QProcess is destroyed.
            tool.waitForFinished(kStopMs);
        }
        return false;
    }
    // Set on success alone; after a failure the caller's array is as it was.
    if (output)
        *output = said;
    return true;
}
