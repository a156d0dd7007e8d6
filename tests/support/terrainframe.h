// SPDX-License-Identifier: MIT
#pragma once

#include "terrainreference.h"

#include <QImage>
#include <QSize>
#include <QString>

// The reference picture as the GPU stores it: one fragment per pixel centre,
// rows top-down, each channel saturated to [0, 1] and rounded to 8 bits.
// `uniforms` is what the shader is told the size is (normally `pixels`).
template<typename T>
QImage referenceFrame(const TerrainModel<T> &terrain, QSize pixels, T time, QSize uniforms = QSize());

// One pixel of that picture, at a column and row of the image.
template<typename T>
QRgb referencePixel(const TerrainModel<T> &terrain, QSize pixels, int column, int row, T time,
                    QSize uniforms = QSize());

// How close a correct GPU frame comes to the reference. Rock faces are
// speckled by the finest octaves; the driver's sine differs from the C++ one
// in the last bit for some arguments, which moves a hash by 1/256 and where a
// ray stops by a little: on llvmpipe 5 to 10% of pixels then differ by more
// than 4 steps. The wrong pictures the frame test builds (mirrored,
// transposed, wrong aspect or density, changed constants) each differ on more
// than a fifth of them.
constexpr int kFrameChannelTolerance = 4;     // 8-bit steps per channel
constexpr double kFrameMaxBadFraction = 0.15; // of all pixels

// How two frames of the same size differ, pixel by pixel.
struct FrameDifference
{
    int pixels = 0;
    int badPixels = 0;         // pixels with a channel off by more than the tolerance
    int largestDifference = 0; // over all channels, in 8-bit steps
    double meanDifference = 0; // mean over all channels, in 8-bit steps

    double badFraction() const { return pixels ? double(badPixels) / pixels : 1.0; }
    bool withinTolerance() const { return badFraction() <= kFrameMaxBadFraction; }
    QString describe() const;
};

FrameDifference compareFrames(const QImage &actual, const QImage &expected,
                              int channelTolerance = kFrameChannelTolerance);
