// SPDX-License-Identifier: MIT
#include "hardeningxvfb.h"

#include <QDeadlineTimer>

#include <X11/Xlib.h>

constexpr int kServerStartMs = 60000; // ms, Xvfb start-up on a busy machine
constexpr int kServerStopMs = 10000;  // ms, before the server is killed

HardeningXvfb::HardeningXvfb(const QString &screen, const QStringList &extraArguments)
    : m_previousDisplay(qgetenv("DISPLAY"))
{
    // -displayfd 1: the server picks a free display and writes its number to
    // standard output once it accepts connections.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xvfb"),
                   QStringList{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen} + extraArguments);
    QDeadlineTimer deadline(kServerStartMs);
    QByteArray number;
    while (!deadline.hasExpired() && !number.contains('\n') && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_failure =
            QStringLiteral("Xvfb %1 did not start: %2")
                .arg(extraArguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(m_server.readAllStandardError()));
        return;
    }
    const QByteArray display = ':' + number.trimmed();
    m_display = XOpenDisplay(display.constData());
    if (!m_display) {
        m_failure = QStringLiteral("cannot connect to Xvfb on %1").arg(QString::fromLatin1(display));
        return;
    }
    qputenv("DISPLAY", display);
}

HardeningXvfb::~HardeningXvfb()
{
    qputenv("DISPLAY", m_previousDisplay);
    if (m_display)
        XCloseDisplay(m_display);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(kServerStopMs)) {
            m_server.kill();
            m_server.waitForFinished(kServerStopMs);
        }
    }
}
