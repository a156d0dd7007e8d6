// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>

class QDBusConnection;
class QProcess;

// What starting and ending a headless compositor of the test's own takes,
// whichever compositor it is.

// Makes `path` a folder only its owner may use: the Wayland libraries
// refuse a runtime folder others can read.
bool makePrivateFolder(const QString &path);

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
// folder and the compositor's session bus; DISPLAY and any toolkit platform
// choice are gone, so that it can only be a Wayland client.
QProcessEnvironment waylandClientEnvironment(const QString &socket, const QString &runtime, const QString &sessionBus);

// Ends a compositor, asked first, then killed; every client still connected
// ends with it.
void endCompositor(QProcess *compositor);
