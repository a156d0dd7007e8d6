// SPDX-License-Identifier: MIT
#include "companionrun.h"

#include "waitfor.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Runs the program that CORVALE_IDLE names and reads its progress from what it writes to standard
// error. The pid list and the end counts are worked out anew from the whole output at each call,
// so they need no state beyond the run itself. The two waits poll them until enough lines are
// there, the companion ends or the time is up.
QString companionExecutable()
{
    return qEnvironmentVariable("CORVALE_IDLE");
}

QString timeoutMinutes(int seconds)
{
    // The division is in floating point, so short timeouts survive it: 3 gives "0.05" and 90 gives
    // "1.5".
    return QString::number(seconds / 60.0, 'g', 10);
}

bool runsSaverMode(qint64 pid)
{
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return false;
    // The kernel puts a NUL after each argument, so "Corvale.scr /s" splits into three parts, the
    // last one empty. A process without a command line, such as a zombie, gives one empty part and
    // fails the size check.
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    return arguments.size() >= 2 && QFileInfo(QFile::decodeName(arguments.at(0))).fileName() == "Corvale.scr"
        && arguments.at(1) == "/s";
}

CompanionRun::CompanionRun(const QStringList &arguments, QProcessEnvironment environment)
{
    const QString nowhere = QStringLiteral("unix:path=/nonexistent/corvale-test-bus");
    // A dead address is set because a missing variable would let a D-Bus library fall back to its
    // default socket.
    for (const char *bus : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        if (!environment.contains(QString::fromLatin1(bus)))
            environment.insert(QString::fromLatin1(bus), nowhere);
    }
    RunOptions options;
    options.environment = environment;
    m_run.reset(new ProgramRun(companionExecutable(), arguments, options));
}

QList<qint64> CompanionRun::saverPids()
{
    QList<qint64> pids;
    const QRegularExpression started(QStringLiteral("^corvale-idle: started .* /s \\(pid (\\d+)\\)$"),
                                     QRegularExpression::MultilineOption);
    auto matches = started.globalMatch(QString::fromLocal8Bit(m_run->errorOutput()));
    while (matches.hasNext())
        pids << matches.next().captured(1).toLongLong();
    return pids;
}

int CompanionRun::saverEnds(int exitCode)
{
    // The newline belongs to the match: without it, a count for code 1 would also take in code 12.
    const QByteArray line = "corvale-idle: the saver ended with exit code " + QByteArray::number(exitCode) + '\n';
    return int(m_run->errorOutput().count(line));
}

bool CompanionRun::waitForStarts(int count, int timeoutMs, QString *failure)
{
    // The wait also succeeds when the companion ends, so the count is checked again to tell the
    // two apart.
    if (waitFor([&] { return saverPids().size() >= count || !m_run->isRunning(); }, timeoutMs)
        && saverPids().size() >= count)
        return true;
    *failure =
        QStringLiteral("%1 saver(s) started, not %2: %3").arg(saverPids().size()).arg(count).arg(m_run->describe());
    return false;
}

bool CompanionRun::waitForSaverEnds(int exitCode, int count, int timeoutMs, QString *failure)
{
    if (waitFor([&] { return saverEnds(exitCode) >= count || !m_run->isRunning(); }, timeoutMs)
        && saverEnds(exitCode) >= count)
        return true;
    *failure = QStringLiteral("the saver did not end with %1 (%2 time(s)): %3")
                   .arg(exitCode)
                   .arg(count)
                   .arg(m_run->describe());
    return false;
}
