// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

// Median and extremes of a set of samples: the median resists the odd slow
// run on a busy machine, the extremes show how busy it was.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
    int count = 0;
};

Spread spreadOf(std::vector<double> samples);

// The given fraction (0..1) of the sorted samples lies at or below the result.
double percentileOf(std::vector<double> samples, double fraction);
