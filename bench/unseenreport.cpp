// SPDX-License-Identifier: MIT
#include "unseenreport.h"

#include "benchstats.h"

#include <algorithm>

namespace {

constexpr double kMsPerS = 1000.0;

double cpuPerS(const Interval &interval)
{
    return interval.cpuMs * kMsPerS / interval.wallMs;
}

double framesPerS(const Interval &interval)
{
    return interval.frames * kMsPerS / interval.wallMs;
}

// Both seen windows together: the load the unseen one is set against.
double seenCpuPerS(const UnseenRun &run)
{
    return (run.seen.cpuMs + run.seenAgain.cpuMs) * kMsPerS / (run.seen.wallMs + run.seenAgain.wallMs);
}

double ratioOf(const UnseenRun &run)
{
    return cpuPerS(run.unseen) / seenCpuPerS(run);
}

template<typename Figure>
QString spread(const std::vector<UnseenRun> &runs, Figure figure, int decimals)
{
    std::vector<double> samples;
    for (const UnseenRun &run : runs)
        samples.push_back(figure(run));
    const Spread s = spreadOf(samples);
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals);
}

} // namespace

QString runSummary(const UnseenRun &run)
{
    return QStringLiteral("CPU ms/s seen %1, unseen %2, seen again %3; frames/s %4, %5, %6; unseen/seen %7")
        .arg(cpuPerS(run.seen), 0, 'f', 1)
        .arg(cpuPerS(run.unseen), 0, 'f', 1)
        .arg(cpuPerS(run.seenAgain), 0, 'f', 1)
        .arg(framesPerS(run.seen), 0, 'f', 1)
        .arg(framesPerS(run.unseen), 0, 'f', 1)
        .arg(framesPerS(run.seenAgain), 0, 'f', 1)
        .arg(ratioOf(run), 0, 'f', 3);
}

void printUnseenHeader(std::FILE *out)
{
    std::fprintf(out,
                 "| case | CPU ms/s seen | CPU ms/s unseen | CPU ms/s seen again | frames/s seen | frames/s unseen "
                 "| frames/s seen again | unseen / seen CPU | target | result |\n");
    std::fprintf(out, "|---|---|---|---|---|---|---|---|---|---|\n");
}

void printUnseenRow(std::FILE *out, const CaseRuns &runs)
{
    const auto &r = runs.runs;
    double worst = 0;
    for (const UnseenRun &run : r)
        worst = std::max(worst, ratioOf(run));
    // Met only when no round went over: one slow round is a fault seen.
    const bool met = !r.empty() && worst <= kUnseenCpuTarget;
    std::fprintf(out, "| %s | %s | %s | %s | %s | %s | %s | %s | ≤ %.1f in every round | %s |\n", qPrintable(runs.name),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return cpuPerS(run.seen); }, 1)),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return cpuPerS(run.unseen); }, 1)),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return cpuPerS(run.seenAgain); }, 1)),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return framesPerS(run.seen); }, 1)),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return framesPerS(run.unseen); }, 1)),
                 qPrintable(spread(
                     r, [](const UnseenRun &run) { return framesPerS(run.seenAgain); }, 1)),
                 qPrintable(spread(r, ratioOf, 3)), kUnseenCpuTarget, met ? "met" : "missed");
}
