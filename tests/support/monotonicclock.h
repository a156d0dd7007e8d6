// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

#include <time.h>

// Monotonic time in nanoseconds: one clock for process starts, X events and exits.
inline qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

constexpr double kNsPerMs = 1e6; // nanoseconds in a millisecond
