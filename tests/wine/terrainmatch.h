// SPDX-License-Identifier: MIT
#pragma once

#include "terrainframe.h"

#include <QImage>

// A running program's clock cannot be read from outside, but it started at
// 0 when its view was made and only moves forward: the picture on the screen
// must match the reference at some time between 0 and the time that has
// passed since the program started.
struct TerrainMatch
{
    double time = 0; // animation units
    FrameDifference difference;
};

// The reference time, at most `elapsedMs` of running after the start, whose
// frame comes closest to the picture: a coarse search over the whole span,
// then a fine one around the best.
TerrainMatch bestTerrainMatch(const QImage &picture, qint64 elapsedMs);
