// SPDX-License-Identifier: MIT
#include "privatedbus.h"

#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>

// Starts a dbus-daemon on a socket in the given folder and counts it ready once this process has
// connected to it. The object's address is part of the connection name, so two buses alive
// together do not share a connection.
PrivateDBus::PrivateDBus(const QString &folder, const QString &name)
    : m_name(QStringLiteral("corvale-test-bus-%1-%2").arg(name).arg(quintptr(this)))
{
    const QString socket = QDir(folder).filePath(name + QStringLiteral("-bus"));
    m_address = QStringLiteral("unix:path=") + socket;
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address"), m_address});
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("dbus-daemon %1").arg(describeState(m_daemon));
        return;
    }
    // The socket file ends the wait, and so does a daemon that died; the connection attempt then
    // tells the two apart.
    if (!waitFor([&] { return QFile::exists(socket) || m_daemon.state() == QProcess::NotRunning; }, kStartMs)
        || !connection().isConnected())
        m_failure = QStringLiteral("dbus-daemon %1 without a bus at %2; it said: %3")
                        .arg(describeState(m_daemon), socket, outputTail(m_daemon.readAll()));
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
