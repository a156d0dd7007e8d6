// SPDX-License-Identifier: MIT
// corvale-benchunseen: runs the saver and its preview on the current X
// display, hides the picture and shows it again, and prints one Markdown row
// per way of hiding: the process's CPU per second while seen, unseen and
// seen again, and unseen against seen.
#include "benchrun.h"
#include "benchclock.h"
#include "hidingscene.h"
#include "screenwatch.h"
#include "unseenreport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

// Each round runs every case once, in a fresh BenchRun. For each case main builds a hide and a
// show closure, and the hold steps call them between three measured windows that fill an
// UnseenRun. Runs are summarised on stderr as they finish and gathered per case in results, while
// the table rows go to stdout only after the last round, so a failed run ends the program with no
// row printed. One HidingScene and one ScreenWatch serve all runs.
constexpr int kDefaultRounds = 3;
constexpr int kDefaultSettleMs = 1000; // ms after each change: the program stops or resumes within a second
constexpr int kDefaultWindowMs = 4000; // ms measured seen, unseen and seen again: 400 clock ticks at 100 Hz
// The stand-in host: a small window in a corner, as a settings dialog's preview area.
const QRect kHostGeometry(0, 0, 160, 120);

// Decides which hide and show steps main builds, and whether the program starts with /s or with /p
// and a host window's id.
enum class Hiding { Cover, ServerSaver, UnmapHost };

// The name labels both the table row and the progress and failure messages on stderr.
struct Case
{
    const char *name;
    Hiding hiding;
};

