// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVector>

// Whether the session is locked, from whichever of these the session has:
// GNOME's org.gnome.ScreenSaver and the org.freedesktop.ScreenSaver of KDE
// and others on the session bus (GetActive, ActiveChanged), and logind's
// LockedHint of this user's graphical session on the system bus. Locked
// while any says so.
class SessionLock : public QObject
{
    Q_OBJECT

public:
    explicit SessionLock(QObject *parent = nullptr);
    ~SessionLock() override = default;

    bool isLocked() const;
    // What it listens to, for the companion's first line; empty for nothing.
    QStringList sources() const { return m_names; }

signals:
    void lockedChanged(bool locked);

private slots:
    void gnomeScreenSaverChanged(bool active);
    void freedesktopScreenSaverChanged(bool active);
    void logindPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void watchScreenSaver(const QString &service, const QString &path, const char *slot);
    void watchLogind();
    void update(int which, bool locked);

    QVector<bool> m_locked; // one per source; index from the source's position in m_names
    QStringList m_names;
    QString m_logindSession;
};
