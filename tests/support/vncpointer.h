// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QString>
#include <QTcpSocket>

// A pointer on a Wayland compositor, through a VNC server that feeds it in as
// a virtual pointer (wayvnc): the smallest RFB client, no picture, no keys.
// Positions are in the pixels of the output the server shows.
class VncPointer
{
public:
    bool connectTo(quint16 port, QString *failure);
    bool moveTo(QPoint position, QString *failure);
    bool clickAt(QPoint position, QString *failure);

private:
    bool send(quint8 buttons, QPoint position, QString *failure);
    bool read(int bytes, QByteArray *data, QString *failure);

    QTcpSocket m_socket;
};
