// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QProcess>

// GNOME's session services as the companion calls them, on a private
// session bus of the test's own: Mutter's IdleMonitor, the shell's
// ScreenSaver and the session manager's inhibitors. The test fires their
// signals and sets their answers; they record what they were asked.

class StandInIdleMonitor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    explicit StandInIdleMonitor(QObject *parent);

    QList<qulonglong> m_idleIntervals; // ms, one per AddIdleWatch
    uint m_idleWatch = 0;
    QList<uint> m_activeWatches;

public slots:
    uint AddIdleWatch(qulonglong interval);
    uint AddUserActiveWatch();
    void RemoveWatch(uint id);

signals:
    void WatchFired(uint id);

private:
    uint m_nextId = 1;
};

class StandInScreenSaver : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.ScreenSaver")

public:
    explicit StandInScreenSaver(QObject *parent);

    bool m_active = false;

public slots:
    bool GetActive() { return m_active; }

signals:
    void ActiveChanged(bool active);
};

class StandInSessionManager : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

public:
    explicit StandInSessionManager(QObject *parent);

    bool m_idleInhibited = false;
    QList<uint> m_askedFlags; // one per IsInhibited

public slots:
    bool IsInhibited(uint flags);

signals:
    void InhibitorAdded(const QDBusObjectPath &inhibitor);
    void InhibitorRemoved(const QDBusObjectPath &inhibitor);
};

// A private dbus-daemon with the three services on it.
class GnomeStandIns
{
public:
    GnomeStandIns();
    ~GnomeStandIns();

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    QString busAddress() const { return m_address; }

    StandInIdleMonitor *idleMonitor() const { return m_idleMonitor; }
    StandInScreenSaver *screenSaver() const { return m_screenSaver; }
    StandInSessionManager *sessionManager() const { return m_sessionManager; }

private:
    bool start();

    QProcess m_daemon;
    QString m_address;
    QString m_failure;
    QObject m_idleMonitorObject;
    QObject m_screenSaverObject;
    QObject m_sessionManagerObject;
    StandInIdleMonitor *m_idleMonitor;
    StandInScreenSaver *m_screenSaver;
    StandInSessionManager *m_sessionManager;
};
