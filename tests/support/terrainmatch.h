// SPDX-License-Identifier: MIT
#pragma once

#include "terrainframe.h"

#include <QImage>
#include <QString>

// A running program's clock cannot be read from outside, but it started at
// 0 when its view was made and only moves forward: the picture on the screen
// must match the reference at some time between 0 and the time that has
// passed since the program started.
struct TerrainMatch
{
    double time = 0; // animation units
    FrameDifference difference;
};

// The reference time, at most `elapsedMs` of running after the start and at
// least `earliestMs` (where the clock started no earlier than the program's
// window was first seen, the time since then), whose frame comes closest to
// the picture: a coarse search, then a fine one around its best, on a
// sparse grid of the picture's pixels; the whole frame is compared at the
// best time of each span, span by span from the earliest time until one
// holds a frame within tolerance.
TerrainMatch bestTerrainMatch(const QImage &picture, qint64 elapsedMs, qint64 earliestMs = 0);

// Empty when the picture is the terrain at some time in that span; else
// the closest reference time and how it differs, naming where the picture
// was saved.
QString terrainMismatch(const QImage &picture, const QString &savedAs, qint64 elapsedMs, qint64 earliestMs = 0);
