// SPDX-License-Identifier: MIT
#pragma once

#include <QVector>

#include <algorithm>

// The middle of the samples (the mean of the two middle ones for an even
// count): it resists the odd slow frame or run on a busy machine. 0 for none.
inline double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const int n = int(values.size());
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
