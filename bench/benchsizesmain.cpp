// SPDX-License-Identifier: MIT
// corvale-benchsizes: runs the terrain with an adaptive render size, the
// terrain at full size and the one-colour program in turn within each round
// on the current X display, and prints one Markdown row of figures for each
// and one row on the adaptive terrain against the one-colour program.
#include "benchclock.h"
#include "benchrun.h"
#include "childlog.h"
#include "screenwatch.h"
#include "sizesreport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Turns the options into limits, then spawns one child process per variant and round through
// BenchRun, with an environment that selects its render size. The child's standard error is
// collected in a ChildLog, from which the size announcements are taken, and each finished run
// joins its variant's ProgramRuns. Rows are printed only after the last round, so a failed run
// ends the program without any. Standard output carries the tables or notes, while progress and
// errors go to standard error.
constexpr int kDefaultRounds = 5;
constexpr int kDefaultSettleMs = 4000;   // ms after the first frame: the adaptive size steps down within it
constexpr int kDefaultHoldMs = 4000;     // ms of frames counted per run, at least
constexpr int kDefaultMinFrames = 4;     // frames a window waits for: three intervals for a rate
constexpr int kDefaultMaxHoldMs = 45000; // ms a window waits for them at most
constexpr int kDefaultBudgetS = 60;      // s of runs per program and screen before it takes no more rounds
constexpr int kMinRounds = 2;            // runs every program gets: a median and a worst need two

const char kScaleVariable[] = "CORVALE_RENDER_SCALE";
const char kLoggingVariable[] = "QT_LOGGING_RULES";
const char kSizeLogging[] = "corvale.render.debug=true";

// One way of running a program; its position in kVariants is also its index in the results and in
// the time spent.
struct Variant
{
    const char *name;
    int program;       // which positional argument
    const char *scale; // CORVALE_RENDER_SCALE, or null for the adaptive size
};

// The one-colour program is set to full size too: it is the cost of
// presenting a full frame, and its own probe may shrink it on a busy machine.
constexpr Variant kVariants[] = {
    {"terrain, adaptive", 0, nullptr},
    {"terrain, full size", 0, "1"},
    {"one colour, full size", 1, "1"},
};
constexpr int kVariantCount = int(sizeof kVariants / sizeof kVariants[0]);
// This index and kFlat must follow the order of kVariants, as the targets row picks its two
// programs by them.
constexpr int kAdaptive = 0;
constexpr int kFlat = 2;

