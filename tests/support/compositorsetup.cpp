// SPDX-License-Identifier: MIT
#include "compositorsetup.h"

#include "timebounds.h"
#include "waitfor.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>

static bool makePrivateFolder(const QString &path)
{
    return QDir().mkpath(path)
        && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

CompositorFolders::CompositorFolders()
{
    const QDir folder(m_folder.path());
    m_compositorRuntime = folder.filePath(QStringLiteral("compositor"));
    m_clientRuntime = folder.filePath(QStringLiteral("clients"));
    if (!m_folder.isValid())
        m_failure = QStringLiteral("no temporary folder for the compositor");
    else if (!makePrivateFolder(m_compositorRuntime) || !makePrivateFolder(m_clientRuntime))
        m_failure = QStringLiteral("cannot make the runtime folders in %1").arg(folder.path());
}

QProcessEnvironment compositorEnvironment(const QString &runtime, const QString &sessionBus)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), runtime);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    return environment;
}

bool waitUntilListening(const QProcess &compositor, const QString &socket, const QDBusConnection &bus,
                        const QString &busName)
{
    const bool ended = waitFor(
        [&] {
            return compositor.state() == QProcess::NotRunning
                || (QFile::exists(socket) && bus.interface()->isServiceRegistered(busName).value());
        },
        kXServerStartMs, kToolPollMs);
    return ended && compositor.state() != QProcess::NotRunning;
}

QProcessEnvironment waylandClientEnvironment(const QString &socket, const QString &runtime, const QString &sessionBus)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "QT_WAYLAND_SHELL_INTEGRATION", "WAYLAND_SOCKET"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!sessionBus.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), sessionBus);
    return environment;
}

void endCompositor(QProcess *compositor)
{
    if (compositor->state() == QProcess::NotRunning)
        return;
    compositor->terminate();
    if (!compositor->waitForFinished(kStopMs))
        compositor->kill();
    compositor->waitForFinished(kStopMs);
}
