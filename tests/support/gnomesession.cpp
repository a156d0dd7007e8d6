// SPDX-License-Identifier: MIT
#include "gnomesession.h"

#include "compositorsetup.h"
#include "processend.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include <linux/input-event-codes.h>

static const char kSocketName[] = "gnome-test";
static const QString kShell = QStringLiteral("org.gnome.Shell");
// A caller the Shell's introspection answers: GNOME's desktop portal.
static const QString kIntrospectCaller = QStringLiteral("org.freedesktop.impl.portal.desktop.gnome");
static const char kSettings[] = "[org/gnome/desktop/notifications]\nshow-banners=false\n";
constexpr int kFarAway = 100000; // px, past any monitor: the pointer stops at the edge

GnomeSession::GnomeSession(const QList<QSize> &monitors, Compositor compositor)
    : m_monitors(monitors)
{
    if (!m_folders.isReady())
        m_failure = m_folders.failure();
    else if (!start(compositor) && m_failure.isEmpty())
        m_failure = QStringLiteral("the compositor did not start");
}

GnomeSession::~GnomeSession()
{
    m_input.reset();
    endCompositor(&m_compositor);
}

bool GnomeSession::start(Compositor compositor)
{
    m_sessionBus.reset(new PrivateDBus(m_folders.path(), QStringLiteral("session")));
    if (!m_sessionBus->isReady()) {
        m_failure = m_sessionBus->failure();
        return false;
    }
    // No banners: a notification (for root, "Logged in as a privileged
    // user") stays over full-screen windows while nobody touches the input.
    const QString settings = QDir(m_folders.compositorRuntime()).filePath(QStringLiteral("glib-2.0/settings"));
    QFile keyfile(QDir(settings).filePath(QStringLiteral("keyfile")));
    if (!QDir().mkpath(settings) || !keyfile.open(QIODevice::WriteOnly)
        || keyfile.write(kSettings) != qint64(sizeof kSettings - 1)) {
        m_failure = QStringLiteral("cannot write the compositor's settings");
        return false;
    }
    keyfile.close();
    QProcessEnvironment environment = compositorEnvironment(m_folders.compositorRuntime(), m_sessionBus->address());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folders.compositorRuntime());
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("keyfile"));
    QString program = QStringLiteral("mutter");
    if (compositor == Compositor::Shell) {
        program = QStringLiteral("gnome-shell");
        m_systemBus.reset(new PrivateDBus(m_folders.path(), QStringLiteral("system")));
        if (!m_systemBus->isReady()) {
            m_failure = m_systemBus->failure();
            return false;
        }
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus->address());
    }
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                          QStringLiteral("--wayland-display"), QLatin1String(kSocketName)};
    for (int i = 0; i < m_monitors.size(); ++i) {
        const QSize size = m_monitors.at(i);
        arguments << QStringLiteral("--virtual-monitor")
                  << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        m_outputNames << QStringLiteral("Meta-%1").arg(i);
    }
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    m_compositor.start(program, arguments);
    if (!m_compositor.waitForStarted(kStartMs)) {
        m_failure = QStringLiteral("%1 %2").arg(program, describeState(m_compositor));
        return false;
    }

    m_waylandSocket = QDir(m_folders.compositorRuntime()).filePath(QLatin1String(kSocketName));
    QDBusConnection bus = m_sessionBus->connection();
    const QString lastName =
        compositor == Compositor::Shell ? kShell : QStringLiteral("org.gnome.Mutter.RemoteDesktop");
    if (!waitUntilListening(m_compositor, m_waylandSocket, bus, lastName)) {
        m_failure = QStringLiteral("%1 %2 without its socket and bus name; it said: %3")
                        .arg(program, describeState(m_compositor), outputTail(m_compositor.readAll()));
        return false;
    }
    if (compositor == Compositor::Shell) {
        if (!leaveOverview())
            return false;
        if (bus.interface()->registerService(QStringLiteral("org.gnome.Screenshot")).value()
            != QDBusConnectionInterface::ServiceRegistered) {
            m_failure = QStringLiteral("cannot own the screenshot tool's bus name");
            return false;
        }
        if (bus.interface()->registerService(kIntrospectCaller).value()
            != QDBusConnectionInterface::ServiceRegistered) {
            m_failure = QStringLiteral("cannot own the desktop portal's bus name");
            return false;
        }
    }
    m_input.reset(new GnomeInput(bus));
    return m_input->start(&m_failure);
}

