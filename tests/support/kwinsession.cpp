// SPDX-License-Identifier: MIT
#include "kwinsession.h"

#include "compositorsetup.h"
#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <unistd.h>

static const char kSocketName[] = "kwin-test";
// kscreen-doctor is a Qt program: on Wayland it must be told so.
static const QString kScreenDoctorPlatform = QStringLiteral("QT_QPA_PLATFORM=wayland");

KWinSession::KWinSession(QSize outputSize, int outputCount)
    : m_outputSize(outputSize)
{
    if (!m_folders.isReady())
        m_failure = m_folders.failure();
    else if (!start(outputCount) && m_failure.isEmpty())
        m_failure = QStringLiteral("KWin did not start");
}

KWinSession::~KWinSession()
{
    endCompositor(&m_kwin);
}

bool KWinSession::start(int outputCount)
{
    // A plain copy drops the file capability of the installed program.
    const QString kwin = QDir(m_folders.path()).filePath(QStringLiteral("kwin_wayland"));
    if (!QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), kwin)) {
        m_failure = QStringLiteral("cannot copy kwin_wayland (kwin-wayland not installed?)");
        return false;
    }
    m_bus.reset(new PrivateDBus(m_folders.path(), QStringLiteral("session")));
    if (!m_bus->isReady()) {
        m_failure = m_bus->failure();
        return false;
    }

    QProcessEnvironment environment = compositorEnvironment(m_folders.compositorRuntime(), m_bus->address());
    // The fake-input protocol and the screenshots, for any client.
    environment.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
    m_kwin.setProcessEnvironment(environment);
    m_kwin.setProcessChannelMode(QProcess::MergedChannels);
    m_kwin.start(kwin,
                 {QStringLiteral("--virtual"), QStringLiteral("--width"), QString::number(m_outputSize.width()),
                  QStringLiteral("--height"), QString::number(m_outputSize.height()), QStringLiteral("--output-count"),
                  QString::number(outputCount), QStringLiteral("--socket"), QLatin1String(kSocketName),
                  QStringLiteral("--no-lockscreen")});
    if (!m_kwin.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("KWin %1").arg(describeState(m_kwin));
        return false;
    }
    m_waylandSocket = QDir(m_folders.compositorRuntime()).filePath(QLatin1String(kSocketName));
    // Its socket comes first, its D-Bus interfaces once it has its outputs.
    if (!waitUntilListening(m_kwin, m_waylandSocket, m_bus->connection(), QStringLiteral("org.kde.KWin"))) {
        m_failure = QStringLiteral("KWin %1 without its socket and bus name; it said: %2")
                        .arg(describeState(m_kwin), outputTail(m_kwin.readAll()));
        return false;
    }
    for (int i = 0; i < outputCount; ++i)
        m_outputNames << QStringLiteral("Virtual-%1").arg(i);
    return m_input.connectTo(m_waylandSocket, &m_failure);
}

QProcessEnvironment KWinSession::clientEnvironment() const
{
    return waylandClientEnvironment(m_waylandSocket, m_folders.clientRuntime(), m_bus->address());
}

QRect KWinSession::outputGeometry(const QString &output) const
{
    const int index = m_outputNames.indexOf(output);
    return QRect(QPoint(index * m_outputSize.width(), 0), m_outputSize);
}

bool KWinSession::runTool(const QString &program, const QStringList &arguments, QString *failure, QByteArray *output)
{
    return runSessionTool(clientEnvironment(), program, arguments, failure, output);
}

QImage KWinSession::screenshot(const QString &output, bool withPointer, QString *failure)
{
    // KWin writes the raw pixels into a pipe and answers with their layout.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        *failure = QStringLiteral("no pipe for a screenshot");
        return QImage();
    }
    // The call keeps a copy of the writing end, so the pipe does not end:
    // KWin answers with the layout first, which says how much to read.
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                       QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureScreen"));
    const QVariantMap options{{QStringLiteral("include-cursor"), withPointer},
                              {QStringLiteral("native-resolution"), true}};
    call << output << options << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
    ::close(ends[1]);
    QDBusPendingReply<QVariantMap> reply = m_bus->connection().asyncCall(call, kToolMs);
    QByteArray pixels;
    const auto bytesNeeded = [&] {
        const QVariantMap layout = reply.value();
        return layout.value(QStringLiteral("stride")).toInt() * layout.value(QStringLiteral("height")).toInt();
    };
    waitFor(
        [&] {
            char chunk[65536];
            ssize_t got;
            while ((got = ::read(ends[0], chunk, sizeof chunk)) > 0)
                pixels.append(chunk, int(got));
            return reply.isFinished() && (reply.isError() || pixels.size() >= bytesNeeded());
        },
        kToolMs, 0);
    ::close(ends[0]);
    if (!reply.isFinished() || reply.isError()) {
        *failure = QStringLiteral("no screenshot of %1: %2").arg(output, reply.error().message());
        return QImage();
    }
    const QVariantMap layout = reply.value();
    const int width = layout.value(QStringLiteral("width")).toInt();
    const int height = layout.value(QStringLiteral("height")).toInt();
    const int stride = layout.value(QStringLiteral("stride")).toInt();
    const auto format = QImage::Format(layout.value(QStringLiteral("format")).toInt());
    if (width <= 0 || height <= 0 || pixels.size() < stride * height) {
        *failure = QStringLiteral("a screenshot of %1 with %2 bytes for %3x%4")
                       .arg(output)
                       .arg(pixels.size())
                       .arg(width)
                       .arg(height);
        return QImage();
    }
    const QImage shot(reinterpret_cast<const uchar *>(pixels.constData()), width, height, stride, format);
    return shot.convertToFormat(QImage::Format_RGB32);
}

bool KWinSession::pressKey(QString *failure)
{
    return m_input.pressKey(KEY_SPACE, failure);
}

bool KWinSession::movePointerTo(const QString &output, QPoint position, QString *failure)
{
    return m_input.moveTo(outputGeometry(output).topLeft() + position, failure);
}

bool KWinSession::clickAt(const QString &output, QPoint position, QString *failure)
{
    return m_input.clickAt(outputGeometry(output).topLeft() + position, failure);
}

bool KWinSession::setOutputEnabled(const QString &output, bool enabled, QString *failure)
{
    const QString setting =
        QStringLiteral("output.%1.%2").arg(output, enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    if (!runTool(QStringLiteral("env"), {kScreenDoctorPlatform, QStringLiteral("kscreen-doctor"), setting}, failure))
        return false;
    if (waitFor([&] { return isOutputEnabled(output) == enabled; }, kToolMs, kToolPollMs))
        return true;
    *failure = QStringLiteral("%1 is still %2 after kscreen-doctor %3")
                   .arg(output, enabled ? QStringLiteral("off") : QStringLiteral("on"), setting);
    return false;
}

bool KWinSession::isOutputEnabled(const QString &output)
{
    QString failure;
    QByteArray listing;
    if (!runTool(QStringLiteral("env"),
                 {kScreenDoctorPlatform, QStringLiteral("kscreen-doctor"), QStringLiteral("--json")}, &failure,
                 &listing))
        return false;
    for (const QJsonValue &entry :
         QJsonDocument::fromJson(listing).object().value(QStringLiteral("outputs")).toArray()) {
        const QJsonObject object = entry.toObject();
        if (object.value(QStringLiteral("name")).toString() == output)
            return object.value(QStringLiteral("enabled")).toBool();
    }
    return false;
}
