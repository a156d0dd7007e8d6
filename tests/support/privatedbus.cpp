// SPDX-License-Identifier: MIT
#include "privatedbus.h"

#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDBusError>
#include <QDir>

PrivateDBus::PrivateDBus(const QString &folder, const QString &name)
    : m_name(QStringLiteral("corvale-test-bus-%1-%2").arg(name).arg(quintptr(this)))
{
    const QString socket = QDir(folder).filePath(name + QStringLiteral("-bus"));
    m_address = QStringLiteral("unix:path=") + socket;
    // The daemon prints its address once it listens; the socket's file
    // exists a moment earlier, when a connection would still be refused.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address"), QStringLiteral("--address"), m_address});
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("dbus-daemon %1").arg(describeState(m_daemon));
        return;
    }
    const bool listens =
        waitFor([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; }, kStartMs)
        && m_daemon.canReadLine();
    const QDBusConnection bus = listens ? connection() : QDBusConnection(m_name);
    if (!listens || !bus.isConnected())
        m_failure = QStringLiteral("dbus-daemon %1 without a bus at %2; it said: %3; connecting: %4")
                        .arg(describeState(m_daemon), socket, outputTail(m_daemon.readAllStandardError()),
                             bus.lastError().message());
}

PrivateDBus::~PrivateDBus()
{
    // Our own connection is closed by name before the daemon is stopped.
    QDBusConnection::disconnectFromBus(m_name);
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(kStopMs))
        m_daemon.kill();
    m_daemon.waitForFinished(kStopMs);
}

// Qt hands back the open connection when the name is already in use, so repeated calls share one.
QDBusConnection PrivateDBus::connection() const
{
    return QDBusConnection::connectToBus(m_address, m_name);
}
