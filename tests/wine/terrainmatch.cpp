// SPDX-License-Identifier: MIT
#include "terrainmatch.h"

#include "animationclock.h"

constexpr double kCoarseStep = 0.05; // units: 25 ms of flight, a first look over the whole span
constexpr double kFineStep = 0.0025; // units: 5 ms, well under a frame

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

TerrainMatch bestTerrainMatch(const QImage &picture, qint64 elapsedMs)
{
    const double latestTime = preciseAnimationTime(elapsedMs);
    TerrainMatch best;
    best.difference.pixels = picture.width() * picture.height();
    best.difference.badPixels = best.difference.pixels + 1;
    search(picture, 0, latestTime, kCoarseStep, &best);
    const double around = best.time;
    search(picture, around - kCoarseStep, qMin(latestTime, around + kCoarseStep), kFineStep, &best);
    return best;
}
