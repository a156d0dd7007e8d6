// SPDX-License-Identifier: MIT
#include "vncpointer.h"

#include "timebounds.h"

#include <QtEndian>

constexpr quint8 kSecurityNone = 1;
constexpr quint8 kPointerEvent = 5;
constexpr quint8 kLeftButton = 1;

bool VncPointer::read(int bytes, QByteArray *data, QString *failure)
{
    while (m_socket.bytesAvailable() < bytes) {
        if (!m_socket.waitForReadyRead(kHelperMs)) {
            *failure = QStringLiteral("the VNC server sent %1 of %2 bytes: %3")
                           .arg(m_socket.bytesAvailable())
                           .arg(bytes)
                           .arg(m_socket.errorString());
            return false;
        }
    }
    *data = m_socket.read(bytes);
    return true;
}

bool VncPointer::connectTo(quint16 port, QString *failure)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!m_socket.waitForConnected(kHelperMs)) {
        *failure = QStringLiteral("no VNC server on port %1: %2").arg(port).arg(m_socket.errorString());
        return false;
    }
    // RFB 3.8: versions, the security type "none", then the shared session.
    QByteArray data;
    if (!read(12, &data, failure))
        return false;
    m_socket.write("RFB 003.008\n");
    if (!read(1, &data, failure) || !read(quint8(data.at(0)), &data, failure))
        return false;
    if (!data.contains(char(kSecurityNone))) {
        *failure = QStringLiteral("the VNC server asks for a password");
        return false;
    }
    m_socket.write(QByteArray(1, char(kSecurityNone)));
    if (!read(4, &data, failure))
        return false;
    if (qFromBigEndian<quint32>(data.constData()) != 0) {
        *failure = QStringLiteral("the VNC server refused the session");
        return false;
    }
    m_socket.write(QByteArray(1, char(1)));
    if (!read(24, &data, failure))
        return false;
    const quint32 nameLength = qFromBigEndian<quint32>(data.constData() + 20);
    return read(int(nameLength), &data, failure);
}

bool VncPointer::send(quint8 buttons, QPoint position, QString *failure)
{
    char event[6] = {char(kPointerEvent), char(buttons)};
    qToBigEndian<quint16>(quint16(position.x()), event + 2);
    qToBigEndian<quint16>(quint16(position.y()), event + 4);
    if (m_socket.write(event, sizeof event) != sizeof event || !m_socket.waitForBytesWritten(kHelperMs)) {
        *failure = QStringLiteral("the VNC server took no pointer event: %1").arg(m_socket.errorString());
        return false;
    }
    return true;
}

bool VncPointer::moveTo(QPoint position, QString *failure)
{
    return send(0, position, failure);
}

bool VncPointer::clickAt(QPoint position, QString *failure)
{
    return send(kLeftButton, position, failure) && send(0, position, failure);
}