// How the runs were bounded, with the values this run takes.
void printNotes(int rounds, int settleMs, int holdMs, int minFrames, int maxHoldMs, double budgetS)
{
    // The arguments must keep the order of the placeholders. Times arrive in milliseconds and are
    // shown in seconds, so a settle time of 4000 prints as 4.0; the budget is in seconds already.
    std::printf("Each round runs the three programs in turn, each round starting with another; at most %d rounds. "
                "Frames are counted from %.1f s after the first frame over a window of %.1f s that stays open until "
                "%d frames have come (at most %.0f s); frames per second come from the intervals between them, per "
                "view (two screens present in two windows). A program "
                "whose runs at one screen have taken %.0f s in all runs no further rounds (it gets %d at least): this "
                "bounds the terrain at full size on the large screens, where one frame takes seconds. CPU is the "
                "process's user and system time over the window (the X server's is not counted). Render size: from "
                "the program's own lines at the window's end (\"full (set)\": CORVALE_RENDER_SCALE=1); two "
                "views' lines do not say which view, so two screens show the last two. The one-colour program is "
                "set to full size: the cost of presenting a full frame.\n",
                rounds, settleMs / 1000.0, holdMs / 1000.0, minFrames, maxHoldMs / 1000.0, budgetS, kMinRounds);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Starts from the bench's own environment, so the child keeps DISPLAY and the rest. The scale
// variable has to be removed for the adaptive variant, or a value set in the calling shell would
// pin its size too.
QProcessEnvironment environmentOf(const Variant &variant)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces any logging rules already set, and turns on the debug lines the render size is read
    // from.
    environment.insert(QLatin1String(kLoggingVariable), QLatin1String(kSizeLogging));
    if (variant.scale)
        environment.insert(QLatin1String(kScaleVariable), QLatin1String(variant.scale));
    else
        environment.remove(QLatin1String(kScaleVariable));
    return environment;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs TERRAIN /s with an adaptive render size and at full size, and FLAT /s at full size, in turn within "
        "each round on the current X display, and prints frames per second, render size, CPU, key to exit and "
        "first frame of each, then the adaptive terrain against FLAT."));
    parser.addHelpOption();
    // The defaults are handed to the parser as text, so value() returns them for an option left
    // out and the conversions below need no separate fallback.
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds at most."),
                                          QStringLiteral("n"), QString::number(kDefaultRounds));
    const QCommandLineOption settleOption(QStringLiteral("settle-ms"), QStringLiteral("Wait after the first frame."),
                                          QStringLiteral("ms"), QString::number(kDefaultSettleMs));
    const QCommandLineOption holdOption(QStringLiteral("hold-ms"), QStringLiteral("Time frames are counted, at least."),
                                        QStringLiteral("ms"), QString::number(kDefaultHoldMs));
    const QCommandLineOption minFramesOption(QStringLiteral("min-frames"),
                                             QStringLiteral("Frames a window waits for past its time."),
                                             QStringLiteral("n"), QString::number(kDefaultMinFrames));
    const QCommandLineOption maxHoldOption(QStringLiteral("max-hold-ms"),
                                           QStringLiteral("Longest a window waits for those frames."),
                                           QStringLiteral("ms"), QString::number(kDefaultMaxHoldMs));
    const QCommandLineOption budgetOption(
        QStringLiteral("budget-s"),
        QStringLiteral("Seconds of runs after which a program takes no more rounds (it has %1 at least).")
            .arg(kMinRounds),
        QStringLiteral("s"), QString::number(kDefaultBudgetS));
    const QCommandLineOption viewsOption(QStringLiteral("views"), QStringLiteral("Screens, so views per program."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption labelOption(QStringLiteral("label"), QStringLiteral("The screen column's text."),
                                         QStringLiteral("text"));
    const QCommandLineOption targetsOption(QStringLiteral("targets"),
                                           QStringLiteral("File the targets row is added to; standard output if none."),
                                           QStringLiteral("file"));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("Print the figures or targets table's header, or the notes on "
                                                         "how runs are bounded, and end."),
                                          QStringLiteral("figures|targets|notes"));
    parser.addOptions({roundsOption, settleOption, holdOption, minFramesOption, maxHoldOption, budgetOption,
                       viewsOption, labelOption, targetsOption, headerOption});
    parser.addPositionalArgument(QStringLiteral("terrain"), QStringLiteral("The saver."));
    parser.addPositionalArgument(QStringLiteral("flat"), QStringLiteral("The saver with the one-colour shader."));
    parser.process(application);

    const QStringList programs = parser.positionalArguments();
    // toInt() gives 0 for text that is not a number. The check below turns 0 down for rounds,
    // hold-ms and views, but takes it for settle-ms and min-frames.
    const int rounds = parser.value(roundsOption).toInt();
    const int settleMs = parser.value(settleOption).toInt();
    const int holdMs = parser.value(holdOption).toInt();
    const int minFrames = parser.value(minFramesOption).toInt();
    // A value below hold-ms does not shorten the window, since BenchRun::run takes the larger of
    // the two.
    const int maxHoldMs = parser.value(maxHoldOption).toInt();
    const double budgetS = parser.value(budgetOption).toDouble();
    const int views = parser.value(viewsOption).toInt();
    // The two programs may be left out when only a header or the notes are wanted, but the counts
    // are checked either way because the notes print them.
    if ((programs.size() != 2 && !parser.isSet(headerOption)) || rounds < 1 || settleMs < 0 || holdMs < 1
        || minFrames < 0 || views < 1) {
        std::fprintf(stderr, "corvale-benchsizes: needs TERRAIN, FLAT and counts above 0 (see --help)\n");
        return 2;
    }
    const QString label = parser.value(labelOption);
    // Handled before the screen is opened, so headers and notes can be printed without an X
    // display.
    if (parser.isSet(headerOption)) {
        const QString header = parser.value(headerOption);
        if (header == QLatin1String("figures"))
            printFiguresHeader(stdout);
        else if (header == QLatin1String("targets"))
            printTargetsHeader(stdout);
        else if (header == QLatin1String("notes"))
            printNotes(rounds, settleMs, holdMs, minFrames, maxHoldMs, budgetS);
        else
            return 2;
        return 0;
    }

    // One watch serves all the runs; BenchRun::run resets it at the start of each.
    ScreenWatch watch;
    if (!watch.isValid()) {
        std::fprintf(stderr, "corvale-benchsizes: needs an X display with DAMAGE and XTEST\n");
        return 1;
    }

    std::fprintf(stderr, "# %s: load average before: %s\n", qPrintable(label), qPrintable(loadAverage()));
    ProgramRuns results[kVariantCount];
    double spentS[kVariantCount] = {};
    for (int v = 0; v < kVariantCount; ++v) {
        results[v].name = QLatin1String(kVariants[v].name);
        results[v].pinnedFull = kVariants[v].scale != nullptr;
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with another program, so none always follows the same.
        for (int turn = 0; turn < kVariantCount; ++turn) {
            // With three variants, round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2,
            // 0, 1.
            const int v = (round + turn) % kVariantCount;
            // Tested before a run, never during one, so the total can pass the budget. At 60 s,
            // runs of 30 s stop after two rounds, while runs of 25 s reach 50 s, get a third and
            // stop at 75 s. A budget of 0 still allows kMinRounds.
            if (int(results[v].runs.size()) >= kMinRounds && spentS[v] >= budgetS)
                continue;
            const QString &program = programs.at(kVariants[v].program);
            // A new log for each run keeps one child's lines out of the next one's figures. It is
            // declared before bench, which holds a pointer to it, and so outlives it.
            ChildLog log;
            BenchRun bench(watch, program, {QStringLiteral("/s")});
            bench.setEnvironment(environmentOf(kVariants[v]));
            // Without a valid log the child inherits standard error, and its lines appear there
            // directly instead of being collected.
            if (log.isValid())
                bench.captureStderr(&log);
            // Times the whole run, with start-up, settling and exit, because the budget limits the
            // time spent and not just the held window.
            const qint64 started = monotonicNs();
            SizedRun run;
            run.round = round;
            run.result = bench.run(settleMs, holdMs, minFrames, maxHoldMs);
            run.wallS = double(monotonicNs() - started) / kNsPerMs / 1000.0;
            run.announcements = sizeAnnouncementsIn(log.lines());
            // Passes on whatever else the child wrote. This comes before the failure check, so its
            // own messages are seen when the run failed.
            for (const QByteArray &line : run.announcements.otherLines)
                std::fprintf(stderr, "%s\n", line.constData());
            if (!run.result.failure.isEmpty()) {
                std::fprintf(stderr, "corvale-benchsizes: %s: %s\n", kVariants[v].name, qPrintable(run.result.failure));
                return 1;
            }
            spentS[v] += run.wallS;
            std::fprintf(stderr, "# %s, round %d, %s: %s\n", qPrintable(label), round + 1, kVariants[v].name,
                         qPrintable(runSummary(run)));
            // The run is moved from here, so the time spent and the summary are taken from it
            // first.
            results[v].runs.push_back(std::move(run));
        }
    }
    std::fprintf(stderr, "# %s: load average after: %s\n", qPrintable(label), qPrintable(loadAverage()));

    for (const ProgramRuns &program : results)
        printFiguresRow(stdout, label, program, views);
    // Sends the figures rows out before the targets row is written, which keeps them in that order
    // if both streams end in the same file.
    std::fflush(stdout);
    std::FILE *targets = stdout;
    if (parser.isSet(targetsOption)) {
        // Opened for appending, so calls for several screens can add their rows to one table.
        targets = std::fopen(qPrintable(parser.value(targetsOption)), "a");
        if (!targets) {
            std::fprintf(stderr, "corvale-benchsizes: cannot write %s\n", qPrintable(parser.value(targetsOption)));
            return 1;
        }
    }
    printTargetsRow(targets, label, results[kAdaptive], results[kFlat]);
    if (targets != stdout)
        std::fclose(targets);
    return 0;
}
