// SPDX-License-Identifier: MIT
#pragma once

#include "programrun.h"

#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

// corvale-idle as built beside the tests, started with a short timeout and
// the real Corvale.scr (or `--saver`), read through the lines it writes to
// standard error: "started PROGRAM /s (pid N)", "the saver ended with exit
// code N". The session buses are cut off unless the test gives its own, so
// that a desktop's lock or inhibitors on the machine cannot change a run.
class CompanionRun
{
public:
    CompanionRun(const QStringList &arguments, QProcessEnvironment environment);

    ProgramRun &run() { return *m_run; }
    // The pids of the savers started so far, in order.
    QList<qint64> saverPids();
    // How many times the saver ended with this exit code so far.
    int saverEnds(int exitCode);
    // Waits until `count` savers were started, or the companion ended.
    bool waitForStarts(int count, int timeoutMs, QString *failure);
    bool waitForSaverEnds(int exitCode, int count, int timeoutMs, QString *failure);

private:
    std::unique_ptr<ProgramRun> m_run;
};

QString companionExecutable();
// Seconds as the fractional minutes --timeout takes.
QString timeoutMinutes(int seconds);
// Whether the process runs `Corvale.scr /s`, by its command line.
bool runsSaverMode(qint64 pid);
