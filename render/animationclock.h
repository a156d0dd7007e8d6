// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// One unit of animation time is two seconds of wall-clock time.
constexpr float kTimeScale = 0.0005f; // per millisecond

// The shader's clock, computed in single precision exactly as the view feeds it.
constexpr float animationTime(qint64 elapsedMs)
{
    return static_cast<float>(elapsedMs) * kTimeScale;
}

// The same clock in double precision, exact to far beyond any running time.
constexpr double kMsPerTimeUnit = 2000.0; // the inverse of kTimeScale
constexpr double preciseAnimationTime(qint64 elapsedMs)
{
    return static_cast<double>(elapsedMs) / kMsPerTimeUnit;
}
