// SPDX-License-Identifier: MIT
#include "privatexserver.h"

#include "processend.h"
#include "waitfor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// Runs an X server as a child process, connects to it and points DISPLAY at it until the object
// goes. Both constructors build the arguments and leave the rest to start(), which sets DISPLAY
// only after its own connection has succeeded; with Qt 6 the nested server is then split into
// monitors. An open m_display is what makes the server ready, and each failure leaves it null with
// the reason in m_failure. Since every server puts back the DISPLAY it found, servers alive
// together must be destroyed in reverse order of creation.
PrivateXServer::PrivateXServer(const QString &screen, const QStringList &extraArguments)
{
    start(QStringLiteral("Xvfb"), QStringList{QStringLiteral("-screen"), QStringLiteral("0"), screen} + extraArguments);
}

PrivateXServer::PrivateXServer(const QList<QRect> &screens)
{
    QStringList arguments;
#if QT_VERSION_MAJOR >= 6
    QRect desktop;
    for (const QRect &screen : screens)
        desktop |= screen;
    // right() is the last column inside the rectangle, hence the +1: screens of 640x480 at 0,0 and
    // 800x600 at 640,0 give 1440x600.
    arguments << QStringLiteral("-screen")
              << QStringLiteral("%1x%2").arg(desktop.right() + 1).arg(desktop.bottom() + 1);
    if (start(QStringLiteral("Xephyr"), arguments))
        splitIntoMonitors(screens);
#else
    for (const QRect &screen : screens) {
        arguments << QStringLiteral("-origin") << QStringLiteral("%1,%2").arg(screen.x()).arg(screen.y())
                  << QStringLiteral("-screen") << QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    }
    // Qt 5 would take screens from RandR, which Xephyr does not place.
    arguments << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR");
    start(QStringLiteral("Xephyr"), arguments);
#endif
}

// The child starts while DISPLAY still has its old value, which Xephyr needs to find the display
// it nests in.
bool PrivateXServer::start(const QString &server, const QStringList &arguments)
{
    // -displayfd 1: the server picks a free display and writes its number to
    // standard output once it takes connections; no number is guessed.
    m_server.start(server,
                   QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")}
                       + arguments);
    QByteArray written;
    waitFor(
        [&] {
            // The number may arrive in pieces, so they are collected until the newline: "1" and
            // then "2\n" is display 12, not display 1.
            written += m_server.readAllStandardOutput();
            return written.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        kXServerStartMs);
    bool isNumber = false;
    const int number = written.trimmed().toInt(&isNumber);
    // The newline is asked for again because the wait also ends by timeout or by the server's
    // death, when a number could be cut short.
    if (!written.contains('\n') || !isNumber) {
        m_failure = QStringLiteral("%1 %2 did not start within %3 ms: it %4; standard error: [%5]")
                        .arg(server, arguments.join(QLatin1Char(' ')))
                        .arg(kXServerStartMs)
                        .arg(describeState(m_server), outputTail(m_server.readAllStandardError()));
        return false;
    }
    m_name = QStringLiteral(":%1").arg(number);
    m_display = XOpenDisplay(m_name.toLatin1().constData());
    if (!m_display) {
        m_failure = QStringLiteral("cannot connect to %1 on %2").arg(server, m_name);
        return false;
    }
    // Kept for the destructor and for a failed split, both of which put it back.
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_name.toLatin1());
    return true;
}

// One RandR monitor per screen; the first takes the server's output, so
// that the output's own monitor, the whole screen, goes away.
bool PrivateXServer::splitIntoMonitors(const QList<QRect> &screens)
{
    const Window root = DefaultRootWindow(m_display);
    XRRScreenResources *resources = XRRGetScreenResources(m_display, root);
    // Without an output to take, the first monitor is made without one, like the others.
    const bool hasOutput = resources && resources->noutput > 0;
    for (int i = 0; i < screens.size(); ++i) {
        const bool takesOutput = i == 0 && hasOutput;
        XRRMonitorInfo *monitor = XRRAllocateMonitor(m_display, takesOutput ? 1 : 0);
        if (takesOutput)
            monitor->outputs[0] = resources->outputs[0];
        const QByteArray monitorName = QByteArray("screen-") + QByteArray::number(i + 1);
        monitor->name = XInternAtom(m_display, monitorName.constData(), False);
        monitor->primary = i == 0;
        monitor->x = screens.at(i).x();
        monitor->y = screens.at(i).y();
        monitor->width = screens.at(i).width();
        monitor->height = screens.at(i).height();
        monitor->mwidth = screens.at(i).width() / 4; // mm, about 100 dots per inch
        monitor->mheight = screens.at(i).height() / 4;
        XRRSetMonitor(m_display, root, monitor);
        XFree(monitor);
    }
    if (resources)
        XRRFreeScreenResources(resources);

    // The answer comes after the server has handled the requests above, so the count shows their
    // effect. For two screens, a whole-screen monitor left over would make it three.
    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(m_display, root, False, &count);
    if (monitors)
        XRRFreeMonitors(monitors);
    if (count == screens.size())
        return true;
    m_failure = QStringLiteral("Xephyr shows %1 RandR monitors instead of %2").arg(count).arg(screens.size());
    // Not ready: the test stops here instead of meeting one screen where it expects several.
    qputenv("DISPLAY", m_previousDisplay);
    XCloseDisplay(m_display);
    // Makes isReady() false and keeps the destructor from closing the connection a second time;
    // the server process is still left for it to stop.
    m_display = nullptr;
    return false;
}

// Disconnects first, then asks the server to end, and kills it if it is still there after kStopMs.
PrivateXServer::~PrivateXServer()
{
    if (m_display) {
        qputenv("DISPLAY", m_previousDisplay);
        XCloseDisplay(m_display);
    }
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kStopMs)) {
        m_server.kill();
        m_server.waitForFinished(kStopMs);
    }
}
