// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVector>

// Median and extremes of a set of samples: the median resists the odd slow
// run on a busy machine, the extremes show how busy it was.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(const QVector<double> &samples);

// "median (low–high)" with the given decimals.
QString spreadText(const QVector<double> &samples, int decimals);

// The given fraction (0..1) of the sorted samples lies at or below the result.
double percentileOf(QVector<double> samples, double fraction);

// The 1, 5 and 15 minute load averages, for the log and the tables' notes.
QString loadAverage();

inline const char *metText(bool met)
{
    return met ? "met" : "missed";
}
