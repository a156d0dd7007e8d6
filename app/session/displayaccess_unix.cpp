// SPDX-License-Identifier: MIT
#include "displayaccess.h"

#include "toolkitplatform.h"

#include <QByteArray>
#include <QFile>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>

namespace {

QString xDisplayProblem()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const bool connected = !xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (connected)
        return QString();
    return QStringLiteral("cannot open the X display \"%1\"").arg(QString::fromLocal8Bit(name));
}

// A compositor's session, or a connection handed to us by a lock screen.
bool inWaylandSession()
{
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_SOCKET");
}

// Whether a compositor answers where the Wayland client library looks for
// one: a stale or wrong WAYLAND_DISPLAY would make the toolkit abort.
bool waylandCompositorAnswers()
{
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!name.startsWith(QLatin1Char('/'))) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        name = runtime + QLatin1Char('/') + name;
    }
    const QByteArray path = QFile::encodeName(name);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe == -1)
        return false;
    const bool answers = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(probe);
    return answers;
}

} // namespace

void preferWaylandSession()
{
    // Windows of our own are native Wayland windows where a compositor
    // runs, whatever DISPLAY says: through Xwayland a compositor cannot put
    // them on their outputs nor above other windows. X11 remains the
    // fallback where Qt has no Wayland plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && inWaylandSession())
        qputenv("QT_QPA_PLATFORM", kWaylandThenX11);
}

bool prepareDisplay(DisplayNeed need, const QString &platformOption, QString *problem)
{
    if (need == DisplayNeed::X11Display) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        const QString xProblem = xDisplayProblem();
        if (!xProblem.isEmpty())
            *problem = QStringLiteral("the preview needs an X display: %1").arg(xProblem);
        return xProblem.isEmpty();
    }

    QString xProblem;
    for (const QString &platform : platformPluginNames(toolkitPlatform(platformOption))) {
        if (platform == QLatin1String("xcb")) {
            xProblem = xDisplayProblem();
            if (xProblem.isEmpty())
                return true;
        } else if (isWaylandPlatform(platform)) {
            if (waylandCompositorAnswers())
                return true;
        } else {
            // Off-screen, framebuffer and remote platforms need no session.
            return true;
        }
    }
    if (!xProblem.isEmpty())
        *problem = QStringLiteral("no display to show on: %1").arg(xProblem);
    else
        *problem = QStringLiteral("no display to show on: no Wayland compositor is running");
    return false;
}
