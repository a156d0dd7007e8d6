// SPDX-License-Identifier: MIT
// corvale-benchrun: runs a saver program and a baseline program alternately
// on the current X display and prints what each showed from outside, with
// the ratio of every figure between the two, as rows of a Markdown table.
#include "benchrun.h"
#include "benchstats.h"
#include "screenwatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

constexpr int kDefaultPairs = 10;
constexpr int kDefaultSettleMs = 1000; // ms after the first frame before holding
constexpr int kDefaultHoldMs = 10000;  // ms of frames counted per run
constexpr double kKbPerMb = 1024.0;
constexpr double kExitAllowanceMs = 50.0; // ms beyond one frame for a key press to end the saver

using Figure = std::function<double(const RunResult &)>;

QString spreadText(const Spread &s, int decimals)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals);
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

struct Pairs
{
    std::vector<RunResult> subject;
    std::vector<RunResult> baseline;
};

// One row: both programs' median and range, and the median of the per-pair
// ratios with their range: each pair ran back to back under the same load.
void printRow(const Pairs &pairs, const QByteArray &name, const Figure &figure, int decimals, const char *goal)
{
    std::vector<double> a, b, ratios;
    for (size_t i = 0; i < pairs.subject.size(); ++i) {
        const double x = figure(pairs.subject[i]);
        const double y = figure(pairs.baseline[i]);
        a.push_back(x);
        b.push_back(y);
        if (y > 0)
            ratios.push_back(x / y);
    }
    std::printf("| %s | %s | %s | %s | %s |\n", name.constData(), qPrintable(spreadText(spreadOf(a), decimals)),
                qPrintable(spreadText(spreadOf(b), decimals)), qPrintable(spreadText(spreadOf(ratios), 2)), goal);
}

std::vector<double> pooledIntervals(const std::vector<RunResult> &runs)
{
    std::vector<double> all;
    for (const RunResult &run : runs)
        all.insert(all.end(), run.intervalsMs.begin(), run.intervalsMs.end());
    return all;
}

