// SPDX-License-Identifier: MIT
#pragma once

#include <QDBusConnection>
#include <QPoint>
#include <QString>

// Keys, buttons and pointer moves fed into Mutter (alone or under GNOME
// Shell) through its remote-desktop interface on D-Bus. Mutter ends the
// session when this connection's owner leaves, so it is made once and kept.
//
// Keys go as Linux input codes; Mutter drops the first event after the
// session starts, so a Shift tap primes it before any client is there.
// Moves are relative: absolute ones need a screen-cast stream, which needs
// PipeWire. Nothing reaches a client while GNOME Shell shows its overview.
class GnomeInput
{
public:
    explicit GnomeInput(const QDBusConnection &bus);
    ~GnomeInput();

    GnomeInput(const GnomeInput &) = delete;
    GnomeInput &operator=(const GnomeInput &) = delete;

    bool start(QString *failure);
    // A key by its Linux input code, pressed and released.
    bool pressKey(quint32 code, QString *failure);
    // The pointer moved by `delta` pixels.
    bool moveBy(QPointF delta, QString *failure);
    bool click(QString *failure);

private:
    bool call(const QString &method, const QVariantList &arguments, QString *failure);

    QDBusConnection m_bus;
    QString m_session; // the remote-desktop session's object path
};
