// SPDX-License-Identifier: MIT
#include "privatexserver.h"

#include "processend.h"
#include "waitfor.h"

#include <X11/Xlib.h>

PrivateXServer::PrivateXServer(const QString &screen, const QStringList &extraArguments)
{
    start(QStringLiteral("Xvfb"), QStringList{QStringLiteral("-screen"), QStringLiteral("0"), screen} + extraArguments);
}

PrivateXServer::PrivateXServer(const QList<QRect> &screens)
{
    QStringList arguments;
    for (const QRect &screen : screens) {
        arguments << QStringLiteral("-origin") << QStringLiteral("%1,%2").arg(screen.x()).arg(screen.y())
                  << QStringLiteral("-screen") << QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    }
    // The toolkit would take screens from RandR, which Xephyr does not place.
    arguments << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR");
    start(QStringLiteral("Xephyr"), arguments);
}

void PrivateXServer::start(const QString &server, const QStringList &arguments)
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
            written += m_server.readAllStandardOutput();
            return written.contains('\n') || m_server.state() == QProcess::NotRunning;
        },
        kXServerStartMs);
    bool isNumber = false;
    const int number = written.trimmed().toInt(&isNumber);
    if (!written.contains('\n') || !isNumber) {
        m_failure = QStringLiteral("%1 %2 did not start within %3 ms: it %4; standard error: [%5]")
                        .arg(server, arguments.join(QLatin1Char(' ')))
                        .arg(kXServerStartMs)
                        .arg(describeState(m_server), outputTail(m_server.readAllStandardError()));
        return;
    }
    m_name = QStringLiteral(":%1").arg(number);
    m_display = XOpenDisplay(m_name.toLatin1().constData());
    if (!m_display) {
        m_failure = QStringLiteral("cannot connect to %1 on %2").arg(server, m_name);
        return;
    }
    m_previousDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", m_name.toLatin1());
}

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
