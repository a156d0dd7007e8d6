// SPDX-License-Identifier: MIT
// corvale-benchrun: runs saver programs in turn within each round on the
// current X display, watching them only from outside, and prints Markdown
// rows: the saver against a baseline program pair by pair, or (--sizes) the
// terrain adaptive, at full size and the one-colour program at one screen.
#include "benchstats.h"
#include "childlog.h"
#include "monotonicclock.h"
#include "runreport.h"
#include "screenwatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

namespace {

// Defaults of the pairs and of the sizes: a program that steps its render
// size down needs seconds to settle, and a full-size frame of a large screen
// takes seconds, so a window waits for a few frames and a program whose runs
// have taken a minute takes no more rounds (it gets two: a median and a worst).
struct Defaults
{
    int rounds;
    int settleMs;   // ms after the first frame before holding
    int holdMs;     // ms of frames counted per run, at least
    int minFrames;  // frames a window waits for past its time
    int maxHoldMs;  // ms a window waits for them at most
    double budgetS; // s of runs per program before it takes no more rounds; 0: none
};
constexpr Defaults kPairs{10, 1000, 10000, 0, 0, 0};
constexpr Defaults kSizes{5, 4000, 4000, 4, 45000, 60};
constexpr int kMinRounds = 2;

const char kScaleVariable[] = "CORVALE_RENDER_SCALE";
const char kLoggingVariable[] = "QT_LOGGING_RULES";
const char kSizeLogging[] = "corvale.render.debug=true";

struct Variant
{
    QString name;
    QStringList command;
    bool pinnedFull = false; // sizes only: CORVALE_RENDER_SCALE=1
};

QProcessEnvironment environmentOf(const Variant &variant, bool sizes)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!sizes)
        return environment;
    environment.insert(QLatin1String(kLoggingVariable), QLatin1String(kSizeLogging));
    if (variant.pinnedFull)
        environment.insert(QLatin1String(kScaleVariable), QStringLiteral("1"));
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
        "Runs SAVER /s and BASELINE /s in turn and prints start-up, exit, frame pacing, CPU per frame and peak "
        "memory side by side; with --sizes, SAVER adaptive and at full size and BASELINE (the one-colour program) "
        "at full size, and prints frames per second, render size, CPU, key to exit and first frame. Each program "
        "may carry its options: \"corvale-baseline --flat\"."));
    parser.addHelpOption();
    const auto option = [](const char *name, const char *text, const char *value = nullptr) {
        return value ? QCommandLineOption(QLatin1String(name), QLatin1String(text), QLatin1String(value))
                     : QCommandLineOption(QLatin1String(name), QLatin1String(text));
    };
    const QCommandLineOption roundsOption = option("rounds", "Rounds, one run of each program in each (at most).", "n");
    const QCommandLineOption settleOption = option("settle-ms", "Wait after the first frame.", "ms");
    const QCommandLineOption holdOption = option("hold-ms", "Time frames are counted, at least.", "ms");
    const QCommandLineOption minFramesOption = option("min-frames", "Frames a window waits for past its time.", "n");
    const QCommandLineOption maxHoldOption = option("max-hold-ms", "Longest a window waits for those frames.", "ms");
    const QCommandLineOption budgetOption =
        option("budget-s", "Seconds of runs before a program stops (0: never).", "s");
    const QCommandLineOption labelOption = option("label", "The screen, or the text before each row's name.", "text");
    const QCommandLineOption rowsOption = option("rows", "Pairs: of startup,exit,pacing,cpu,memory.", "list");
    const QCommandLineOption resultsOption = option("results", "Pairs: a target and a result for every ratio.");
    const QCommandLineOption sizesOption = option("sizes", "The render sizes rows in place of the pairs.");
    const QCommandLineOption noFullOption = option("no-full-size", "Sizes: without the terrain at full size.");
    const QCommandLineOption viewsOption = option("views", "Sizes: screens, so views per program.", "n");
    const QCommandLineOption targetsOption = option("targets", "Sizes: file the targets row is added to.", "file");
    const QCommandLineOption headerOption =
        option("header", "Print a table's header and end.", "pairs|figures|targets");
    parser.addOptions({roundsOption, settleOption, holdOption, minFramesOption, maxHoldOption, budgetOption,
                       labelOption, rowsOption, resultsOption, sizesOption, noFullOption, viewsOption, targetsOption,
                       headerOption});
    parser.addPositionalArgument(QStringLiteral("saver"), QStringLiteral("The saver program."));
    parser.addPositionalArgument(QStringLiteral("baseline"), QStringLiteral("The program it is set against."));
    parser.process(application);

    if (parser.isSet(headerOption)) {
        const QString header = parser.value(headerOption);
        if (header == QLatin1String("pairs"))
            printPairsHeader(parser.isSet(resultsOption));
        else if (header == QLatin1String("figures"))
            printFiguresHeader();
        else if (header == QLatin1String("targets"))
            printTargetsHeader();
        else
            return 2;
        return 0;
    }

    const bool sizes = parser.isSet(sizesOption);
    const Defaults &d = sizes ? kSizes : kPairs;
    const auto number = [&](const QCommandLineOption &o, double fallback) {
        return parser.isSet(o) ? parser.value(o).toDouble() : fallback;
    };
    const int rounds = int(number(roundsOption, d.rounds));
    const int settleMs = int(number(settleOption, d.settleMs));
    const int holdMs = int(number(holdOption, d.holdMs));
    const int minFrames = int(number(minFramesOption, d.minFrames));
    const int maxHoldMs = int(number(maxHoldOption, d.maxHoldMs));
    const double budgetS = number(budgetOption, d.budgetS);
    const int views = int(number(viewsOption, 1));
    const QStringList programs = parser.positionalArguments();
    if (programs.size() != 2 || rounds < 1 || settleMs < 0 || holdMs < 1 || minFrames < 0 || views < 1) {
        std::fprintf(stderr, "corvale-benchrun: needs SAVER, BASELINE and counts above 0 (see --help)\n");
        return 2;
    }
    const QString label = parser.value(labelOption);

    std::vector<Variant> variants;
    const QStringList saver = QProcess::splitCommand(programs.at(0));
    const QStringList baseline = QProcess::splitCommand(programs.at(1));
    if (!sizes) {
        variants = {{QStringLiteral("Corvale"), saver}, {QStringLiteral("baseline"), baseline}};
    } else {
        variants.push_back({QStringLiteral("terrain, adaptive"), saver});
        if (!parser.isSet(noFullOption))
            variants.push_back({QStringLiteral("terrain, full size"), saver, true});
        // Pinned too: it is the cost of presenting a full frame, and its own
        // probe may shrink it on a busy machine.
        variants.push_back({QStringLiteral("one colour, full size"), baseline, true});
    }

    ScreenWatch watch;
    if (!watch.isValid()) {
        std::fprintf(stderr, "corvale-benchrun: needs an X display with DAMAGE and XTEST\n");
        return 1;
    }
    std::fprintf(stderr, "# %s: load average before: %s\n", qPrintable(label), qPrintable(loadAverage()));
    const int count = int(variants.size());
    std::vector<ProgramRuns> results(count);
    std::vector<double> spentS(count);
    for (int v = 0; v < count; ++v)
        results[v] = {variants[v].name, variants[v].pinnedFull, {}};
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with another program, so none always follows the same.
        for (int turn = 0; turn < count; ++turn) {
            const int v = (round + turn) % count;
            if (budgetS > 0 && int(results[v].runs.size()) >= kMinRounds && spentS[v] >= budgetS)
                continue;
            const QStringList &command = variants[v].command;
            ChildLog log;
            BenchRun bench(watch, command.value(0), command.mid(1) << QStringLiteral("/s"));
            bench.setEnvironment(environmentOf(variants[v], sizes));
            if (log.isValid())
                bench.captureStderr(&log);
            const qint64 started = monotonicNs();
            VariantRun run;
            run.round = round;
            run.result = bench.run(settleMs, holdMs, minFrames, maxHoldMs);
            run.wallS = double(monotonicNs() - started) / kNsPerMs / 1000.0;
            run.announcements = sizeAnnouncementsIn(log.lines());
            for (const QByteArray &line : run.announcements.otherLines)
                std::fprintf(stderr, "%s\n", line.constData());
            if (!run.result.failure.isEmpty()) {
                std::fprintf(stderr, "corvale-benchrun: %s: %s\n", qPrintable(command.join(QLatin1Char(' '))),
                             qPrintable(run.result.failure));
                return 1;
            }
            spentS[v] += run.wallS;
            std::fprintf(stderr, "# %s, round %d, %s: %s\n", qPrintable(label), round + 1, qPrintable(variants[v].name),
                         qPrintable(runSummary(run)));
            results[v].runs.push_back(std::move(run));
        }
    }
    std::fprintf(stderr, "# %s: load average after: %s\n", qPrintable(label), qPrintable(loadAverage()));

    if (!sizes) {
        printPairsRows(label, parser.value(rowsOption).split(QLatin1Char(',')), results[0], results[1],
                       parser.isSet(resultsOption));
        return 0;
    }
    for (const ProgramRuns &program : results)
        printFiguresRow(label, program, views);
    std::fflush(stdout);
    std::FILE *targets =
        parser.isSet(targetsOption) ? std::fopen(qPrintable(parser.value(targetsOption)), "a") : stdout;
    if (!targets) {
        std::fprintf(stderr, "corvale-benchrun: cannot write %s\n", qPrintable(parser.value(targetsOption)));
        return 1;
    }
    printTargetsRow(targets, label, results.front(), results.back());
    if (targets != stdout)
        std::fclose(targets);
    return 0;
}
