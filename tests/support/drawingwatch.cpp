// SPDX-License-Identifier: MIT
#include "drawingwatch.h"

#include "timebounds.h"
#include "waitfor.h"

#include <QElapsedTimer>
#include <QFile>

#include <unistd.h>

// Frames that prove the repaint timer runs again, not a single repaint of
// an exposed window.
constexpr int kFramesAfterResume = 3;

qint64 cpuTicksOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may hold spaces; the fields after it are numbers:
    // state is the third field, utime the 14th, stime the 15th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

double cpuMsOf(qint64 pid)
{
    const qint64 ticks = cpuTicksOf(pid);
    return ticks < 0 ? -1.0 : double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

QString PauseFigures::describe() const
{
    return QStringLiteral("seen: %1 frames, %2 ticks; unseen: %3 frames, %4 ticks; first frame %5 ms after shown "
                          "again; seen again: %6 frames, %7 ticks")
        .arg(seen.frames)
        .arg(seen.ticks)
        .arg(unseen.frames)
        .arg(unseen.ticks)
        .arg(resumeMs)
        .arg(seenAgain.frames)
        .arg(seenAgain.ticks);
}

QString PauseFigures::tableHeader()
{
    return QStringLiteral("| case | CPU ms/s seen | CPU ms/s unseen | CPU ms/s seen again | frames/s seen | frames/s "
                          "unseen | frames/s seen again | unseen / seen CPU | target | result |\n"
                          "|---|---|---|---|---|---|---|---|---|---|");
}

QString PauseFigures::tableRow(const QString &name, int spanMs) const
{
    const double msPerTick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const double spanS = spanMs / 1000.0;
    const auto cpu = [&](const DrawingInterval &i) { return QString::number(i.ticks * msPerTick / spanS, 'f', 1); };
    const auto fps = [&](const DrawingInterval &i) { return QString::number(i.frames / spanS, 'f', 1); };
    const qint64 seenTicks = seen.ticks + seenAgain.ticks;
    const double share = seenTicks > 0 ? 2.0 * double(unseen.ticks) / double(seenTicks) : 0.0;
    const double target = 1.0 / double(kUnseenTicksPerSeenTick);
    return QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | ≤ %9 | %10 |")
        .arg(name, cpu(seen), cpu(unseen), cpu(seenAgain), fps(seen), fps(unseen), fps(seenAgain))
        .arg(share, 0, 'f', 3)
        .arg(target, 0, 'f', 1)
        .arg(share <= target && unseen.frames == 0 ? QStringLiteral("met") : QStringLiteral("missed"));
}

DrawingWatch::DrawingWatch(ProgramRun &run, quint64 window)
    : m_run(run)
    , m_frames(window)
{
}

DrawingInterval DrawingWatch::measure(int ms)
{
    DrawingInterval interval;
    m_frames.restart();
    const qint64 before = cpuTicksOf(m_run.pid());
    // A fixed span to count over, not a wait for something to happen.
    waitFor([] { return false; }, ms);
    interval.ticks = cpuTicksOf(m_run.pid()) - before;
    interval.frames = m_frames.shown();
    return interval;
}

bool DrawingWatch::waitUntilStopped(QString *failure)
{
    QElapsedTimer quiet;
    quiet.start();
    m_frames.restart();
    const bool stopped = waitFor(
        [&] {
            if (m_frames.shown() > 0) {
                m_frames.restart();
                quiet.restart();
            }
            return quiet.elapsed() >= kNoFramesMs || !m_run.isRunning();
        },
        kStopDrawingMs);
    if (stopped && m_run.isRunning())
        return true;
    *failure = QStringLiteral("frames went on for %1 ms after the picture was hidden; %2")
                   .arg(kStopDrawingMs)
                   .arg(m_run.describe());
    return false;
}

bool DrawingWatch::frameAfter(const Step &step, int withinMs, qint64 *ms, QString *failure)
{
    m_frames.restart();
    QElapsedTimer since;
    since.start();
    if (!step(failure))
        return false;
    // Waits past the bound, so that a slow resume is measured.
    const bool shown = waitFor([&] { return m_frames.shown() > 0 || !m_run.isRunning(); }, withinMs + kOvertimeMs, 0);
    *ms = since.elapsed();
    if (shown && m_run.isRunning() && *ms <= withinMs)
        return true;
    *failure = QStringLiteral("no frame within %1 ms of the picture shown again (%2 ms); %3")
                   .arg(withinMs)
                   .arg(shown ? QString::number(*ms) : QStringLiteral("none"))
                   .arg(m_run.describe());
    return false;
}

bool DrawingWatch::pauseAndResume(const Step &hide, const Step &show, int resumeWithinMs, PauseFigures *figures,
                                  QString *failure)
{
    if (!m_frames.isValid()) {
        *failure = QStringLiteral("cannot count frames (no DAMAGE extension?)");
        return false;
    }
    figures->seen = measure(kDrawingSpanMs);
    if (figures->seen.frames == 0) {
        *failure = QStringLiteral("no frames while seen; ") + m_run.describe();
        return false;
    }
    if (!hide(failure) || !waitUntilStopped(failure))
        return false;
    figures->unseen = measure(kDrawingSpanMs);
    if (figures->unseen.frames != 0 || figures->unseen.ticks * kUnseenTicksPerSeenTick > figures->seen.ticks) {
        *failure = QStringLiteral("drew or worked while unseen: %1").arg(figures->describe());
        return false;
    }
    if (!frameAfter(show, resumeWithinMs, &figures->resumeMs, failure))
        return false;
    figures->seenAgain = measure(kDrawingSpanMs);
    if (figures->seenAgain.frames < kFramesAfterResume) {
        *failure = QStringLiteral("too few frames once seen again: %1; %2").arg(figures->describe(), m_run.describe());
        return false;
    }
    return true;
}
