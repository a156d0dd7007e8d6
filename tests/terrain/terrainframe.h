// SPDX-License-Identifier: MIT
#pragma once

#include "terrainreference.h"

#include <QImage>
#include <QSize>
#include <QString>

// The reference picture as the GPU stores it: one fragment per pixel centre,
// rows top-down, each channel saturated to [0, 1] and rounded to 8 bits.
// `uniforms` is what the shader is told the size is (normally `pixels`).
QImage referenceFrame(const TerrainReference &terrain, QSize pixels, float time,
                      QSize uniforms = QSize());

// How two frames of the same size differ, pixel by pixel.
struct FrameDifference
{
    int pixels = 0;
    int badPixels = 0;        // pixels with a channel off by more than the tolerance
    int largestDifference = 0; // over all channels, in 8-bit steps
    double meanDifference = 0; // mean over all channels, in 8-bit steps

    double badFraction() const { return pixels ? double(badPixels) / pixels : 1.0; }
    QString describe() const;
};

FrameDifference compareFrames(const QImage &actual, const QImage &expected, int channelTolerance);
