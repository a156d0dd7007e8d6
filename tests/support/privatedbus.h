// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus message bus of the test's own (dbus-daemon with the session
// bus's rules), listening on a socket in `folder`: the session bus of a
// compositor under test, or the stand-in for the system bus it asks for.
class PrivateDBus
{
public:
    PrivateDBus(const QString &folder, const QString &name);
    ~PrivateDBus();

    PrivateDBus(const PrivateDBus &) = delete;
    PrivateDBus &operator=(const PrivateDBus &) = delete;

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    // For DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS.
    QString address() const { return m_address; }
    // This process's own connection to the bus.
    QDBusConnection connection() const;

private:
    QString m_name;
    QString m_address;
    QProcess m_daemon;
    QString m_failure;
};
