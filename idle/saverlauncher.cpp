// SPDX-License-Identifier: MIT
#include "saverlauncher.h"

#include <cstdio>

// Runs the saver as a child process and tells its end through ended(). stop() only asks with
// SIGTERM and returns; the end arrives later through finished and reportEnd(), or through
// errorOccurred when the program never started. The destructor instead waits for the end, and
// kills a saver that takes too long.
constexpr int kSaverEndMs = 5000; // ms, for the saver to end on SIGTERM when the companion itself ends

ProcessSaverLauncher::ProcessSaverLauncher(const QString &program, QObject *parent)
    : SaverLauncher(parent)
    , m_program(program)
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ProcessSaverLauncher::reportEnd);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // After a failed start finished never comes, so ended() is emitted here. A crash raises
        // both signals and would be told twice without this test.
        if (error != QProcess::FailedToStart)
            return;
        std::fprintf(stderr, "corvale-idle: cannot start %s: %s\n", qPrintable(m_program),
                     qPrintable(m_process.errorString()));
        emit ended();
    });
}

// A saver left running would cover the screens until the next key.
ProcessSaverLauncher::~ProcessSaverLauncher()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Disconnected first, so that the end awaited below does not call back into an object being
    // destroyed.
    m_process.disconnect(this);
    m_process.terminate();
    if (!m_process.waitForFinished(kSaverEndMs))
        m_process.kill();
    // Collects a killed process; returns at once when the saver has ended already.
    m_process.waitForFinished(kSaverEndMs);
}

bool ProcessSaverLauncher::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

void ProcessSaverLauncher::start()
{
    m_process.start(m_program, {QStringLiteral("/s")});
    if (m_process.waitForStarted())
        std::fprintf(stderr, "corvale-idle: started %s /s (pid %lld)\n", qPrintable(m_program),
                     static_cast<long long>(m_process.processId()));
}

void ProcessSaverLauncher::stop()
{
    if (isRunning())
        m_process.terminate();
}

void ProcessSaverLauncher::reportEnd(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        std::fprintf(stderr, "corvale-idle: the saver ended abnormally\n");
    else
        std::fprintf(stderr, "corvale-idle: the saver ended with exit code %d\n", exitCode);
    emit ended();
}
