// SPDX-License-Identifier: MIT
#pragma once

#include <QProcess>
#include <QStringList>

// The real program under test, as built beside the tests.
QString corvaleExecutable();

// Starts the real program with the given arguments on the test's display.
// Its output is kept for failure messages.
class CorvaleProcess
{
public:
    explicit CorvaleProcess(const QStringList &arguments);
    ~CorvaleProcess();

    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

    // Waits until the program has ended; false when it still runs after timeoutMs.
    bool waitForExit(int timeoutMs = 30000);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }
    QByteArray output();

private:
    QProcess m_process;
    QByteArray m_output;
};
