// SPDX-License-Identifier: MIT
#include "adaptiverendersize.h"

#include "median.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr double kRungRatio = 0.9;     // width and height of a rung over the one above: a step nobody notices
constexpr int kFloorWidth = 320;       // device pixels: below this the picture is gone, frames slow down instead
constexpr double kPresentShare = 0.25; // shader over presenting, at least: 0.8 of presenting's frame rate
constexpr int kMinFrames = 5;          // frames measured at a size before it may change
constexpr int kSettleFrames = 3;       // frames before the first choice from measured costs
constexpr int kKeptFrames = 9;         // frames whose costs count, the newest
constexpr qint64 kDownHoldMs = 1500;   // ms after a change before a step down
constexpr qint64 kUpHoldMs = 5000;     // ms after a change before a step up
constexpr double kOverBudget = 1.25;   // shader time over budget that makes a step down
constexpr double kFarOverBudget = 3.0; // one frame this far over steps down without waiting for more
constexpr double kUpHeadroom = 0.85;   // the rung above must fit this share of the budget

void keepNewest(QVector<double> &values, double value)
{
    values.append(value);
    if (values.size() > kKeptFrames)
        values.removeFirst();
}

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

} // namespace

QSize scaledRenderSize(QSize full, qreal scale)
{
    if (scale >= 1.0)
        return full;
    if (full.width() >= full.height()) {
        const int width = std::max(1, qRound(full.width() * scale));
        return QSize(width, std::max(1, qRound(double(width) * full.height() / full.width())));
    }
    const int height = std::max(1, qRound(full.height() * scale));
    return QSize(std::max(1, qRound(double(height) * full.width() / full.height())), height);
}

double AdaptiveRenderSize::shaderBudgetMs(double presentMs, double periodMs)
{
    return std::max(periodMs - presentMs, kPresentShare * presentMs);
}

bool AdaptiveRenderSize::canReduce(QSize framebuffer)
{
    return framebuffer.width() > kFloorWidth;
}

void AdaptiveRenderSize::setFullSize(QSize framebuffer, qint64 nowMs)
{
    if (framebuffer == m_fullSize)
        return;
    m_fullSize = framebuffer;
    m_settled = false;
    // Presenting a new size costs what it costs: the period decides until frames tell.
    moveTo(m_estimatedMsPerPixel > 0.0 ? rungThatFits(m_estimatedMsPerPixel, shaderBudgetMs(0.0, m_periodMs)) : 0,
           nowMs);
}

void AdaptiveRenderSize::setProbedCost(double msPerMegapixel, qint64 nowMs)
{
    m_estimatedMsPerPixel = msPerMegapixel / 1e6;
    if (!m_fullSize.isEmpty())
        moveTo(rungThatFits(m_estimatedMsPerPixel, shaderBudgetMs(0.0, m_periodMs)), nowMs);
}

bool AdaptiveRenderSize::addFrame(const Frame &frame, qint64 nowMs)
{
    // A frame drawn before the last change says nothing about this size.
    if (m_fullSize.isEmpty() || frame.renderSize != renderSize())
        return false;
    keepNewest(m_msPerPixel, frame.shaderMs / double(area(frame.renderSize)));
    keepNewest(m_shaderMs, frame.shaderMs);
    keepNewest(m_presentMs, std::max(0.0, frame.frameMs - frame.shaderMs));
    const double budget = shaderBudgetMs(median(m_presentMs), m_periodMs);
    // A renderer that takes seconds per frame cannot wait for five of them.
    const bool farOver = frame.shaderMs > budget * kFarOverBudget;
    if (m_shaderMs.size() < (m_settled ? kMinFrames : kSettleFrames) && !farOver)
        return false;

    const double msPerPixel = median(m_msPerPixel);
    m_estimatedMsPerPixel = msPerPixel;
    if (!m_settled) {
        // Until frames are on screen nothing tells what presenting them
        // costs: the first size assumed none. Now the size that fits is
        // known; one step there, then only small ones.
        m_settled = true;
        const int fits = rungThatFits(msPerPixel, budget * kUpHeadroom);
        if (fits == m_rung)
            return false;
        moveTo(fits, nowMs);
        return true;
    }
    const qint64 sinceChange = nowMs - m_lastChangeMs;
    if (m_rung < lastRung() && (sinceChange >= kDownHoldMs || farOver) && median(m_shaderMs) > budget * kOverBudget) {
        moveTo(std::max(m_rung + 1, rungThatFits(msPerPixel, budget)), nowMs);
        return true;
    }
    if (m_rung > 0 && sinceChange >= kUpHoldMs
        && msPerPixel * double(area(sizeAt(m_rung - 1))) <= budget * kUpHeadroom) {
        moveTo(m_rung - 1, nowMs);
        return true;
    }
    return false;
}

int AdaptiveRenderSize::lastRung() const
{
    if (!canReduce(m_fullSize))
        return 0;
    const double floorScale = double(kFloorWidth) / m_fullSize.width();
    return int(std::ceil(std::log(floorScale) / std::log(kRungRatio)));
}

qreal AdaptiveRenderSize::scaleAt(int rung) const
{
    if (rung == 0 || m_fullSize.width() <= 0)
        return 1.0;
    return std::max(std::pow(kRungRatio, rung), double(kFloorWidth) / m_fullSize.width());
}

QSize AdaptiveRenderSize::sizeAt(int rung) const
{
    return scaledRenderSize(m_fullSize, scaleAt(rung));
}

int AdaptiveRenderSize::rungThatFits(double msPerPixel, double budgetMs) const
{
    const int last = lastRung();
    int rung = 0;
    while (rung < last && msPerPixel * double(area(sizeAt(rung))) > budgetMs)
        ++rung;
    return rung;
}

void AdaptiveRenderSize::moveTo(int rung, qint64 nowMs)
{
    m_rung = std::min(rung, lastRung());
    m_lastChangeMs = nowMs;
    m_msPerPixel.clear();
    m_shaderMs.clear();
    m_presentMs.clear();
}
