// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// What a terrain frame looks like, in numbers that do not depend on where
// exactly the camera is: how much of it is sky, haze, white ground and rock,
// how bright the rock is and how much it varies, and how fine its texture is.
// Pixels are told apart by colour: the ground is grey (level ground always
// saturates to white), the sky is tinted blue, and haze is sky more than
// half whitened by the fog.
struct FrameStatistics
{
    double sky = 0;         // share of all pixels
    double haze = 0;        // share of all pixels
    double whiteGround = 0; // share of all pixels: level ground and rock lit to white
    double rock = 0;        // share of all pixels: grey below white
    double rockMean = 0;    // 8-bit level
    double rockSpread = 0;  // standard deviation of the level, 8-bit steps
    double texture = 0;     // mean level step between ground pixels side by side

    static FrameStatistics of(const QImage &frame);
    static FrameStatistics mean(const QVector<FrameStatistics> &frames);

    static int count() { return 7; }
    double at(int k) const;
    static QString name(int k);
    QString describe() const;
};

// The smallest and largest value of every statistic over a set of frames.
struct StatisticsRange
{
    FrameStatistics low;
    FrameStatistics high;

    static StatisticsRange over(const QVector<FrameStatistics> &frames);
    // The statistics outside the range widened by `margin` of its width on
    // each side; empty when all are inside.
    QString outside(const FrameStatistics &frame, double margin) const;
};
