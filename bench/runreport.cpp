// SPDX-License-Identifier: MIT
#include "runreport.h"

#include "benchstats.h"
#include "monotonicclock.h"

#include <QMap>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

namespace {

// Turns finished runs into Markdown table rows and one-line summaries. A Figure function picks one
// number from a run; figureOf gathers it over a program's runs and ratiosOf compares two programs
// round by round, and the lists then go through spreadOf or spreadText into the cells. One set of
// tables sets a subject beside a baseline, the other shows each program on a screen and judges
// adaptive against flat. Headers and rows are printed by separate functions, so a column added to
// one must be added to the other.
constexpr double kRatioTarget = 1.10;           // the saver over the baseline beside it, at most
constexpr double kExitAllowanceMs = 50.0;       // ms beyond one frame for a key press to end the saver
constexpr double kFpsRatioTarget = 0.7;         // adaptive terrain over one colour, frames per second
constexpr double kExitDifferenceTargetMs = 150; // ms the adaptive terrain may add to one colour's key to exit
constexpr double kMsPerS = 1000.0;
constexpr double kKbPerMb = 1024.0;

using Figure = std::function<double(const RunResult &)>;

// One value per run, in the order of the runs, with no run left out.
QVector<double> figureOf(const ProgramRuns &program, const Figure &figure)
{
    QVector<double> values;
    for (const VariantRun &run : program.runs)
        values << figure(run.result);
    return values;
}

// Null when the program has no run in that round. The pointer leads into program.runs, so it holds
// only while that list is unchanged.
const VariantRun *runInRound(const ProgramRuns &program, int round)
{
    for (const VariantRun &run : program.runs) {
        if (run.round == round)
            return &run;
    }
    return nullptr;
}

// Each pair of runs took turns under the same load, so their ratio is the figure to trust.
QVector<double> ratiosOf(const ProgramRuns &subject, const ProgramRuns &baseline, const Figure &figure)
{
    QVector<double> ratios;
    // A run with no partner in its round, or whose partner's figure is not above 0, is skipped, so
    // the result can be shorter than the runs or empty. A subject at 44 beside a baseline at 40
    // gives 1.10.
    for (const VariantRun &run : subject.runs) {
        const VariantRun *other = runInRound(baseline, run.round);
        if (other && figure(other->result) > 0)
            ratios << figure(run.result) / figure(other->result);
    }
    return ratios;
}

// Joins the intervals of all runs into one list, so a run with more frames weighs more in the
// median and percentiles.
QVector<double> pooledIntervals(const ProgramRuns &program)
{
    QVector<double> all;
    for (const VariantRun &run : program.runs)
        all << run.result.intervalsMs;
    return all;
}

QString intervalText(const ProgramRuns &program)
{
    const QVector<double> all = pooledIntervals(program);
    // The percent sign before the colon is printed as it stands, since arg only replaces a percent
    // sign followed by a digit.
    return QStringLiteral("%1; 5–95%: %2–%3; max %4")
        .arg(spreadOf(all).median, 0, 'f', 1)
        .arg(percentileOf(all, 0.05), 0, 'f', 1)
        .arg(percentileOf(all, 0.95), 0, 'f', 1)
        .arg(spreadOf(all).high, 0, 'f', 1);
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The views' sizes at one time: "full", one size, or one per view.
QString viewSizesText(const std::vector<SizeAnnouncements::Change> &changes)
{
    if (changes.empty())
        return QStringLiteral("none said");
    QStringList sizes;
    for (const SizeAnnouncements::Change &c : changes)
        sizes << (c.render == c.full ? QStringLiteral("full") : sizeText(c.render));
    // Sorting makes the text independent of the order of the views, which lets renderSizeText
    // count equal texts as the same outcome.
    std::sort(sizes.begin(), sizes.end());
    // Two views both at 960x540 give "960x540 ×2", one at 960x540 and one at full size give
    // "960x540 + full", and a single view gives its size alone.
    if (sizes.count(sizes.first()) == sizes.size() && sizes.size() > 1)
        return QStringLiteral("%1 ×%2").arg(sizes.first()).arg(sizes.size());
    return sizes.join(QStringLiteral(" + "));
}

QString windowText(const ProgramRuns &program)
{
    const Spread s = spreadOf(figureOf(program, [](const RunResult &r) { return r.heldMs / kMsPerS; }));
    // Compares the rounded texts, not the numbers, so windows of 20.01 and 20.04 s print as "20.0"
    // and not as a range from 20.0 to 20.0.
    const QString length = QString::number(s.low, 'f', 1) == QString::number(s.high, 'f', 1)
        ? QString::number(s.low, 'f', 1)
        : QStringLiteral("%1–%2").arg(s.low, 0, 'f', 1).arg(s.high, 0, 'f', 1);
    return QStringLiteral("%1 × %2").arg(program.runs.size()).arg(length);
}

QString renderSizeText(const ProgramRuns &program, int views)
{
    // Counts how many runs ended the window with each size text.
    QMap<QString, int> atEnd;
    int changedInWindow = 0;
    for (const VariantRun &run : program.runs) {
        const QString end = viewSizesText(sizesAt(run.announcements, run.result.holdEndNs, views));
        atEnd[end]++;
        // Only the two ends of the window are compared.
        if (viewSizesText(sizesAt(run.announcements, run.result.holdStartNs, views)) != end)
            ++changedInWindow;
    }
    // For a program pinned to full size, silence in every run is read as full size. If any run did
    // announce a size, the announced texts are shown instead.
    if (program.pinnedFull && atEnd.size() == 1 && atEnd.firstKey() == QStringLiteral("none said"))
        return QStringLiteral("full (set)");
    QStringList parts;
    // The number of runs is added only when the runs differ, as in "960x540 (2 runs), full (1
    // runs)". The map is sorted, so the parts come in a steady order.
    for (auto it = atEnd.cbegin(); it != atEnd.cend(); ++it)
        parts << (atEnd.size() == 1 ? it.key() : QStringLiteral("%1 (%2 runs)").arg(it.key()).arg(it.value()));
    QString text = parts.join(QStringLiteral(", "));
    if (changedInWindow > 0)
        text +=
            QStringLiteral("; changed in the window in %1 of %2 runs").arg(changedInWindow).arg(program.runs.size());
    return text;
}

} // namespace

double framesPerSecond(const RunResult &result)
{
    // With intervals at hand the rate is their number over their sum, so it does not depend on
    // where the window's edges fall between frames: three intervals of 25 ms give 3 * 1000 / 75 =
    // 40. Otherwise frames over held time is used, and 0 if no time was held.
    if (!result.intervalsMs.isEmpty()) {
        const double spanMs = std::accumulate(result.intervalsMs.begin(), result.intervalsMs.end(), 0.0);
        return double(result.intervalsMs.size()) * kMsPerS / spanMs;
    }
    return result.heldMs > 0 ? result.frames * kMsPerS / result.heldMs : 0;
}

void printPairsHeader(bool targets)
{
    // With targets the table has six columns, without them five; the rows below follow the same
    // flag.
    std::printf("| figure | Corvale /s: median (min–max) | baseline /s: median (min–max) | ratio: median (min–max) of "
                "pairs | %s\n|---|---|---|---|---|%s\n",
                targets ? "target | result |" : "goal |", targets ? "---|" : "");
}

void printPairsRows(const QString &label, const QStringList &rows, const ProgramRuns &subject,
                    const ProgramRuns &baseline, bool targets)
{
    const QString prefix = label.isEmpty() ? QString() : label + QStringLiteral(": ");
    // Prints one figure for both programs and the ratio of their pairs. With targets the last text
    // holds a column separator of its own and so fills two cells; the goal is used only without
    // them.
    const auto row = [&](const char *name, const Figure &figure, int decimals, const QString &goal) {
        const QVector<double> ratios = ratiosOf(subject, baseline, figure);
        // The check for an empty list is needed because an empty spread has a median of 0, which
        // would pass as met.
        const QString end = targets ? QStringLiteral("ratio ≤ %1 | %2")
                                          .arg(kRatioTarget, 0, 'f', 2)
                                          .arg(metText(!ratios.isEmpty() && spreadOf(ratios).median <= kRatioTarget))
                                    : goal;
        std::printf("| %s%s | %s | %s | %s | %s |\n", qPrintable(prefix), name,
                    qPrintable(spreadText(figureOf(subject, figure), decimals)),
                    qPrintable(spreadText(figureOf(baseline, figure), decimals)), qPrintable(spreadText(ratios, 2)),
                    qPrintable(end));
    };
    const QString ratioGoal = QStringLiteral("ratio ≤ %1").arg(kRatioTarget, 0, 'f', 2);
    // The list only selects rows; their order in the table is fixed by the order of these blocks.
    if (rows.contains(QLatin1String("startup")))
        row(
            "start-up to first frame, ms", [](const RunResult &r) { return r.startupMs; }, 0, ratioGoal);
    if (rows.contains(QLatin1String("exit"))) {
        // A key that arrives while a frame is drawn waits for it; the rest is ending.
        const double frameMs = spreadOf(pooledIntervals(subject)).median;
        // With a median frame of 25 ms the goal reads "worst < 75 ms (median frame 25 + 50)". The
        // 50 in the text is written out, so it has to change together with kExitAllowanceMs.
        row(
            "key press to exit, ms", [](const RunResult &r) { return r.exitMs; }, 1,
            QStringLiteral("worst < %1 ms (median frame %2 + 50)")
                .arg(frameMs + kExitAllowanceMs, 0, 'f', 0)
                .arg(frameMs, 0, 'f', 0));
    }
    if (rows.contains(QLatin1String("pacing"))) {
        row(
            "frames per second", [](const RunResult &r) { return r.frames * kMsPerS / r.heldMs; }, 1,
            QStringLiteral("40 ± 5%"));
        // Printed directly because the cells hold several numbers each and have no ratio. The
        // ratio cell stays empty, and the ending adds one or two empty cells to match the header.
        std::printf("| %sframe interval ms: median; 5–95%%; max | %s | %s | |%s\n", qPrintable(prefix),
                    qPrintable(intervalText(subject)), qPrintable(intervalText(baseline)), targets ? " | |" : " |");
    }
    // A run without frames is divided by 1, so its whole CPU time is shown and nothing is divided
    // by zero.
    if (rows.contains(QLatin1String("cpu")))
        row(
            "CPU per frame, ms", [](const RunResult &r) { return r.cpuMs / qMax(1, r.frames); }, 2, ratioGoal);
    if (rows.contains(QLatin1String("memory")))
        row(
            "peak resident memory, MB", [](const RunResult &r) { return r.peakResidentKb / kKbPerMb; }, 1, ratioGoal);
}

void printFiguresHeader()
{
    std::printf("| screen | program | runs × window, s | frames per second per view: median (min–max) | render size at "
                "the window's end | CPU, s per s: median (min–max) | key to exit, ms: median; worst | first "
                "frame, ms: median (min–max) |\n|---|---|---|---|---|---|---|---|\n");
}

void printTargetsHeader()
{
    std::printf("| screen | adaptive fps / one-colour fps: median (min–max) of rounds | ≥ %.1f | adaptive − one-colour "
                "key to exit, ms: median of rounds; worst − worst | both ≤ +%.0f ms |\n|---|---|---|---|---|\n",
                kFpsRatioTarget, kExitDifferenceTargetMs);
}

// The frame rate is shared out over the views, so 120 frames per second on 3 views is shown as 40;
// views must be at least 1.
void printFiguresRow(const QString &screen, const ProgramRuns &program, int views)
{
    const Spread exits = spreadOf(figureOf(program, [](const RunResult &r) { return r.exitMs; }));
    std::printf(
        "| %s | %s | %s | %s | %s | %s | %.0f; %.0f | %s |\n", qPrintable(screen), qPrintable(program.name),
        qPrintable(windowText(program)),
        qPrintable(spreadText(figureOf(program, [&](const RunResult &r) { return framesPerSecond(r) / views; }), 1)),
        qPrintable(renderSizeText(program, views)),
        qPrintable(spreadText(figureOf(program, [](const RunResult &r) { return r.cpuMs / r.heldMs; }), 2)),
        exits.median, exits.high,
        qPrintable(spreadText(figureOf(program, [](const RunResult &r) { return r.startupMs; }), 0)));
}

void printTargetsRow(std::FILE *out, const QString &screen, const ProgramRuns &adaptive, const ProgramRuns &flat)
{
    const QVector<double> ratios = ratiosOf(adaptive, flat, framesPerSecond);
    // Stops before the medians would be taken from nothing. Past this point at least one round is
    // shared, so differences has an entry too.
    if (ratios.isEmpty()) {
        std::fprintf(out, "| %s | no round ran both | | | |\n", qPrintable(screen));
        return;
    }
    QVector<double> differences;
    for (const VariantRun &a : adaptive.runs) {
        // Pairs the exit times by round, as the ratios are, so both programs in a difference met
        // similar load.
        if (const VariantRun *f = runInRound(flat, a.round))
            differences << a.result.exitMs - f->result.exitMs;
    }
    const auto exitMs = [](const RunResult &r) { return r.exitMs; };
    const double ratio = spreadOf(ratios).median;
    const double difference = spreadOf(differences).median;
    // The slowest exit of one program less the slowest of the other, over all their runs and
    // whatever the round: 180 and 60 ms give +120.
    const double worstDifference = spreadOf(figureOf(adaptive, exitMs)).high - spreadOf(figureOf(flat, exitMs)).high;
    // More frames are better, so the ratio must reach its target, while both exit differences must
    // stay within theirs: +90 and +160 ms is missed.
    std::fprintf(out, "| %s | %s | %s | %+.0f; %+.0f | %s |\n", qPrintable(screen), qPrintable(spreadText(ratios, 2)),
                 metText(ratio >= kFpsRatioTarget), difference, worstDifference,
                 metText(difference <= kExitDifferenceTargetMs && worstDifference <= kExitDifferenceTargetMs));
}

QString runSummary(const VariantRun &run)
{
    const RunResult &r = run.result;
    // Seconds since the program was started, so the window and the size changes can be read on one
    // time line.
    const auto at = [&](qint64 ns) { return QString::number(double(ns - r.startedNs) / kNsPerMs / kMsPerS, 'f', 1); };
    QStringList sizes;
    // Lists every announced change of the run, including those outside the measured window.
    for (const SizeAnnouncements::Change &c : run.announcements.changes)
        sizes << QStringLiteral("%1 at %2 s").arg(sizeText(c.render), at(c.ns));
    QStringList probes;
    for (double probe : run.announcements.probesMsPerMegapixel)
        probes << QString::number(probe, 'f', 1);
    // Both window times go into one arg call, which fills %6 and %7 together.
    return QStringLiteral("%1 fps (%2 frames), CPU %3 s/s, first frame %4 ms, exit %5 ms; window %6–%7 s; "
                          "probe ms per million pixels: %8; render sizes: %9")
        .arg(framesPerSecond(r), 0, 'f', 1)
        .arg(r.frames)
        .arg(r.cpuMs / r.heldMs, 0, 'f', 2)
        .arg(r.startupMs, 0, 'f', 0)
        .arg(r.exitMs, 0, 'f', 0)
        .arg(at(r.holdStartNs), at(r.holdEndNs))
        .arg(probes.isEmpty() ? QStringLiteral("none") : probes.join(QStringLiteral(", ")))
        .arg(sizes.isEmpty() ? QStringLiteral("none said") : sizes.join(QStringLiteral(", ")));
}
