// SPDX-License-Identifier: MIT
#include "gnomeinput.h"

#include "timebounds.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <linux/input-event-codes.h>

static const QString kService = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
static const QString kSessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

GnomeInput::GnomeInput(const QDBusConnection &bus)
    : m_bus(bus)
{
}

GnomeInput::~GnomeInput()
{
    if (!m_session.isEmpty())
        m_bus.call(QDBusMessage::createMethodCall(kService, m_session, kSessionInterface, QStringLiteral("Stop")),
                   QDBus::Block, kToolMs);
}

bool GnomeInput::start(QString *failure)
{
    const QDBusReply<QDBusObjectPath> created =
        m_bus.call(QDBusMessage::createMethodCall(kService, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), kService,
                                                  QStringLiteral("CreateSession")),
                   QDBus::Block, kToolMs);
    if (!created.isValid()) {
        *failure = QStringLiteral("no remote-desktop session: %1").arg(created.error().message());
        return false;
    }
    m_session = created.value().path();
    return call(QStringLiteral("Start"), {}, failure)
        && call(QStringLiteral("NotifyKeyboardKeycode"), {quint32(KEY_LEFTSHIFT), true}, failure)
        && call(QStringLiteral("NotifyKeyboardKeycode"), {quint32(KEY_LEFTSHIFT), false}, failure);
}

bool GnomeInput::call(const QString &method, const QVariantList &arguments, QString *failure)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, m_session, kSessionInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, kToolMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    *failure = QStringLiteral("remote desktop's %1: %2").arg(method, reply.errorMessage());
    return false;
}

bool GnomeInput::pressKey(quint32 code, QString *failure)
{
    return call(QStringLiteral("NotifyKeyboardKeycode"), {code, true}, failure)
        && call(QStringLiteral("NotifyKeyboardKeycode"), {code, false}, failure);
}

bool GnomeInput::moveBy(QPointF delta, QString *failure)
{
    return call(QStringLiteral("NotifyPointerMotionRelative"), {delta.x(), delta.y()}, failure);
}

bool GnomeInput::click(QString *failure)
{
    return call(QStringLiteral("NotifyPointerButton"), {qint32(BTN_LEFT), true}, failure)
        && call(QStringLiteral("NotifyPointerButton"), {qint32(BTN_LEFT), false}, failure);
}
