// SPDX-License-Identifier: MIT
#include "xephyrdisplay.h"

#include <QDeadlineTimer>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

constexpr int kStartTimeoutMs = 30000; // ms, for the server to take connections
constexpr int kStopTimeoutMs = 10000;  // ms, for the server to end when asked

XephyrDisplay::XephyrDisplay(const QList<QRect> &screens)
    : m_screens(screens)
{
    // The server writes its display number to standard output when it is
    // ready: a free number without guessing. It never resets, so the next
    // program always finds it there.
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1")};
#if QT_VERSION_MAJOR >= 6
    QRect desktop;
    for (const QRect &screen : screens)
        desktop |= screen;
    arguments << QStringLiteral("-screen")
              << QStringLiteral("%1x%2").arg(desktop.right() + 1).arg(desktop.bottom() + 1);
#else
    for (const QRect &screen : screens) {
        arguments << QStringLiteral("-origin") << QStringLiteral("%1,%2").arg(screen.x()).arg(screen.y())
                  << QStringLiteral("-screen") << QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    }
    // Qt 5 would take screens from RandR, which Xephyr does not place.
    arguments << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR");
#endif
    arguments << QStringLiteral("-nolisten") << QStringLiteral("tcp") << QStringLiteral("-noreset");
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xephyr"), arguments);
}

XephyrDisplay::~XephyrDisplay()
{
    if (m_monitorOwner)
        XCloseDisplay(m_monitorOwner);
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(kStopTimeoutMs)) {
        m_server.kill();
        m_server.waitForFinished(kStopTimeoutMs);
    }
}

bool XephyrDisplay::waitUntilReady(QString *failure)
{
    QDeadlineTimer deadline(kStartTimeoutMs);
    QByteArray written;
    while (!written.contains('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        written += m_server.readAllStandardOutput();
    }
    bool isNumber = false;
    const int number = written.trimmed().toInt(&isNumber);
    if (!written.contains('\n') || !isNumber) {
        *failure = QStringLiteral("Xephyr did not start (%1): %2")
                       .arg(m_server.errorString(), QString::fromLocal8Bit(m_server.readAllStandardError()));
        return false;
    }
    m_name = QStringLiteral(":%1").arg(number);
#if QT_VERSION_MAJOR >= 6
    return splitIntoMonitors(failure);
#else
    return true;
#endif
}

// One RandR monitor per screen; the first takes the server's output, so
// that the output's own monitor, the whole screen, goes away.
bool XephyrDisplay::splitIntoMonitors(QString *failure)
{
    m_monitorOwner = XOpenDisplay(m_name.toLatin1().constData());
    if (!m_monitorOwner) {
        *failure = QStringLiteral("cannot connect to Xephyr on %1").arg(m_name);
        return false;
    }
    const Window root = DefaultRootWindow(m_monitorOwner);
    XRRScreenResources *resources = XRRGetScreenResources(m_monitorOwner, root);
    const bool hasOutput = resources && resources->noutput > 0;
    for (int i = 0; i < m_screens.size(); ++i) {
        const bool takesOutput = i == 0 && hasOutput;
        XRRMonitorInfo *monitor = XRRAllocateMonitor(m_monitorOwner, takesOutput ? 1 : 0);
        if (takesOutput)
            monitor->outputs[0] = resources->outputs[0];
        const QByteArray monitorName = QByteArray("screen-") + QByteArray::number(i + 1);
        monitor->name = XInternAtom(m_monitorOwner, monitorName.constData(), False);
        monitor->primary = i == 0;
        monitor->x = m_screens.at(i).x();
        monitor->y = m_screens.at(i).y();
        monitor->width = m_screens.at(i).width();
        monitor->height = m_screens.at(i).height();
        monitor->mwidth = m_screens.at(i).width() / 4; // about 100 dots per inch
        monitor->mheight = m_screens.at(i).height() / 4;
        XRRSetMonitor(m_monitorOwner, root, monitor);
        XFree(monitor);
    }
    if (resources)
        XRRFreeScreenResources(resources);

    int count = 0;
    XRRMonitorInfo *monitors = XRRGetMonitors(m_monitorOwner, root, False, &count);
    if (monitors)
        XRRFreeMonitors(monitors);
    if (count != m_screens.size()) {
        *failure = QStringLiteral("Xephyr shows %1 RandR monitors instead of %2").arg(count).arg(m_screens.size());
        return false;
    }
    return true;
}