QString intervalText(const std::vector<RunResult> &runs)
{
    const std::vector<double> all = pooledIntervals(runs);
    return QStringLiteral("%1; 5–95%: %2–%3; max %4")
        .arg(spreadOf(all).median, 0, 'f', 1)
        .arg(percentileOf(all, 0.05), 0, 'f', 1)
        .arg(percentileOf(all, 0.95), 0, 'f', 1)
        .arg(spreadOf(all).high, 0, 'f', 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs SUBJECT /s and BASELINE /s alternately on the current X display and prints "
                       "start-up, frame pacing, CPU per frame, exit latency and peak memory side by side."));
    parser.addHelpOption();
    const QCommandLineOption pairsOption(QStringLiteral("pairs"), QStringLiteral("Runs of each program."),
                                         QStringLiteral("n"), QString::number(kDefaultPairs));
    const QCommandLineOption settleOption(QStringLiteral("settle-ms"), QStringLiteral("Wait after the first frame."),
                                          QStringLiteral("ms"), QString::number(kDefaultSettleMs));
    const QCommandLineOption holdOption(QStringLiteral("hold-ms"), QStringLiteral("Time frames are counted."),
                                        QStringLiteral("ms"), QString::number(kDefaultHoldMs));
    const QCommandLineOption rowsOption(QStringLiteral("rows"),
                                        QStringLiteral("Comma-separated: startup,exit,pacing,cpu,memory."),
                                        QStringLiteral("list"), QStringLiteral("startup,exit,pacing,cpu,memory"));
    const QCommandLineOption labelOption(QStringLiteral("label"), QStringLiteral("Text before each row's name."),
                                         QStringLiteral("text"));
    parser.addOptions({pairsOption, settleOption, holdOption, rowsOption, labelOption});
    parser.addPositionalArgument(QStringLiteral("subject"), QStringLiteral("The saver program."));
    parser.addPositionalArgument(QStringLiteral("baseline"), QStringLiteral("The baseline program."));
    parser.process(application);

    const QStringList programs = parser.positionalArguments();
    const int pairCount = parser.value(pairsOption).toInt();
    const int settleMs = parser.value(settleOption).toInt();
    const int holdMs = parser.value(holdOption).toInt();
    if (programs.size() != 2 || pairCount < 1 || settleMs < 0 || holdMs < 1) {
        std::fprintf(stderr, "corvale-benchrun: needs SUBJECT, BASELINE and counts above 0 (see --help)\n");
        return 2;
    }
    const QStringList rows = parser.value(rowsOption).split(QLatin1Char(','));
    const QString label = parser.value(labelOption);

    ScreenWatch watch;
    if (!watch.isValid()) {
        std::fprintf(stderr, "corvale-benchrun: needs an X display with DAMAGE and XTEST\n");
        return 1;
    }

    std::fprintf(stderr, "# load average before: %s\n", qPrintable(loadAverage()));
    Pairs pairs;
    const QStringList saverArguments{QStringLiteral("/s")};
    for (int pair = 0; pair < pairCount; ++pair) {
        // Alternate which goes first, so neither always follows the other.
        for (int turn = 0; turn < 2; ++turn) {
            const bool subjectNow = (turn == 0) == (pair % 2 == 0);
            const QString &program = programs.at(subjectNow ? 0 : 1);
            const RunResult result = BenchRun(watch, program, saverArguments).run(settleMs, holdMs);
            if (!result.failure.isEmpty()) {
                std::fprintf(stderr, "corvale-benchrun: %s: %s\n", qPrintable(program), qPrintable(result.failure));
                return 1;
            }
            (subjectNow ? pairs.subject : pairs.baseline).push_back(result);
        }
        std::fprintf(stderr, "# pair %d of %d done\n", pair + 1, pairCount);
    }
    std::fprintf(stderr, "# load average after: %s\n", qPrintable(loadAverage()));

    const QByteArray prefix = label.isEmpty() ? QByteArray() : (label + QStringLiteral(": ")).toUtf8();
    auto name = [&](const char *text) { return prefix + text; };
    if (rows.contains(QLatin1String("startup")))
        printRow(
            pairs, name("start-up to first frame, ms"), [](const RunResult &r) { return r.startupMs; }, 0,
            "ratio ≤ 1.10");
    if (rows.contains(QLatin1String("exit"))) {
        // A key that arrives while a frame is drawn waits for it; the rest is ending.
        const std::vector<double> intervals = pooledIntervals(pairs.subject);
        const QByteArray goal = intervals.empty() ? QByteArray("worst < one frame + 50 ms")
                                                  : QStringLiteral("worst < %1 ms (median frame %2 + 50)")
                                                        .arg(spreadOf(intervals).median + kExitAllowanceMs, 0, 'f', 0)
                                                        .arg(spreadOf(intervals).median, 0, 'f', 0)
                                                        .toUtf8();
        printRow(
            pairs, name("key press to exit, ms"), [](const RunResult &r) { return r.exitMs; }, 1, goal.constData());
    }
    if (rows.contains(QLatin1String("pacing"))) {
        printRow(
            pairs, name("frames per second"), [](const RunResult &r) { return r.frames * 1000.0 / r.heldMs; }, 1,
            "40 ± 5%");
        std::printf("| %s | %s | %s | | |\n", name("frame interval ms: median; 5–95%; max").constData(),
                    qPrintable(intervalText(pairs.subject)), qPrintable(intervalText(pairs.baseline)));
    }
    if (rows.contains(QLatin1String("cpu")))
        printRow(
            pairs, name("CPU per frame, ms"), [](const RunResult &r) { return r.cpuMs / qMax(1, r.frames); }, 2,
            "ratio ≤ 1.10");
    if (rows.contains(QLatin1String("memory")))
        printRow(
            pairs, name("peak resident memory, MB"), [](const RunResult &r) { return r.peakResidentKb / kKbPerMb; }, 1,
            "ratio ≤ 1.10");
    return 0;
}
