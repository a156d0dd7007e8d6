// SPDX-License-Identifier: MIT
#include "sizesreport.h"

#include "benchclock.h"
#include "benchstats.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace {

constexpr double kFpsRatioTarget = 0.7;         // adaptive terrain over one colour, frames per second
constexpr double kExitDifferenceTargetMs = 150; // ms the adaptive terrain may add to one colour's key to exit
constexpr double kMsPerS = 1000.0;

QString spreadText(const std::vector<double> &samples, int decimals)
{
    const Spread s = spreadOf(samples);
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals);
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
    std::sort(sizes.begin(), sizes.end());
    if (sizes.count(sizes.first()) == sizes.size() && sizes.size() > 1)
        return QStringLiteral("%1 ×%2").arg(sizes.first()).arg(sizes.size());
    return sizes.join(QStringLiteral(" + "));
}

template<typename Figure>
std::vector<double> figureOf(const ProgramRuns &program, Figure figure)
{
    std::vector<double> values;
    for (const SizedRun &run : program.runs)
        values.push_back(figure(run.result));
    return values;
}

QString windowText(const ProgramRuns &program)
{
    const std::vector<double> seconds = figureOf(program, [](const RunResult &r) { return r.heldMs / kMsPerS; });
    const Spread s = spreadOf(seconds);
    const QString length = QString::number(s.low, 'f', 1) == QString::number(s.high, 'f', 1)
        ? QString::number(s.low, 'f', 1)
        : QStringLiteral("%1–%2").arg(s.low, 0, 'f', 1).arg(s.high, 0, 'f', 1);
    return QStringLiteral("%1 × %2").arg(program.runs.size()).arg(length);
}

QString renderSizeText(const ProgramRuns &program, int views)
{
    QMap<QString, int> atEnd;
    int changedInWindow = 0;
    for (const SizedRun &run : program.runs) {
        const RunResult &r = run.result;
        atEnd[viewSizesText(sizesAt(run.announcements, r.holdEndNs, views))]++;
        if (viewSizesText(sizesAt(run.announcements, r.holdStartNs, views))
            != viewSizesText(sizesAt(run.announcements, r.holdEndNs, views)))
            ++changedInWindow;
    }
    if (program.pinnedFull && atEnd.size() == 1 && atEnd.firstKey() == QStringLiteral("none said"))
        return QStringLiteral("full (set)");
    QStringList parts;
    for (auto it = atEnd.cbegin(); it != atEnd.cend(); ++it)
        parts << (atEnd.size() == 1 ? it.key() : QStringLiteral("%1 (%2 runs)").arg(it.key()).arg(it.value()));
    QString text = parts.join(QStringLiteral(", "));
    if (changedInWindow > 0)
        text +=
            QStringLiteral("; changed in the window in %1 of %2 runs").arg(changedInWindow).arg(program.runs.size());
    return text;
}

const SizedRun *runInRound(const ProgramRuns &program, int round)
{
    for (const SizedRun &run : program.runs) {
        if (run.round == round)
            return &run;
    }
    return nullptr;
}

QString metText(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("missed");
}

} // namespace

double framesPerSecond(const RunResult &result)
{
    if (!result.intervalsMs.empty()) {
        const double spanMs = std::accumulate(result.intervalsMs.begin(), result.intervalsMs.end(), 0.0);
        return double(result.intervalsMs.size()) * kMsPerS / spanMs;
    }
    return result.heldMs > 0 ? result.frames * kMsPerS / result.heldMs : 0;
}

void printFiguresHeader(std::FILE *out)
{
    std::fprintf(
        out,
        "| screen | program | runs × window, s | frames per second per view: median (min–max) | render size at "
        "the window's end | CPU, s per s: median (min–max) | key to exit, ms: median; worst | first "
        "frame, ms: median (min–max) |\n");
    std::fprintf(out, "|---|---|---|---|---|---|---|---|\n");
}

void printTargetsHeader(std::FILE *out)
{
    std::fprintf(
        out,
        "| screen | adaptive fps / one-colour fps: median (min–max) of rounds | ≥ %.1f | adaptive − one-colour "
        "key to exit, ms: median of rounds; worst − worst | both ≤ +%.0f ms |\n",
        kFpsRatioTarget, kExitDifferenceTargetMs);
    std::fprintf(out, "|---|---|---|---|---|\n");
}

void printFiguresRow(std::FILE *out, const QString &screen, const ProgramRuns &program, int views)
{
    const std::vector<double> exits = figureOf(program, [](const RunResult &r) { return r.exitMs; });
    std::fprintf(
        out, "| %s | %s | %s | %s | %s | %s | %.0f; %.0f | %s |\n", qPrintable(screen), qPrintable(program.name),
        qPrintable(windowText(program)),
        qPrintable(spreadText(figureOf(program, [&](const RunResult &r) { return framesPerSecond(r) / views; }), 1)),
        qPrintable(renderSizeText(program, views)),
        qPrintable(spreadText(figureOf(program, [](const RunResult &r) { return r.cpuMs / r.heldMs; }), 2)),
        spreadOf(exits).median, spreadOf(exits).high,
        qPrintable(spreadText(figureOf(program, [](const RunResult &r) { return r.startupMs; }), 0)));
}

void printTargetsRow(std::FILE *out, const QString &screen, const ProgramRuns &adaptive, const ProgramRuns &flat)
{
    std::vector<double> ratios, differences, adaptiveExits, flatExits;
    for (const SizedRun &a : adaptive.runs) {
        const SizedRun *f = runInRound(flat, a.round);
        if (!f)
            continue;
        ratios.push_back(framesPerSecond(a.result) / framesPerSecond(f->result));
        differences.push_back(a.result.exitMs - f->result.exitMs);
        adaptiveExits.push_back(a.result.exitMs);
        flatExits.push_back(f->result.exitMs);
    }
    if (ratios.empty()) {
        std::fprintf(out, "| %s | no round ran both | | | |\n", qPrintable(screen));
        return;
    }
    const double ratio = spreadOf(ratios).median;
    const double difference = spreadOf(differences).median;
    const double worstDifference = spreadOf(adaptiveExits).high - spreadOf(flatExits).high;
    std::fprintf(
        out, "| %s | %s | %s | %+.0f; %+.0f | %s |\n", qPrintable(screen), qPrintable(spreadText(ratios, 2)),
        qPrintable(metText(ratio >= kFpsRatioTarget)), difference, worstDifference,
        qPrintable(metText(difference <= kExitDifferenceTargetMs && worstDifference <= kExitDifferenceTargetMs)));
}

QString runSummary(const SizedRun &run)
{
    const RunResult &r = run.result;
    const auto at = [&](qint64 ns) { return QString::number(double(ns - r.startedNs) / kNsPerMs / kMsPerS, 'f', 1); };
    QStringList sizes;
    for (const SizeAnnouncements::Change &c : run.announcements.changes)
        sizes << QStringLiteral("%1 at %2 s").arg(sizeText(c.render), at(c.ns));
    QStringList probes;
    for (double probe : run.announcements.probesMsPerMegapixel)
        probes << QString::number(probe, 'f', 1);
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
