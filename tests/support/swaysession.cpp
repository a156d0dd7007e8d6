// SPDX-License-Identifier: MIT
// The session's start and end: sway as its own user, in a runtime folder of
// its own, with its outputs sized and placed, and the environment of its
// clients.
#include "swaysession.h"

#include "compositorsetup.h"
#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Nothing of the user's: no wallpaper program, no borders, no X; the
// windows of a session inside this one keep the sizes of their outputs.
static const char kConfig[] = "swaybg_command -\n"
                              "default_border none\n"
                              "xwayland disable\n"
                              "for_window [app_id=\"wlroots\"] floating enable\n";

SwaySession::SwaySession(const QList<QSize> &outputs, SwaySession *host)
    : m_host(host)
{
    if (!m_folder.isValid())
        m_failure = QStringLiteral("no temporary folder for the compositor");
    else if (!start(outputs) && m_failure.isEmpty())
        m_failure = QStringLiteral("sway did not start");
}

SwaySession::~SwaySession()
{
    for (QProcess *process : {&m_vnc, &m_sway}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(kStopMs))
            process->kill();
        process->waitForFinished(kStopMs);
    }
}

bool SwaySession::start(const QList<QSize> &outputs)
{
    const QDir folder(m_folder.path());
    m_compositorRuntime = folder.filePath(QStringLiteral("compositor"));
    m_clientRuntime = folder.filePath(QStringLiteral("clients"));
    folder.mkpath(m_compositorRuntime);
    folder.mkpath(m_clientRuntime);
    QFile config(folder.filePath(QStringLiteral("compositor/config")));
    if (!config.open(QIODevice::WriteOnly) || config.write(kConfig) != qint64(sizeof kConfig - 1)) {
        m_failure = QStringLiteral("cannot write the compositor's configuration");
        return false;
    }
    config.close();

    QString program = QStringLiteral("sway");
    // No direct scan-out: while sway 1.7 shows a full-screen window's own
    // buffer, a screenshot repaints only what changed since the window's
    // last commit, over an output buffer from before the scan-out. A view
    // drawing slowly (Qt 6's saver windows are full-screen windows) then
    // shows one old frame in every picture while its buffers hold new ones.
    QStringList arguments{QStringLiteral("-D"), QStringLiteral("noscanout"), QStringLiteral("-c"), config.fileName()};
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            m_failure = QStringLiteral("sway refuses root, and there is no user \"nobody\" to run it as");
            return false;
        }
        // Its runtime folder must be its own, and the way there open to it.
        ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
        for (const QString &path : {m_compositorRuntime, config.fileName()}) {
            if (::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
                m_failure = QStringLiteral("cannot hand %1 to the user \"nobody\"").arg(path);
                return false;
            }
        }
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                                QStringLiteral("--"), program}
            + arguments;
        program = QStringLiteral("setpriv");
    }
    ::chmod(QFile::encodeName(m_compositorRuntime).constData(), 0700);
    ::chmod(QFile::encodeName(m_clientRuntime).constData(), 0700);

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    environment.insert(QStringLiteral("HOME"), m_compositorRuntime);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_compositorRuntime);
    if (m_host) {
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_host->m_waylandSocket);
    } else {
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    }
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    m_sway.setProcessEnvironment(environment);
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    m_sway.start(program, arguments);
    if (!m_sway.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("sway %1").arg(describeState(m_sway));
        return false;
    }

    const QDir runtime(m_compositorRuntime);
    const bool listening = waitFor(
        [&] {
            const QStringList wayland =
                runtime.entryList({QStringLiteral("wayland-?")}, QDir::System | QDir::Files | QDir::Hidden);
            const QStringList ipc =
                runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System | QDir::Files | QDir::Hidden);
            if (wayland.isEmpty() || ipc.isEmpty())
                return m_sway.state() == QProcess::NotRunning;
            m_waylandSocket = runtime.filePath(wayland.first());
            m_ipcSocket = runtime.filePath(ipc.first());
            return true;
        },
        kXServerStartMs);
    if (!listening || m_ipcSocket.isEmpty()) {
        m_failure = QStringLiteral("sway %1 without a socket; it said: %2")
                        .arg(describeState(m_sway), outputTail(m_sway.readAll()));
        return false;
    }

    QString failure;
    while (outputNames().size() < outputs.size()) {
        if (!command({QStringLiteral("create_output")}, &failure)) {
            m_failure = failure;
            return false;
        }
    }
    const QStringList names = outputNames();
    int left = 0;
    for (int i = 0; i < outputs.size(); ++i) {
        const QSize size = outputs.at(i);
        if (!command({QStringLiteral("output"), names.value(i), QStringLiteral("mode"),
                      QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("pos"),
                      QString::number(left), QStringLiteral("0")},
                     &failure)) {
            m_failure = failure;
            return false;
        }
        left += size.width();
    }
    // A seat with a keyboard and a pointer from the start, as on a desktop:
    // sway 1.7 gives a keyboard that arrives later to the focused window,
    // never to a layer surface that holds the keyboard (wayvnc brings both).
    if (!pointer(names.value(0), &failure)) {
        m_failure = failure;
        return false;
    }
    return true;
}

QProcessEnvironment SwaySession::clientEnvironment() const
{
    QProcessEnvironment environment = waylandClientEnvironment(m_waylandSocket, m_clientRuntime, QString());
    environment.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    return environment;
}
