// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

// A nested X server with several screens, shown inside the test's own
// display. Plain Xvfb puts every Xinerama screen at 0,0, where the toolkit
// sees them as one; Xephyr places each screen where it is told.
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
    QProcess m_server;
    QString m_name;
};
