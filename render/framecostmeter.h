// SPDX-License-Identifier: MIT
#pragma once

#include "adaptiverendersize.h"

#include <QElapsedTimer>
#include <QList>
#include <QSize>
#include <QVector>

class QOpenGLTimerQuery;

// What each frame of a view costs: its shader pass alone and the whole frame,
// from the start of its paint to its being on screen.
//
// The pass is timed by the renderer's own clock through timer queries where
// the context has them, read a frame or two later once they are ready, so a
// GPU's pipeline never waits for them. Without timer queries the pass is
// finished and timed on the wall clock, which on a software renderer costs
// nothing it would not spend anyway.
class FrameCostMeter
{
public:
    FrameCostMeter();
    ~FrameCostMeter();

    // Both with the view's context current.
    void init();
    void destroy();

    void beginFrame();
    void beginShaderPass();
    void endShaderPass(QSize renderSize);
    void frameShown();

    // Frames whose costs are both known, oldest first; with the context current.
    QVector<AdaptiveRenderSize::Frame> takeMeasured();

private:
    struct Pending
    {
        QSize renderSize;
        QOpenGLTimerQuery *query = nullptr; // null: timed on the wall clock
        double shaderMs = -1.0;
        double frameMs = -1.0;
    };

    double msSince(qint64 startNs) const;
    QOpenGLTimerQuery *freeQuery();

    bool m_timerQueries = false;
    QElapsedTimer m_clock;
    qint64 m_frameStartNs = -1;
    qint64 m_passStartNs = 0;
    QOpenGLTimerQuery *m_runningQuery = nullptr;
    QList<Pending> m_pending;
    QList<QOpenGLTimerQuery *> m_idleQueries;
    QList<QOpenGLTimerQuery *> m_allQueries;
};
