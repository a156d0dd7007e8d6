// SPDX-License-Identifier: MIT
#include "previewwatch.h"

#include "hosthelper.h"
#include "waitfor.h"

#include <QElapsedTimer>

#include <csignal>

// Follows a program run through its life as seen from the X server: window made, window embedded,
// ended without X errors. The two waits for a window give up early when the program ends, and on
// success call noteStartedUp() on the run. expectEndAfterHost() builds its time limit from the
// run's startUpMs(), so one of those waits belongs before it. timePreviewRun() chains embedding,
// SIGTERM and exit into one timed run.
bool waitForWindowMade(ProgramRun &run, XWindowProbe &x, QString *failure)
{
    bool made = false;
    waitFor(
        [&] {
            for (xcb_window_t window : x.children(x.root()))
                made = made || x.pidOf(window) == run.pid();
            return made || !run.isRunning();
        },
        kWindowMs);
    if (made) {
        run.noteStartedUp();
        return true;
    }
    *failure = QStringLiteral("the program made no window; ") + run.describe();
    return false;
}

// The wait also stops when the program has ended, so the window itself, not the result of
// waitFor(), decides between success and failure.
xcb_window_t waitForEmbedding(ProgramRun &run, XWindowProbe &x, xcb_window_t host, QString *failure)
{
    xcb_window_t preview = XCB_NONE;
    waitFor(
        [&] {
            preview = x.viewableChildOf(host, run.pid());
            return preview != XCB_NONE || !run.isRunning();
        },
        kWindowMs);
    if (preview != XCB_NONE) {
        run.noteStartedUp();
        return preview;
    }
    *failure = QStringLiteral("host %1 shows no window of the program (%2 children); %3")
                   .arg(host)
                   .arg(x.children(host).size())
                   .arg(run.describe());
    return XCB_NONE;
}

// The exit is awaited first, so the output searched for errors is that of an ended program.
bool expectCleanExit(ProgramRun &run, int code, int withinMs, QString *failure)
{
    if (!run.expectExit(code, withinMs, failure))
        return false;
    const QStringList errors = xErrorLines(run.standardOutput() + run.errorOutput());
    if (!errors.isEmpty()) {
        *failure = QStringLiteral("X or GLX errors printed: %1").arg(errors.join(QLatin1String(" | ")));
        return false;
    }
    return true;
}

bool expectEndAfterHost(ProgramRun &run, QString *failure)
{
    return expectCleanExit(run, 0, endAfterHostMs(run.startUpMs()), failure);
}

bool timePreviewRun(XWindowProbe &x, qint64 *ms, QString *failure)
{
    // Declared before the run, the host is destroyed after it and so outlasts the preview on every
    // return path.
    HostHelper host(QRect(0, 0, 64, 48));
    if (host.window() == 0) {
        *failure = QStringLiteral("the host helper for the reference preview did not start");
        return false;
    }
    // Started before the run is constructed, so that launching the process counts towards the
    // time.
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun run({QStringLiteral("/p"), host.handle()});
    // The steps run in this order and stop at the first that fails.
    if (waitForEmbedding(run, x, host.window(), failure) == XCB_NONE || !run.sendSignal(SIGTERM)
        || !run.expectExit(0, kCleanEndMs, failure)) {
        *failure = QStringLiteral("the reference preview: ") + *failure;
        return false;
    }
    *ms = sinceStart.elapsed();
    return true;
}

QStringList xErrorLines(const QByteArray &output)
{
    // Plain, case-sensitive pieces of text: a line that merely mentions GLX counts as an error
    // line too.
    static const char *const kMarks[] = {"XCB error",   "X Error",  "GLX",       "BadWindow",
                                         "BadDrawable", "BadMatch", "BadAccess", "BadValue"};
    QStringList found;
    for (const QByteArray &line : output.split('\n')) {
        for (const char *mark : kMarks) {
            if (line.contains(mark)) {
                found.append(QString::fromLocal8Bit(line));
                // A line with several marks, such as "X Error" and "BadWindow", is listed once.
                break;
            }
        }
    }
    return found;
}
