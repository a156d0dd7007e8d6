// SPDX-License-Identifier: MIT
#pragma once

#include "repaintperiod.h"

#include <QSize>
#include <QVector>

// The full size scaled, at least a pixel each way; the shorter side follows
// the longer one's rounding, so the aspect stays within half a pixel.
QSize scaledRenderSize(QSize full, qreal scale);

// Chooses the size a view renders its shader at, so that a frame keeps the
// repaint period on whatever renderer and screen it runs. Sizes come from a
// ladder of scales, each a little below the one before, down to a floor that
// keeps the picture; the view scales the result up to its framebuffer.
//
// Frames report what their shader pass cost and what the whole frame cost.
// The rest of a frame (resolving, composing, presenting) does not shrink with
// the render size, so the shader gets what the view's period leaves of it, or
// a quarter of the presenting time where that is more (where presenting takes
// over four fifths of the period, 20 of 25 ms): the frame rate then stays at
// about 0.8 of what presenting alone allows. Views that draw on one thread
// share the repaint period equally, so a key waits for their frames in hand
// no longer than one view's, and no view starves another.
//
// The first size comes from a probe and the period alone; once the first
// frames tell what presenting costs, one step goes to the size that fits.
// After that, changes wait for a few frames at the current size and keep
// their distance in time: down quickly, when frames stay over budget,
// straight to the size that fits; up slowly, one rung at a time, only with
// clear headroom, so a size never flips back and forth.
class AdaptiveRenderSize
{
public:
    struct Frame
    {
        QSize renderSize;      // device pixels the shader pass drew
        double shaderMs = 0.0; // that pass alone
        double frameMs = 0.0;  // paint start to the frame being on screen
    };

    // Whether a view of this many device pixels is ever drawn smaller.
    static bool canReduce(QSize framebuffer);

    // The full size in device pixels; a new one chooses its rung afresh.
    void setFullSize(QSize framebuffer, qint64 nowMs);
    QSize fullSize() const { return m_fullSize; }

    // What a probe before the first frame measured, in milliseconds per
    // million pixels; until frames report, sizes are chosen from it.
    void setProbedCost(double msPerMegapixel, qint64 nowMs);

    // The part of the repaint period this view's frames may take: the whole
    // of it, or less where other views draw on the same thread.
    void setPeriodMs(double periodMs) { m_periodMs = periodMs; }

    // One frame's costs; true when the render size changed.
    bool addFrame(const Frame &frame, qint64 nowMs);

    QSize renderSize() const { return sizeAt(m_rung); }
    qreal scale() const { return scaleAt(m_rung); }

    // What the shader may take of a frame whose other work costs presentMs,
    // in a period of periodMs.
    static double shaderBudgetMs(double presentMs, double periodMs = kRepaintMs);

private:
    int lastRung() const;
    qreal scaleAt(int rung) const;
    QSize sizeAt(int rung) const;
    int rungThatFits(double msPerPixel, double budgetMs) const;
    void moveTo(int rung, qint64 nowMs);

    QSize m_fullSize;
    double m_periodMs = kRepaintMs;
    int m_rung = 0;
    bool m_settled = false; // a size was chosen from measured frames
    qint64 m_lastChangeMs = 0;
    double m_estimatedMsPerPixel = 0.0; // from the probe, then from frames; 0: unknown
    QVector<double> m_msPerPixel;       // frames at the current rung
    QVector<double> m_shaderMs;
    QVector<double> m_presentMs;
};
