// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

struct StillOptions
{
    QSize size;
    double time = 0.0; // animation units; a double so that days of running stay exact
    QString output;
};

// Parses corvale-still's command line (arguments[0] is the program). Returns
// false with a one-line *error for bad input; --help prints and exits.
bool parseStillOptions(const QStringList &arguments, StillOptions *options, QString *error);

// "WxH" with both sides whole numbers from 1 to kMaxStillSide.
bool parseFrameSize(const QString &text, QSize *size);

constexpr int kMaxStillSide = 4096; // pixels; also far beyond what llvmpipe draws quickly
