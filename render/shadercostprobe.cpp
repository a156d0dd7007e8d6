// SPDX-License-Identifier: MIT
#include "shadercostprobe.h"

#include "rendersizelog.h"

#include <QElapsedTimer>
#include <QOpenGLFunctions>

#include <algorithm>
#include <utility>

constexpr QSize kProbeSize(160, 90);     // device pixels: long enough to time, quick on any renderer
constexpr QSize kProbeWarmUpSize(16, 9); // the first draw to a target also compiles the shader for it
constexpr int kProbeDraws = 2;           // the quicker one counts: a busy machine only slows one down
constexpr int kRecheckDraws = 3;         // more of each size where the first ones disagree with a costly shader
constexpr double kLeastPixelShare = 0.5; // of the larger draw's time, the pixels' least before a recheck

QSize ShaderCostProbe::targetSize()
{
    return kProbeSize;
}

ShaderCostProbe::ShaderCostProbe(QOpenGLFunctions *gl, DrawFrame drawFrame)
    : m_gl(gl)
    , m_drawFrame(std::move(drawFrame))
{
}

double ShaderCostProbe::msPerMegapixel()
{
    m_drawFrame(kProbeWarmUpSize);
    m_gl->glFinish();
    // Two sizes, so that what every draw costs whatever its size (a flush,
    // waking the renderer's threads) does not pass for the shader's cost.
    const QSize half = kProbeSize / 2;
    const double pixels = double(kProbeSize.width()) * kProbeSize.height();
    const double extraPixels = pixels - double(half.width()) * half.height();
    double fullMs = quickestDrawMs(kProbeSize, kProbeDraws);
    double halfMs = quickestDrawMs(half, kProbeDraws);
    // A busy machine only ever slows a draw down, and a slowed smaller draw
    // can make a slow renderer look nearly free: where the pixels seem to
    // take under half of the larger draw, more draws of both tell.
    if (fullMs - halfMs < kLeastPixelShare * fullMs * extraPixels / pixels) {
        fullMs = std::min(fullMs, quickestDrawMs(kProbeSize, kRecheckDraws));
        halfMs = std::min(halfMs, quickestDrawMs(half, kRecheckDraws));
    }
    // Where the smaller draw still came out the slower, the larger draw's own
    // cost per pixel, fixed cost and all, errs on the safe side.
    const double extraMs = fullMs - halfMs;
    const double msPerMegapixel = extraMs > 0.0 ? extraMs / (extraPixels / 1e6) : fullMs / (pixels / 1e6);
    qCDebug(lcRenderSize, "probe: %.1f ms per million pixels", msPerMegapixel);
    return msPerMegapixel;
}

double ShaderCostProbe::quickestDrawMs(QSize size, int draws)
{
    qint64 quickestNs = -1;
    for (int i = 0; i < draws; ++i) {
        QElapsedTimer wall;
        wall.start();
        m_drawFrame(size);
        m_gl->glFinish();
        const qint64 ns = wall.nsecsElapsed();
        quickestNs = quickestNs < 0 ? ns : std::min(quickestNs, ns);
    }
    return double(quickestNs) / 1e6;
}
