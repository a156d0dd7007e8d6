// SPDX-License-Identifier: MIT
#include "swaysession.h"

#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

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
    QStringList arguments{QStringLiteral("-c"), config.fileName()};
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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "QT_WAYLAND_SHELL_INTEGRATION", "WAYLAND_SOCKET"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandSocket);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_clientRuntime);
    environment.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    return environment;
}

bool SwaySession::runTool(const QString &program, const QStringList &arguments, QString *failure, QByteArray *output)
{
    QProcess tool;
    tool.setProcessEnvironment(clientEnvironment());
    tool.start(program, arguments);
    const bool ended = tool.waitForFinished(kToolMs);
    const QByteArray said = tool.readAllStandardOutput();
    const QByteArray complained = tool.readAllStandardError();
    if (!ended || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *failure =
            QStringLiteral("%1 %2 %3; it said: %4")
                .arg(program, arguments.join(QLatin1Char(' ')), describeState(tool), outputTail(complained + said));
        if (tool.state() != QProcess::NotRunning) {
            tool.kill();
            tool.waitForFinished(kStopMs);
        }
        return false;
    }
    if (output)
        *output = said;
    return true;
}

bool SwaySession::command(const QStringList &arguments, QString *failure, QByteArray *reply)
{
    return runTool(QStringLiteral("swaymsg"), arguments, failure, reply);
}

QStringList SwaySession::outputNames()
{
    QString failure;
    QByteArray reply;
    QStringList names;
    if (!command({QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_outputs")}, &failure, &reply))
        return names;
    for (const QJsonValue &output : QJsonDocument::fromJson(reply).array())
        names << output.toObject().value(QStringLiteral("name")).toString();
    return names;
}

QString SwaySession::addOutput(QSize size, QString *failure)
{
    const QStringList before = outputNames();
    if (!command({QStringLiteral("create_output")}, failure))
        return QString();
    QString added;
    if (!waitFor(
            [&] {
                for (const QString &name : outputNames()) {
                    if (!before.contains(name))
                        added = name;
                }
                return !added.isEmpty();
            },
            kToolMs, kToolPollMs)) {
        *failure = QStringLiteral("no new output after create_output");
        return QString();
    }
    // Right of every other: the headless outputs are all 1000 wide or less.
    if (!command({QStringLiteral("output"), added, QStringLiteral("mode"),
                  QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QStringLiteral("pos"),
                  QString::number(1000 * before.size()), QStringLiteral("0")},
                 failure))
        return QString();
    return added;
}

bool SwaySession::removeOutput(const QString &name, QString *failure)
{
    if (!m_host) {
        *failure = QStringLiteral("a headless output cannot be removed");
        return false;
    }
    // The wayland backend titles each output's window after it.
    if (!m_host->command({QStringLiteral("[title=\"wlroots - %1\"]").arg(name), QStringLiteral("kill")}, failure))
        return false;
    if (!waitFor([&] { return !outputNames().contains(name); }, kToolMs, kToolPollMs)) {
        *failure = QStringLiteral("%1 is still there after its window was closed").arg(name);
        return false;
    }
    return true;
}

QImage SwaySession::screenshot(const QString &output, bool withPointer, QString *failure)
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("shot-%1.png").arg(output));
    QStringList arguments{QStringLiteral("-o"), output, QStringLiteral("-t"), QStringLiteral("png")};
    if (withPointer)
        arguments.prepend(QStringLiteral("-c"));
    if (!runTool(QStringLiteral("grim"), arguments << path, failure))
        return QImage();
    QImage shot(path);
    if (shot.isNull())
        *failure = QStringLiteral("grim wrote no picture of %1").arg(output);
    return shot.convertToFormat(QImage::Format_RGB32);
}

bool SwaySession::pressKey(QString *failure)
{
    return runTool(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("space")}, failure);
}

VncPointer *SwaySession::pointer(const QString &output, QString *failure)
{
    if (m_vnc.state() != QProcess::NotRunning && m_vncOutput == output)
        return m_pointer.get();
    if (m_vnc.state() != QProcess::NotRunning) {
        m_vnc.terminate();
        m_vnc.waitForFinished(kStopMs);
    }
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost)) {
        *failure = QStringLiteral("no free port for the VNC server");
        return nullptr;
    }
    const quint16 port = probe.serverPort();
    probe.close();
    m_vnc.setProcessEnvironment(clientEnvironment());
    m_vnc.setProcessChannelMode(QProcess::MergedChannels);
    m_vnc.start(QStringLiteral("wayvnc"),
                {QStringLiteral("-o"), output, QStringLiteral("127.0.0.1"), QString::number(port)});
    m_vncOutput = output;
    // It listens once it has the output; until then connections fail.
    QString lastFailure;
    const bool connected = waitFor(
        [&] {
            if (m_vnc.state() == QProcess::NotRunning)
                return true;
            m_pointer.reset(new VncPointer);
            return m_pointer->connectTo(port, &lastFailure);
        },
        kHelperMs, kToolPollMs);
    if (!connected || m_vnc.state() == QProcess::NotRunning) {
        *failure = QStringLiteral("wayvnc %1: %2; it said: %3")
                       .arg(describeState(m_vnc), lastFailure, outputTail(m_vnc.readAll()));
        return nullptr;
    }
    return m_pointer.get();
}
