// SPDX-License-Identifier: MIT
#include "documentedend.h"

#include "previewwatch.h"
#include "programrun.h"

#include <csignal>

// Runs the program once and holds it to the ending asked for, stopping at the first step that
// fails. For the two endings without a window, a preview is timed before the program starts.
bool DocumentedEnd::expect(const QString &program, const QStringList &arguments, Ending ending, int code,
                           QString *failure)
{
    qint64 previewRunMs = 0;
    if (ending != Ending::RunsWindow && !timePreviewRun(m_x, &previewRunMs, failure))
        return false;
    ProgramRun run(program, arguments);
    switch (ending) {
    case Ending::ExitsAtOnce:
        return run.expectExit(code, noHostAtOnceMs(previewRunMs), failure);
    case Ending::ExitsAfterWait:
        return run.expectExit(code, hostWaitGivesUpMs(previewRunMs), failure);
    case Ending::RunsWindow:
        if (!run.waitForWindows(1, failure))
            return false;
        if (!run.sendSignal(SIGTERM)) {
            *failure = QStringLiteral("cannot send SIGTERM; ") + run.describe();
            return false;
        }
        // The code argument is not used for this ending: 0 is expected.
        return run.expectExit(0, signalEndMs(run.startUpMs()), failure);
    }
    // Reached only with a value outside the enumerators, since each case returns.
    return false;
}
