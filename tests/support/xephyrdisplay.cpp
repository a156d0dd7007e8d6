// SPDX-License-Identifier: MIT
#include "xephyrdisplay.h"

#include <QDeadlineTimer>

constexpr int kStartTimeoutMs = 30000; // ms, for the server to take connections
constexpr int kStopTimeoutMs = 10000;  // ms, for the server to end when asked

XephyrDisplay::XephyrDisplay(const QList<QRect> &screens)
{
    // The server writes its display number to standard output when it is
    // ready: a free number without guessing. It never resets, so the next
    // program always finds it there.
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1")};
    for (const QRect &screen : screens) {
        arguments << QStringLiteral("-origin") << QStringLiteral("%1,%2").arg(screen.x()).arg(screen.y())
                  << QStringLiteral("-screen") << QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    }
    // The toolkit would take screens from RandR, which Xephyr does not place.
    arguments << QStringLiteral("+xinerama") << QStringLiteral("-extension") << QStringLiteral("RANDR")
              << QStringLiteral("-nolisten") << QStringLiteral("tcp") << QStringLiteral("-noreset");
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xephyr"), arguments);
}

XephyrDisplay::~XephyrDisplay()
{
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
    return true;
}
