// SPDX-License-Identifier: MIT
// The session's tools: swaymsg for commands and outputs, grim for pictures,
// wtype for a key and wayvnc for the pointer, each run as a client of the
// session.
#include "swaysession.h"

#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

// Each operation here runs a client program in the session and reads back what it needs. runTool
// supplies the client environment and command builds on it to talk to sway, so a tool's failure
// travels up through the caller's failure string. Adding or removing an output is not finished
// when its command returns, so both then poll outputNames until the list has changed. The pointer
// differs: its server keeps running between calls in m_vnc, and a VncPointer handed out earlier is
// destroyed when a later call has to connect again.
bool SwaySession::runTool(const QString &program, const QStringList &arguments, QString *failure, QByteArray *output)
{
    return runSessionTool(clientEnvironment(), program, arguments, failure, output);
}

bool SwaySession::command(const QStringList &arguments, QString *failure, QByteArray *reply)
{
    return runTool(QStringLiteral("swaymsg"), arguments, failure, reply);
}

// A failed query and a reply that is not a JSON array both give an empty list, and the reason is
// dropped.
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
    // This list must be taken before the command, since the new output is known only as the name
    // missing from it. Its length also places the output: with two there before, the new one goes
    // to x = 2000.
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
    // The host closes the window, but the output leaves this session's own list, so it is this
    // sway that is asked until the name is gone.
    if (!waitFor([&] { return !outputNames().contains(name); }, kToolMs, kToolPollMs)) {
        *failure = QStringLiteral("%1 is still there after its window was closed").arg(name);
        return false;
    }
    return true;
}

QImage SwaySession::screenshot(const QString &output, bool withPointer, QString *failure)
{
    // The name depends on the output alone, so a second picture of one output overwrites the
    // first.
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("shot-%1.png").arg(output));
    QStringList arguments{QStringLiteral("-o"), output, QStringLiteral("-t"), QStringLiteral("png")};
    if (withPointer)
        arguments.prepend(QStringLiteral("-c"));
    if (!runTool(QStringLiteral("grim"), arguments << path, failure))
        return QImage();
    QImage shot(path);
    if (shot.isNull())
        *failure = QStringLiteral("grim wrote no picture of %1").arg(output);
    // A null picture stays null through the conversion, so the caller sees the failure in the
    // image too.
    return shot.convertToFormat(QImage::Format_RGB32);
}

bool SwaySession::pressKey(QString *failure)
{
    return runTool(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("space")}, failure);
}

VncPointer *SwaySession::pointer(const QString &output, QString *failure)
{
    // A server that has exited does not count, even for the same output: it is started afresh
    // below.
    if (m_vnc.state() != QProcess::NotRunning && m_vncOutput == output)
        return m_pointer.get();
    if (m_vnc.state() != QProcess::NotRunning) {
        // One QProcess holds one program at a time, so the old server has to end before the next
        // start.
        m_vnc.terminate();
        m_vnc.waitForFinished(kStopMs);
    }
    // Listening without a port number lets the system choose a free one. The probe closes before
    // wayvnc starts, or the port would still be taken.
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
            // A dead server ends the wait at once instead of using up kHelperMs; the state check
            // after the wait tells this from a connection.
            if (m_vnc.state() == QProcess::NotRunning)
                return true;
            // Each attempt gets a new VncPointer, so nothing of a failed connection carries over.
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
