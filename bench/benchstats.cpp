// SPDX-License-Identifier: MIT
#include "benchstats.h"

#include <algorithm>
#include <cmath>

Spread spreadOf(std::vector<double> samples)
{
    Spread spread;
    if (samples.empty())
        return spread;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    spread.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    spread.low = samples.front();
    spread.high = samples.back();
    spread.count = int(n);
    return spread;
}

double percentileOf(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(fraction * double(samples.size()));
    const size_t index = size_t(std::max(1.0, rank)) - 1;
    return samples[std::min(index, samples.size() - 1)];
}
