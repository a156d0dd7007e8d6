// SPDX-License-Identifier: MIT
#include "gnomestandins.h"

#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDBusError>

// Brings up a private bus and answers on it from this process. start() launches the daemon, takes
// the address from its first output line, connects under this name and registers one plain object
// per service; the adaptor parented to each object supplies the D-Bus interface. The step that
// fails leaves its reason in m_failure, which is what isReady() goes by. Qt keeps connections by
// name, so two of these alive at once would share one connection.
const QString kConnectionName = QStringLiteral("gnome-standins");

StandInIdleMonitor::StandInIdleMonitor(QObject *parent)
    : QDBusAbstractAdaptor(parent)
{
}

uint StandInIdleMonitor::AddIdleWatch(qulonglong interval)
{
    m_idleIntervals << interval;
    // Both kinds of watch draw on one counter: an idle watch followed by an active one get 1 and
    // 2. Only the newest idle watch is remembered here, and 0 means none was added yet.
    return m_idleWatch = m_nextId++;
}

uint StandInIdleMonitor::AddUserActiveWatch()
{
    m_activeWatches << m_nextId;
    return m_nextId++;
}

// Removal leaves the lists alone, so they stay a record of what was added.
void StandInIdleMonitor::RemoveWatch(uint) {}

StandInScreenSaver::StandInScreenSaver(QObject *parent)
    : QDBusAbstractAdaptor(parent)
{
}

StandInSessionManager::StandInSessionManager(QObject *parent)
    : QDBusAbstractAdaptor(parent)
{
    // Qt 6 relays a signal only with argument types known by then.
    qRegisterMetaType<QDBusObjectPath>();
}

bool StandInSessionManager::IsInhibited(uint flags)
{
    m_askedFlags << flags;
    // Bit 8 must be among the flags asked for: with m_idleInhibited set, 8 and 12 give true, 4
    // gives false.
    return m_idleInhibited && (flags & 8u);
}

GnomeStandIns::GnomeStandIns()
    : m_idleMonitor(new StandInIdleMonitor(&m_idleMonitorObject))
    , m_screenSaver(new StandInScreenSaver(&m_screenSaverObject))
    , m_sessionManager(new StandInSessionManager(&m_sessionManagerObject))
{
    if (!start() && m_failure.isEmpty())
        m_failure = QStringLiteral("the private session bus did not start");
}

GnomeStandIns::~GnomeStandIns()
{
    QDBusConnection::disconnectFromBus(kConnectionName);
    m_daemon.terminate();
    // A daemon that ignores the polite request is killed, and the second wait then collects it.
    if (!m_daemon.waitForFinished(kStopMs))
        m_daemon.kill();
    m_daemon.waitForFinished(kStopMs);
}

bool GnomeStandIns::start()
{
    // Without --nofork the daemon could leave the process that QProcess watches and terminate()
    // would miss it; the 1 is the descriptor for standard output.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("dbus-daemon %1").arg(describeState(m_daemon));
        return false;
    }
    if (!waitFor([&] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; }, kHelperMs)
        || !m_daemon.canReadLine()) {
        m_failure = QStringLiteral("dbus-daemon gave no address: %1").arg(describeState(m_daemon));
        return false;
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kConnectionName);
    if (!bus.isConnected()) {
        m_failure = QStringLiteral("cannot connect to the private bus at %1").arg(m_address);
        return false;
    }
    const struct
    {
        const char *service;
        const char *path;
        QObject *object;
    } services[] = {
        {"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core", &m_idleMonitorObject},
        {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", &m_screenSaverObject},
        {"org.gnome.SessionManager", "/org/gnome/SessionManager", &m_sessionManagerObject},
    };
    for (const auto &service : services) {
        // The object goes first, so that a client that sees the service name appear already finds
        // the object behind it.
        if (!bus.registerObject(QString::fromLatin1(service.path), service.object, QDBusConnection::ExportAdaptors)
            || !bus.registerService(QString::fromLatin1(service.service))) {
            m_failure = QStringLiteral("cannot offer %1: %2").arg(service.service, bus.lastError().message());
            return false;
        }
    }
    return true;
}
