// SPDX-License-Identifier: MIT
#include "benchstats.h"

#include "median.h"

#include <QFile>

#include <algorithm>
#include <cmath>

// Reduces lists of measured samples to a few figures and to the text the tables print. spreadText
// formats what spreadOf returns, and an empty list yields zeros here and in percentileOf, so
// callers that must tell "nothing" from 0 check first.
Spread spreadOf(const QVector<double> &samples)
{
    if (samples.isEmpty())
        return {};
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return {median(samples), *low, *high};
}

QString spreadText(const QVector<double> &samples, int decimals)
{
    const Spread s = spreadOf(samples);
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', decimals)
        .arg(s.low, 0, 'f', decimals)
        .arg(s.high, 0, 'f', decimals);
}

double percentileOf(QVector<double> samples, double fraction)
{
    if (samples.isEmpty())
        return 0;
    // The list was passed by value, so sorting leaves the caller's order alone.
    std::sort(samples.begin(), samples.end());
    // Nearest rank, held within 1 to the size: 0.95 of 10 samples gives 9.5, so rank 10 and index
    // 9.
    const double rank = std::ceil(fraction * double(samples.size()));
    const int index = int(std::max(1.0, rank)) - 1;
    return samples[std::min(index, int(samples.size()) - 1)];
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
