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
constexpr double kLeastPixelShare = 0.5; // of the larger draw, below which a draw four times as large checks

void QtCorvale::probeShaderCost()
{
    // Before the first frame: a first frame far beyond the renderer would
    // hold the program, and every key press, for seconds.
    const QSize framebuffer = size() * devicePixelRatioF();
    if (!m_program->isLinked() || !AdaptiveRenderSize::canReduce(framebuffer))
        return;
    const FrameClock clock = frameClockAfter(m_elapsedTimer.elapsed());
    const QSize check = kProbeSize * 2;
    m_reducedFrame->bindForDrawing(check);
    drawTerrain(kProbeWarmUpSize, clock);
    glFinish();
    // Two sizes, so that what every draw costs whatever its size (a flush,
    // waking the renderer's threads) does not pass for the shader's cost.
    // A busy machine can make the smaller draw the slower one: then the
    // larger draw's own cost per pixel, fixed cost and all, errs on the safe side.
    const QSize half = kProbeSize / 2;
    const double fullMs = quickestDrawMs(kProbeSize, clock);
    const double extraMs = fullMs - quickestDrawMs(half, clock);
    const double pixels = double(kProbeSize.width()) * kProbeSize.height();
    const double extraPixels = pixels - double(half.width()) * half.height();
    double msPerPixel = extraMs > 0.0 ? extraMs / extraPixels : fullMs / pixels;
    // It can also slow the smaller draw just enough that the difference
    // says next to nothing, and a slow renderer would start at full size:
    // where the pixels seem to take under half of the larger draw, a draw
    // four times as large tells, and the higher cost counts.
    if (msPerPixel * pixels < kLeastPixelShare * fullMs) {
        const double checkExtraPixels = double(check.width()) * check.height() - pixels;
        msPerPixel = std::max(msPerPixel, (quickestDrawMs(check, clock) - fullMs) / checkExtraPixels);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    const double msPerMegapixel = msPerPixel * 1e6;
    qCDebug(lcRenderSize, "probe: %.1f ms per million pixels", msPerMegapixel);
    m_adaptive->setPeriodMs(double(kRepaintMs) / drawingViewsWith(this));
    m_adaptive->setProbedCost(msPerMegapixel, m_elapsedTimer.elapsed());
}

double QtCorvale::quickestDrawMs(QSize size, const FrameClock &clock)
{
    qint64 quickestNs = -1;
    for (int i = 0; i < kProbeDraws; ++i) {
        QElapsedTimer wall;
        wall.start();
        drawTerrain(size, clock);
        glFinish();
        const qint64 ns = wall.nsecsElapsed();
        quickestNs = quickestNs < 0 ? ns : std::min(quickestNs, ns);
    }
    return double(quickestNs) / 1e6;
}
