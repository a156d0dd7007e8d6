// SPDX-License-Identifier: MIT
#include "sessionlock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kGnomeScreenSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString kFreedesktopScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

// Reads each source's present state with blocking calls, so isLocked() is right as soon as the
// constructor returns. No signal tells of that first state.
SessionLock::SessionLock(QObject *parent)
    : QObject(parent)
{
    // Each service has a slot of its own, because ActiveChanged carries only the new value and not
    // which service sent it.
    watchScreenSaver(kGnomeScreenSaver, QStringLiteral("/org/gnome/ScreenSaver"), SLOT(gnomeScreenSaverChanged(bool)));
    watchScreenSaver(kFreedesktopScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"),
                     SLOT(freedesktopScreenSaverChanged(bool)));
    watchLogind();
}

bool SessionLock::isLocked() const
{
    // One locked source is enough; with no source at all the list is empty and the session counts
    // as unlocked.
    return m_locked.contains(true);
}

void SessionLock::watchScreenSaver(const QString &service, const QString &path, const char *slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(service))
        return;
    const QDBusReply<bool> active =
        bus.call(QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive")));
    // A service may own the name and still not answer GetActive. It is then left out altogether,
    // so sources() does not list it.
    if (!active.isValid())
        return;
    // Name and state are appended together, here and in watchLogind(), so that one index serves
    // both lists.
    m_names << service;
    m_locked << active.value();
    bus.connect(service, path, service, QStringLiteral("ActiveChanged"), this, slot);
}

void SessionLock::gnomeScreenSaverChanged(bool active)
{
    update(int(m_names.indexOf(kGnomeScreenSaver)), active);
}

void SessionLock::freedesktopScreenSaverChanged(bool active)
{
    update(int(m_names.indexOf(kFreedesktopScreenSaver)), active);
}

// logind's "auto" session is the caller's, or, for a user service outside
// any session, the user's graphical one.
void SessionLock::watchLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Properties are read through the standard Properties interface, whose Get wraps the value in
    // a variant; hence the double unwrapping of id and hint below.
    QDBusMessage getId = QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1/session/auto"),
                                                        kProperties, QStringLiteral("Get"));
    const QDBusReply<QDBusVariant> id = bus.call(getId << kLogindSession << QStringLiteral("Id"));
    if (!id.isValid())
        return;
    QDBusMessage getSession =
        QDBusMessage::createMethodCall(kLogind, QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSession"));
    // The auto path is only an alias, and signals come from the session's own object. Its ID is
    // therefore resolved to the real path, which the subscription at the end needs.
    const QDBusReply<QDBusObjectPath> session = bus.call(getSession << id.value().variant().toString());
    if (!session.isValid())
        return;
    m_logindSession = session.value().path();
    QDBusMessage getHint = QDBusMessage::createMethodCall(kLogind, m_logindSession, kProperties, QStringLiteral("Get"));
    const QDBusReply<QDBusVariant> hint = bus.call(getHint << kLogindSession << QStringLiteral("LockedHint"));
    if (!hint.isValid())
        return;
    m_names << kLogindSession;
    m_locked << hint.value().variant().toBool();
    bus.connect(kLogind, m_logindSession, kProperties, QStringLiteral("PropertiesChanged"), this,
                SLOT(logindPropertiesChanged(QString, QVariantMap, QStringList)));
}

// The signal covers any property of the session, so changes without LockedHint are passed over.
void SessionLock::logindPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface == kLogindSession && changed.contains(QStringLiteral("LockedHint")))
        update(int(m_names.indexOf(kLogindSession)), changed.value(QStringLiteral("LockedHint")).toBool());
}

// Stores one source's state and emits only when the combined answer turns. With GNOME already
// locked, logind's hint turning true changes nothing for listeners; the session counts as unlocked
// only once both are false.
void SessionLock::update(int which, bool locked)
{
    // indexOf() gives -1 for a source that was never listed.
    if (which < 0)
        return;
    const bool wasLocked = isLocked();
    m_locked[which] = locked;
    if (isLocked() != wasLocked)
        emit lockedChanged(isLocked());
}
