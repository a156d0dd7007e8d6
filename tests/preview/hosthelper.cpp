// SPDX-License-Identifier: MIT
#include "hosthelper.h"

constexpr int kHelperTimeoutMs = 30000; // ms, for the helper to start or answer on a busy machine

HostHelper::HostHelper(const QRect &geometry, Start start)
    : m_geometry(geometry)
{
    QStringList arguments{QString::number(geometry.x()), QString::number(geometry.y()),
                          QString::number(geometry.width()), QString::number(geometry.height())};
    if (start == CreateLater)
        arguments << QStringLiteral("later");
    else if (start == CreateInputOnly)
        arguments << QStringLiteral("inputonly");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(CORVALE_HOST_HELPER), arguments);
    if (m_process.waitForStarted(kHelperTimeoutMs))
        m_window = readLine().toUInt();
}

HostHelper::~HostHelper()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

QByteArray HostHelper::readLine()
{
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(kHelperTimeoutMs))
            return {};
    }
    return m_process.readLine().trimmed();
}

bool HostHelper::command(const QByteArray &line)
{
    m_process.write(line + '\n');
    return readLine() == "ok";
}

bool HostHelper::create()
{
    return command("create");
}

bool HostHelper::resize(const QSize &size)
{
    return command("resize " + QByteArray::number(size.width()) + ' ' + QByteArray::number(size.height()));
}

bool HostHelper::destroy()
{
    return command("destroy");
}

bool HostHelper::kill()
{
    m_process.kill();
    return m_process.waitForFinished(kHelperTimeoutMs);
}

bool HostHelper::close()
{
    m_process.closeWriteChannel();
    return m_process.waitForFinished(kHelperTimeoutMs);
}
