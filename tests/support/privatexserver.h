// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

typedef struct _XDisplay Display;

// An X server of the test's own. While it lives, DISPLAY names it, so the
// real program, the X tools and the test's probes all use it. It never
// resets: a server that resets when its last client leaves turns away a
// program that connects during the reset, and the test holds a connection
// of its own besides.
class PrivateXServer
{
public:
    // Xvfb with one screen ("160x120x24") and whatever the test needs to take
    // away ("-extension", "GLX").
    PrivateXServer(const QString &screen, const QStringList &extraArguments);
    // A nested Xephyr inside the current display, with a screen at each of
    // these places. Plain Xvfb puts every Xinerama screen at 0,0, where the
    // toolkit sees them as one; Xephyr places each where it is told. Qt 6
    // reads screens only from RandR: there it is one screen split into RandR
    // monitors.
    explicit PrivateXServer(const QList<QRect> &screens);
    ~PrivateXServer();

    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool isReady() const { return m_display != nullptr; }
    // Why the server is not ready.
    QString failure() const { return m_failure; }
    // The display name, ":N", once ready.
    QString name() const { return m_name; }
    // Held while the server lives; the server drops the test's RandR
    // monitors with it.
    Display *connection() const { return m_display; }

private:
    bool start(const QString &server, const QStringList &arguments);
    bool splitIntoMonitors(const QList<QRect> &screens);

    QProcess m_server;
    Display *m_display = nullptr;
    QByteArray m_previousDisplay;
    QString m_name;
    QString m_failure;
};
