// SPDX-License-Identifier: MIT
#include "terrainmatch.h"

#include "animationclock.h"

constexpr double kCoarseStep = 0.05; // units: 25 ms of flight, a first look over the whole span
constexpr double kFineStep = 0.0025; // units: 5 ms, well under a frame
constexpr double kSpan = 1.0;        // units: the search goes on span by span

static void search(const QImage &picture, double from, double to, double step, TerrainMatch *best)
{
    const TerrainReference terrain;
    for (double time = qMax(0.0, from); time <= to + step / 2; time += step) {
        const FrameDifference difference = compareFrames(picture, referenceFrame(terrain, picture.size(), float(time)));
        if (difference.badPixels < best->difference.badPixels) {
            best->time = time;
            best->difference = difference;
        }
    }
}

TerrainMatch bestTerrainMatch(const QImage &picture, qint64 elapsedMs, qint64 earliestMs)
{
    const double latestTime = preciseAnimationTime(elapsedMs);
    TerrainMatch best;
    best.difference.pixels = picture.width() * picture.height();
    best.difference.badPixels = best.difference.pixels + 1;
    // Span by span from the earliest time, which is where the clock most
    // likely stands: a span that holds a match ends the search.
    for (double from = preciseAnimationTime(qMax<qint64>(0, earliestMs)); from <= latestTime; from += kSpan) {
        TerrainMatch inSpan;
        inSpan.time = from;
        inSpan.difference.pixels = best.difference.pixels;
        inSpan.difference.badPixels = best.difference.pixels + 1;
        const double to = qMin(latestTime, from + kSpan);
        search(picture, from, to, kCoarseStep, &inSpan);
        const double around = inSpan.time;
        search(picture, around - kCoarseStep, qMin(latestTime, around + kCoarseStep), kFineStep, &inSpan);
        if (inSpan.difference.badPixels < best.difference.badPixels)
            best = inSpan;
        if (best.difference.withinTolerance())
            break;
    }
    return best;
}

QString terrainMismatch(const QImage &picture, const QString &savedAs, qint64 elapsedMs, qint64 earliestMs)
{
    const TerrainMatch match = bestTerrainMatch(picture, elapsedMs, earliestMs);
    if (match.difference.withinTolerance())
        return {};
    return QStringLiteral("%1: closest reference at time %2: %3")
        .arg(savedAs)
        .arg(match.time)
        .arg(match.difference.describe());
}
