// SPDX-License-Identifier: MIT
#pragma once

// Landmarks of the terrain formulas, checked both on the C++ reference and on
// the shader: places whose values follow from the formulas alone.
#include "vec.h"

#include <QVector>

#include <cmath>

namespace TerrainLandmarks {

struct NoisePoint
{
    const char *name;
    float a;
    float b;
};

// Lattice points, cell centres, cell edges and a point inside a cell.
inline QVector<NoisePoint> noisePoints()
{
    return {{"lattice point origin", 0.0f, 0.0f},
            {"lattice point (3, -2)", 3.0f, -2.0f},
            {"lattice point (8, 8)", 8.0f, 8.0f},
            {"cell centre (0.5, 0.5)", 0.5f, 0.5f},
            {"cell centre (-4.5, 7.5)", -4.5f, 7.5f},
            {"edge b = 2", 5.25f, 2.0f},
            {"edge b = -1", -0.7f, -1.0f},
            {"inside a cell", 1.3f, 2.8f}};
}

struct VerticalHeight
{
    const char *name;
    float y;
    float heightmap;
};

// The terrain is flat at 0 along the vertical through the origin: the
// height map there is the height itself, capped at 10.
inline QVector<VerticalHeight> heightsThroughTheOrigin()
{
    return {{"below the surface", -3.0f, -3.0f},  {"on the surface", 0.0f, 0.0f}, {"camera height", 1.7f, 1.7f},
            {"just under the cap", 9.99f, 9.99f}, {"at the cap", 10.0f, 10.0f},   {"above the cap", 250.0f, 10.0f}};
}

struct CappedPoint
{
    const char *name;
    Vec3 point;
};

// Points more than 10 above the terrain, where the height map gives 10.
inline QVector<CappedPoint> pointsAboveTheCap()
{
    return {{"high above the camera", {16.0f, 1000.0f, 16.0f}},
            {"far out, far up", {-5000.0f, 1.0e6f, 321.5f}},
            {"12 over the highest terrain", {3.7f, 12.0f, -2.2f}},
            {"11 over low ground", {0.3f, 11.0f, 0.6f}}};
}

struct SkyAt
{
    const char *name;
    float distance; // of the march: 10 or less is ground, beyond it sky
    Vec3 colour;
};

constexpr float kSkyTolerance = 0.0006f; // per channel, the landmarks' three decimals

// The haze is whitest just beyond the height map's cap and fades outwards.
inline QVector<SkyAt> skyColours()
{
    return {{"exactly 10: plain sky", 10.0f, {0.3f, 0.4f, 0.6f}},
            {"just beyond 10: nearly white", std::nextafter(10.0f, 11.0f), {0.725f, 0.764f, 0.843f}},
            {"20: hazy sky", 20.0f, {0.395f, 0.481f, 0.654f}}};
}

} // namespace TerrainLandmarks
