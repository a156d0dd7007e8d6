// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

typedef struct _XDisplay Display;

// A nested X server with several screens, shown inside the test's own
// display. Plain Xvfb puts every Xinerama screen at 0,0, where the toolkit
// sees them as one; Xephyr places each screen where it is told. Qt 6 reads
// screens only from RandR: there it is one screen split into RandR monitors.
class XephyrDisplay
{
public:
    explicit XephyrDisplay(const QList<QRect> &screens);
    ~XephyrDisplay();

    // Waits until the server takes connections; sets failure if it does not.
    bool waitUntilReady(QString *failure);

    // The display name to connect to, ":N", once ready.
    QString name() const { return m_name; }

private:
    bool splitIntoMonitors(QString *failure);

    QList<QRect> m_screens;
    QProcess m_server;
    QString m_name;
    Display *m_monitorOwner = nullptr; // the server drops the monitors with this connection
};
