// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

#include <functional>

class QOpenGLFunctions;

// Times what the terrain shader costs per pixel on this renderer, before a
// view's first frame: a first frame far beyond the renderer would hold the
// program, and every key press, for seconds. The view draws; the probe
// picks the sizes, reads the clock and works out the cost.
class ShaderCostProbe
{
public:
    // Draws one frame of the given device pixels into the bound offscreen
    // target, which holds at least targetSize().
    using DrawFrame = std::function<void(QSize size)>;

    static QSize targetSize();

    ShaderCostProbe(QOpenGLFunctions *gl, DrawFrame drawFrame);

    // Milliseconds per million pixels.
    double msPerMegapixel();

private:
    double quickestDrawMs(QSize size, int draws);

    QOpenGLFunctions *m_gl;
    DrawFrame m_drawFrame;
};
