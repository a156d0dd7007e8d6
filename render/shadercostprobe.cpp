// SPDX-License-Identifier: MIT
// The view's probe of what its shader costs, before the first frame.
#include "qtcorvale.h"

#include "adaptiverendersize.h"
#include "drawingviews.h"
#include "frameclock.h"
#include "reducedframe.h"
#include "rendersizelog.h"
#include "repaintperiod.h"

#include <QElapsedTimer>

#include <algorithm>

constexpr QSize kProbeSize(160, 90);     // device pixels: long enough to time, quick on any renderer
constexpr QSize kProbeWarmUpSize(16, 9); // the first draw to a target also compiles the shader for it
constexpr int kProbeDraws = 2;           // the quicker one counts: a busy machine only slows one down
constexpr int kRecheckDraws = 3;         // more of each size where the first ones disagree with a costly shader
constexpr double kLeastPixelShare = 0.5; // of the larger draw's time, the pixels' least before a recheck

void QtCorvale::probeShaderCost()
{
    // Before the first frame: a first frame far beyond the renderer would
    // hold the program, and every key press, for seconds.
    const QSize framebuffer = size() * devicePixelRatioF();
    if (!m_program->isLinked() || !AdaptiveRenderSize::canReduce(framebuffer))
        return;
    const FrameClock clock = frameClockAfter(m_elapsedTimer.elapsed());
    m_reducedFrame->bindForDrawing(kProbeSize);
    drawTerrain(kProbeWarmUpSize, clock);
    glFinish();
    // Two sizes, so that what every draw costs whatever its size (a flush,
    // waking the renderer's threads) does not pass for the shader's cost.
    const QSize half = kProbeSize / 2;
    const double pixels = double(kProbeSize.width()) * kProbeSize.height();
    const double extraPixels = pixels - double(half.width()) * half.height();
    double fullMs = quickestDrawMs(kProbeSize, clock, kProbeDraws);
    double halfMs = quickestDrawMs(half, clock, kProbeDraws);
    // A busy machine only ever slows a draw down, and a slowed smaller draw
    // can make a slow renderer look nearly free: where the pixels seem to
    // take under half of the larger draw, more draws of both tell.
    if (fullMs - halfMs < kLeastPixelShare * fullMs * extraPixels / pixels) {
        fullMs = std::min(fullMs, quickestDrawMs(kProbeSize, clock, kRecheckDraws));
        halfMs = std::min(halfMs, quickestDrawMs(half, clock, kRecheckDraws));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    // Where the smaller draw still came out the slower, the larger draw's own
    // cost per pixel, fixed cost and all, errs on the safe side.
    const double extraMs = fullMs - halfMs;
    const double msPerMegapixel = extraMs > 0.0 ? extraMs / (extraPixels / 1e6) : fullMs / (pixels / 1e6);
    qCDebug(lcRenderSize, "probe: %.1f ms per million pixels", msPerMegapixel);
    m_adaptive->setPeriodMs(double(kRepaintMs) / drawingViewsWith(this));
    m_adaptive->setProbedCost(msPerMegapixel, m_elapsedTimer.elapsed());
}

double QtCorvale::quickestDrawMs(QSize size, const FrameClock &clock, int draws)
{
    qint64 quickestNs = -1;
    for (int i = 0; i < draws; ++i) {
        QElapsedTimer wall;
        wall.start();
        drawTerrain(size, clock);
        glFinish();
        const qint64 ns = wall.nsecsElapsed();
        quickestNs = quickestNs < 0 ? ns : std::min(quickestNs, ns);
    }
    return double(quickestNs) / 1e6;
}
