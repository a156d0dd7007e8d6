// SPDX-License-Identifier: MIT
#include "corvaleprocess.h"

#include <QDeadlineTimer>
#include <QTest>

QString corvaleExecutable()
{
    return qEnvironmentVariable("CORVALE_EXECUTABLE");
}

CorvaleProcess::CorvaleProcess(const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(corvaleExecutable(), arguments);
    m_process.waitForStarted(30000);
}

CorvaleProcess::~CorvaleProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool CorvaleProcess::waitForExit(int timeoutMs)
{
    if (!isRunning())
        return true;
    return m_process.waitForFinished(timeoutMs);
}

QByteArray CorvaleProcess::output()
{
    m_output += m_process.readAll();
    return m_output;
}
