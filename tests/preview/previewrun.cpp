// SPDX-License-Identifier: MIT
#include "previewrun.h"

#include <QDeadlineTimer>
#include <QThread>

constexpr int kEmbedTimeoutMs = 60000; // ms, start-up under llvmpipe on a busy machine
constexpr int kPollMs = 50;            // ms, between looks at the X server
constexpr int kOvertimeMs = 5000;      // ms, waited past the allowed time to measure a slow end

PreviewRun::PreviewRun(const QStringList &arguments)
    : m_process(arguments)
{
    m_sinceStart.start();
}

PreviewRun::PreviewRun(const QString &handle)
    : PreviewRun(QStringList{QStringLiteral("/p"), handle})
{
}

QString PreviewRun::describe()
{
    // Lets the process object notice an end that has already happened.
    m_process.process().waitForFinished(0);
    QString state;
    if (m_process.isRunning())
        state = QStringLiteral("the program is running");
    else if (m_process.crashed())
        // On a crash the process reports the signal as its exit code.
        state = QStringLiteral("the program crashed or was killed (signal %1)").arg(m_process.exitCode());
    else
        state = QStringLiteral("the program ended with exit code %1").arg(m_process.exitCode());
    return state + QStringLiteral("; output: [%1]").arg(QString::fromLocal8Bit(m_process.output()));
}

int PreviewRun::promptEndMs() const
{
    return int(qMax<qint64>(kPromptEndMs, kHostCheckMs + m_startUpMs));
}

void PreviewRun::noteStartedUp()
{
    if (m_startUpMs < 0)
        m_startUpMs = m_sinceStart.elapsed();
}

bool PreviewRun::waitForWindowMade(XWindowProbe &x, QString *failure)
{
    QDeadlineTimer deadline(kEmbedTimeoutMs);
    while (!deadline.hasExpired() && m_process.isRunning()) {
        for (xcb_window_t window : x.children(x.root())) {
            if (x.pidOf(window) == m_process.pid()) {
                noteStartedUp();
                return true;
            }
        }
        QThread::msleep(kPollMs);
    }
    *failure = QStringLiteral("the program made no window; ") + describe();
    return false;
}

bool PreviewRun::waitForEmbedding(XWindowProbe &x, xcb_window_t host, QString *failure)
{
    QDeadlineTimer deadline(kEmbedTimeoutMs);
    while (!deadline.hasExpired() && m_process.isRunning()) {
        m_preview = x.viewableChildOf(host, m_process.pid());
        if (m_preview != XCB_NONE) {
            noteStartedUp();
            return true;
        }
        QThread::msleep(kPollMs);
    }
    *failure = QStringLiteral("host %1 shows no window of the program (%2 children); %3")
                   .arg(host)
                   .arg(x.children(host).size())
                   .arg(describe());
    return false;
}

bool PreviewRun::waitForExit(int expectedCode, int withinMs, QString *failure)
{
    QElapsedTimer waited;
    waited.start();
    // Wait a little longer than allowed, so that a slow end is measured, not just refused.
    const bool ended = m_process.waitForExit(withinMs + kOvertimeMs);
    m_exitWaitMs = waited.elapsed();
    if (!ended || m_process.crashed() || m_process.exitCode() != expectedCode) {
        *failure = QStringLiteral("expected exit code %1 within %2 ms; after %3 ms %4")
                       .arg(expectedCode)
                       .arg(withinMs)
                       .arg(m_exitWaitMs)
                       .arg(describe());
        return false;
    }
    if (m_exitWaitMs > withinMs) {
        *failure = QStringLiteral("the program took %1 ms to end, more than %2 ms").arg(m_exitWaitMs).arg(withinMs);
        return false;
    }
    const QStringList errors = xErrorLines(m_process.output());
    if (!errors.isEmpty()) {
        *failure = QStringLiteral("X or GLX errors printed: %1").arg(errors.join(QLatin1String(" | ")));
        return false;
    }
    return true;
}

QStringList xErrorLines(const QByteArray &output)
{
    static const char *const kMarks[] = {"XCB error",   "X Error",  "GLX",       "BadWindow",
                                         "BadDrawable", "BadMatch", "BadAccess", "BadValue"};
    QStringList found;
    for (const QByteArray &line : output.split('\n')) {
        for (const char *mark : kMarks) {
            if (line.contains(mark)) {
                found.append(QString::fromLocal8Bit(line));
                break;
            }
        }
    }
    return found;
}