// The order here is the order of the printed rows, because results uses the same index.
constexpr Case kCases[] = {
    {"saver covered by a window, then uncovered", Hiding::Cover},
    {"saver under xset s activate, then xset s reset", Hiding::ServerSaver},
    {"preview, host window unmapped, then mapped", Hiding::UnmapHost},
};
// Taken from the table, so a new case lengthens results and the rotation by itself.
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// The ms/s figure in the text is one 10 ms tick spread over the window: at 4000 ms, 10 * 1000 /
// 4000 gives 2.5. The waits and windows are passed in the order the sentences name them.
void printNotes(int rounds, int settleMs, int windowMs)
{
    std::printf("Each of %d rounds runs every case once, each round starting with another. After the first frame and "
                "%.1f s, CPU (user and system time of the whole process from /proc, all threads; the X server's is "
                "not counted) and frames (DAMAGE) are measured over %.1f s seen, then the picture is hidden and, "
                "%.1f s later, measured %.1f s unseen, then shown and, %.1f s later, measured %.1f s seen again. "
                "Unseen / seen sets the unseen window against both seen windows together. /proc counts in clock "
                "ticks of 10 ms, so one tick in the unseen window is %.1f ms/s. DPMS off is not measured: no X "
                "server here has DPMS. The settings dialog is not measured.\n",
                rounds, settleMs / 1000.0, windowMs / 1000.0, settleMs / 1000.0, windowMs / 1000.0, settleMs / 1000.0,
                windowMs / 1000.0, 10.0 * 1000.0 / windowMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs PROGRAM as a saver and as a preview on the current X display, hides its picture and shows it "
        "again, and prints CPU per second seen against unseen."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds."), QStringLiteral("n"),
                                          QString::number(kDefaultRounds));
    const QCommandLineOption settleOption(QStringLiteral("settle-ms"),
                                          QStringLiteral("Wait after the first frame and after each change."),
                                          QStringLiteral("ms"), QString::number(kDefaultSettleMs));
    const QCommandLineOption windowOption(QStringLiteral("window-ms"),
                                          QStringLiteral("Length of each measured window."), QStringLiteral("ms"),
                                          QString::number(kDefaultWindowMs));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("Print the table's header and end."));
    const QCommandLineOption notesOption(QStringLiteral("notes"), QStringLiteral("Print how runs are made and end."));
    parser.addOptions({roundsOption, settleOption, windowOption, headerOption, notesOption});
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("The saver."));
    parser.process(application);

    // toInt gives 0 for text that is not a number, which the range check below turns away for the
    // rounds and the window.
    const int rounds = parser.value(roundsOption).toInt();
    const int settleMs = parser.value(settleOption).toInt();
    const int windowMs = parser.value(windowOption).toInt();
    // The header and the notes are answered before the program argument and the display are looked
    // at, so a script can print them with neither.
    if (parser.isSet(headerOption)) {
        printUnseenHeader(stdout);
        return 0;
    }
    if (parser.isSet(notesOption)) {
        printNotes(rounds, settleMs, windowMs);
        return 0;
    }
    // Exit code 2 marks a wrong command line; a missing display or a failed run gives 1.
    if (parser.positionalArguments().size() != 1 || rounds < 1 || settleMs < 0 || windowMs < 1) {
        std::fprintf(stderr, "corvale-benchunseen: needs PROGRAM and counts above 0 (see --help)\n");
        return 2;
    }
    const QString program = parser.positionalArguments().constFirst();

    // The scene's cover window exists before the watch starts, so is never watched.
    HidingScene scene;
    ScreenWatch watch;
    if (!scene.isValid() || !watch.isValid()) {
        std::fprintf(stderr, "corvale-benchunseen: needs an X display with DAMAGE and XTEST\n");
        return 1;
    }

    std::fprintf(stderr, "# load average before: %s\n", qPrintable(loadAverage()));
    // Indexed like kCases and not by turn, so the runs of a case stay together however the rounds
    // are rotated.
    CaseRuns results[kCaseCount];
    for (int c = 0; c < kCaseCount; ++c)
        results[c].name = QLatin1String(kCases[c].name);
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < kCaseCount; ++turn) {
            // Rotates the order so that no case is always first: round 0 runs 0, 1, 2, round 1
            // runs 1, 2, 0 and round 2 runs 2, 0, 1. With three rounds each case has had each
            // place once.
            const int c = (round + turn) % kCaseCount;
            const Hiding hiding = kCases[c].hiding;
            // Both return false with a reason in the string when the step fails. Only the xset
            // steps can do so; the window steps ignore the string and return true.
            std::function<bool(QString *)> hide;
            std::function<bool(QString *)> show;
            QStringList arguments{QStringLiteral("/s")};
            switch (hiding) {
            case Hiding::Cover:
                hide = [&](QString *) {
                    scene.cover();
                    return true;
                };
                show = [&](QString *) {
                    scene.uncover();
                    return true;
                };
                break;
            case Hiding::ServerSaver:
                // serverSaver is static and talks through xset, so these closures capture nothing.
                hide = [](QString *failure) { return HidingScene::serverSaver(true, failure); };
                show = [](QString *failure) { return HidingScene::serverSaver(false, failure); };
                break;
            case Hiding::UnmapHost:
                // Made before the run, so the watch sees the preview's own window only.
                arguments = QStringList{QStringLiteral("/p"), QString::number(scene.createHost(kHostGeometry))};
                // Unmapping keeps the host window and its id, so the running preview can be shown
                // again in the same window.
                hide = [&](QString *) {
                    scene.unmapHost();
                    return true;
                };
                show = [&](QString *) {
                    scene.mapHost();
                    return true;
                };
                break;
            }

            // Declared outside the hold steps, which fill it through a reference while bench.run
            // is going, so it is still there for the summary and the results.
            UnseenRun run;
            BenchRun bench(watch, program, arguments);
            // A preview is ended by taking its host window away, so this case replaces the run's
            // ending.
            if (hiding == Hiding::UnmapHost)
                bench.setEnding([&] { scene.destroyHost(); });
            // An empty string tells that all three windows were measured; any other text is the
            // reason the run failed.
            bench.setHoldSteps([&](qint64 pid, const BenchRun::Wait &wait) -> QString {
                // Takes the frame count, the CPU time and the clock before and after one window
                // and stores the differences, so what happened earlier in the run is left out.
                const auto measure = [&](Interval *interval) {
                    const size_t framesBefore = watch.frameTimes().size();
                    const double cpuBefore = processCpuMs(pid);
                    const qint64 start = monotonicNs();
                    const bool alive = wait(windowMs);
                    interval->cpuMs = processCpuMs(pid) - cpuBefore;
                    // The time that really passed, not windowMs, since a wait may last somewhat
                    // longer than asked and the rates should rest on the true length.
                    interval->wallMs = double(monotonicNs() - start) / kNsPerMs;
                    interval->frames = int(watch.frameTimes().size() - framesBefore);
                    // A negative CPU time before the window means the process could not be read.
                    return alive && cpuBefore >= 0;
                };
                QString failure;
                // No wait comes first here, because the settling time before this window is handed
                // to bench.run below.
                if (!measure(&run.seen))
                    return QStringLiteral("ended or unreadable while seen");
                if (!hide(&failure))
                    return failure;
                // The settling time lets the program react to being hidden before the window
                // opens, so the change itself is not counted as unseen. If the wait fails, nothing
                // more is measured.
                if (!wait(settleMs) || !measure(&run.unseen))
                    return QStringLiteral("ended or unreadable while unseen");
                if (!show(&failure))
                    return failure;
                // The same pause after showing keeps the work of resuming out of the second seen
                // window.
                if (!wait(settleMs) || !measure(&run.seenAgain))
                    return QStringLiteral("ended or unreadable while seen again");
                return QString();
            });
            const RunResult result = bench.run(settleMs, 0);
            // Does nothing when there is no host, so it can follow every case; for a preview it
            // also clears a host left by a run that stopped before its ending.
            scene.destroyHost();
            // Gives up on the whole bench, and earlier rounds are dropped with it, so a table is
            // never built from part of the rounds.
            if (!result.failure.isEmpty()) {
                std::fprintf(stderr, "corvale-benchunseen: %s: %s\n", kCases[c].name, qPrintable(result.failure));
                return 1;
            }
            std::fprintf(stderr, "# round %d, %s: %s\n", round + 1, kCases[c].name, qPrintable(runSummary(run)));
            results[c].runs.push_back(run);
        }
    }
    std::fprintf(stderr, "# load average after: %s\n", qPrintable(loadAverage()));

    for (const CaseRuns &runs : results)
        printUnseenRow(stdout, runs);
    return 0;
}
