// SPDX-License-Identifier: MIT
#include "sessioninhibitors.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString kService = QStringLiteral("org.gnome.SessionManager");
const QString kPath = QStringLiteral("/org/gnome/SessionManager");
constexpr uint kInhibitIdle = 8; // GsmInhibitorFlag: the session is not to be marked idle

} // namespace

SessionInhibitors::SessionInhibitors(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(kService))
        return;
    m_watching = true;
    // Subscribed before the first question, so that a change in between is not missed. askAgain()
    // takes no argument, so the inhibitor named by the signal is dropped.
    for (const char *change : {"InhibitorAdded", "InhibitorRemoved"})
        bus.connect(kService, kPath, kService, QString::fromLatin1(change), this, SLOT(askAgain()));
    askAgain();
}

// Asks for the whole state rather than counting signals: when one of two idle inhibitors goes, the
// answer is still true and nothing is emitted. The call does not block; the answer comes through
// the event loop.
void SessionInhibitors::askAgain()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("IsInhibited"));
    auto *pending = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call << kInhibitIdle), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
        pending->deleteLater();
        const QDBusPendingReply<bool> reply = *pending;
        // An error keeps the last known state, and an unchanged answer stays silent.
        if (reply.isError() || reply.value() == m_inhibited)
            return;
        m_inhibited = reply.value();
        emit inhibitedChanged(m_inhibited);
    });
}
