// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class QDBusConnection;
class QProcess;

// What starting and ending a headless compositor of the test's own takes,
// whichever compositor it is.

// A temporary folder for the compositor's files, with a runtime folder for
// it and one for its clients, private as the Wayland libraries require.
class CompositorFolders
{
public:
    CompositorFolders();

    bool isReady() const { return m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    QString path() const { return m_folder.path(); }
    QString compositorRuntime() const { return m_compositorRuntime; }
    QString clientRuntime() const { return m_clientRuntime; }

private:
    QTemporaryDir m_folder;
    QString m_compositorRuntime;
    QString m_clientRuntime;
    QString m_failure;
};

// For the compositor itself: the test's PATH, HOME and XDG_RUNTIME_DIR in
// `runtime`, the given session bus, and nothing else of the test's
// environment.
QProcessEnvironment compositorEnvironment(const QString &runtime, const QString &sessionBus);

// Waits until the compositor listens at `socket` and owns `busName` on
// `bus`, the name it takes last; false if it ends first or takes longer
// than kXServerStartMs.
bool waitUntilListening(const QProcess &compositor, const QString &socket, const QDBusConnection &bus,
                        const QString &busName);

// For a client of the compositor listening at `socket`: its own runtime
// folder and the compositor's session bus (the caller's own when
// `sessionBus` is empty); DISPLAY and any toolkit platform choice are gone,
// so that it can only be a Wayland client.
QProcessEnvironment waylandClientEnvironment(const QString &socket, const QString &runtime, const QString &sessionBus);

// Ends a compositor, asked first, then killed; every client still connected
// ends with it.
void endCompositor(QProcess *compositor);
