// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

constexpr float kProbeTimeScale = 16.0f; // iTime units that fill the probe's blue channel
constexpr int kProbeTolerance = 2;       // levels of 255: rounding and the sample resolve

// The probe shader's picture for a framebuffer of this size: red and green
// are the pixel centre over the size, blue is the given level (0 to 255).
QImage expectedProbeFrame(const QSize &framebuffer, int blue);

// Empty when the frame matches the probe's picture in red, green and alpha
// (and in blue too, unless blue is negative); otherwise says where it
// differs and saves "<name>-actual.png" and "<name>-expected.png". The
// outer `margin` pixels on each side are not compared.
QString probeFrameMismatch(const QImage &frame, const QString &name, int blue = -1, int margin = 0);
