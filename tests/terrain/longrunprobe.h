// SPDX-License-Identifier: MIT
#pragma once

#include "shaderprobe.h"
#include "vec.h"

#include <QByteArray>
#include <QtGlobal>

// What the long-run probes share: the running times they visit, and the
// camera as the shader computes it, in world units.

constexpr qint64 kMsPerHour = 3600 * 1000;
// Past the hour, so that the single-precision clock is no round number.
constexpr qint64 kPastTheHourMs = 12345;
constexpr double kLapDistance = 10.0; // world units from one anchor to the next, as in the shader
// What the first minute achieves with positions of a few tens of units in
// single precision; the same must hold after days.
constexpr double kPositionTolerance = 1e-5; // world units

// The test's data column "elapsedMs": 1 minute, 8 h, 24 h, 72 h and 7 days.
void addRunningTimes();

struct WorldCamera
{
    double anchor = 0; // world x of the shader's anchor
    DVec3 position = {};
};

// The shader's camera at the probe's clock; all zero if the probe fails.
WorldCamera gpuCamera(ShaderProbe &probe);

ShaderProbe::Input probeInput(double a, double b = 0, double c = 0, double d = 0);

double largestDifference(const DVec3 &a, const DVec3 &b);
QByteArray text(const DVec3 &v);