bool GnomeSession::leaveOverview()
{
    QDBusConnection bus = m_sessionBus->connection();
    const auto overviewActive = [&] {
        const QDBusReply<QDBusVariant> reply = bus.call(
            QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"))
            << kShell << QStringLiteral("OverviewActive"));
        return reply.isValid() && reply.value().variant().toBool();
    };
    // It enters the overview once it has started up.
    waitFor(overviewActive, kXServerStartMs, kToolPollMs);
    const QDBusMessage set = bus.call(
        QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"))
            << kShell << QStringLiteral("OverviewActive") << QVariant::fromValue(QDBusVariant(false)),
        QDBus::Block, kToolMs);
    if (set.type() == QDBusMessage::ReplyMessage && waitFor([&] { return !overviewActive(); }, kToolMs, kToolPollMs))
        return true;
    m_failure = QStringLiteral("GNOME Shell stays in its overview: %1").arg(set.errorMessage());
    return false;
}

QProcessEnvironment GnomeSession::clientEnvironment() const
{
    return waylandClientEnvironment(m_waylandSocket, m_folders.clientRuntime(), m_sessionBus->address());
}

QRect GnomeSession::outputGeometry(const QString &output) const
{
    int left = 0;
    for (int i = 0; i < m_outputNames.size(); ++i) {
        if (m_outputNames.at(i) == output)
            return QRect(QPoint(left, 0), m_monitors.at(i));
        left += m_monitors.at(i).width();
    }
    return QRect();
}

QImage GnomeSession::screenshot(const QString &output, bool withPointer, QString *failure)
{
    const QString path = QDir(m_folders.path()).filePath(QStringLiteral("screen.png"));
    QFile::remove(path);
    const QDBusMessage reply = m_sessionBus->connection().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                       QStringLiteral("/org/gnome/Shell/Screenshot"),
                                       QStringLiteral("org.gnome.Shell.Screenshot"), QStringLiteral("Screenshot"))
            << withPointer << false << path,
        QDBus::Block, kToolMs);
    const QImage screen(path);
    if (reply.type() != QDBusMessage::ReplyMessage || screen.isNull()) {
        *failure = QStringLiteral("no screenshot: %1").arg(reply.errorMessage());
        return QImage();
    }
    return screen.copy(outputGeometry(output)).convertToFormat(QImage::Format_RGB32);
}

bool GnomeSession::pressKey(QString *failure)
{
    return m_input->pressKey(KEY_SPACE, failure);
}

bool GnomeSession::movePointerTo(const QString &output, QPoint position, QString *failure)
{
    // Mutter keeps a relative move that would leave every monitor on the
    // monitor the pointer is on: far right and down, one step over the
    // edge into the next monitor where there is one, and far right again
    // end in the bottom-right corner of the last monitor, wherever the
    // pointer was (the monitors are all of one height).
    const QRect last = outputGeometry(m_outputNames.last());
    const QPoint corner = last.bottomRight();
    const QPointF far(kFarAway, kFarAway);
    return m_input->moveBy(far, failure) && m_input->moveBy(QPointF(1, 0), failure)
        && m_input->moveBy(QPointF(kFarAway, 0), failure)
        && m_input->moveBy(outputGeometry(output).topLeft() + position - corner, failure);
}

bool GnomeSession::moveBy(QPoint delta, QString *failure)
{
    return m_input->moveBy(delta, failure);
}

bool GnomeSession::click(QString *failure)
{
    return m_input->click(failure);
}

QString GnomeSession::focusedWindowClass(QString *failure)
{
    const QDBusMessage reply = m_sessionBus->connection().call(
        QDBusMessage::createMethodCall(kShell, QStringLiteral("/org/gnome/Shell/Introspect"),
                                       QStringLiteral("org.gnome.Shell.Introspect"), QStringLiteral("GetWindows")),
        QDBus::Block, kToolMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *failure = QStringLiteral("the Shell's window list: %1").arg(reply.errorMessage());
        return QString();
    }
    // a{ta{sv}}: each window's id and properties.
    const QDBusArgument windows = reply.arguments().constFirst().value<QDBusArgument>();
    QString focused;
    windows.beginMap();
    while (!windows.atEnd()) {
        quint64 id = 0;
        QVariantMap properties;
        windows.beginMapEntry();
        windows >> id >> properties;
        windows.endMapEntry();
        if (properties.value(QStringLiteral("has-focus")).toBool())
            focused = properties.value(QStringLiteral("wm-class")).toString();
    }
    windows.endMap();
    return focused;
}
