// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Renders one terrain frame of exactly `pixels` framebuffer pixels at the
// given animation time, off screen, through the terrain view's draw path.
// The image keeps the framebuffer's alpha. Needs a QApplication on a
// platform with OpenGL. Returns a null image and sets *error when the frame
// cannot be made. With `fullMarch`, the shader marches every ray to its
// last sample, as it did before the early stop.
QImage renderStillFrame(QSize pixels, double time, QString *error, bool fullMarch = false);
