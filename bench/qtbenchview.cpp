// SPDX-License-Identifier: MIT
#include "qtbenchview.h"

#include <QElapsedTimer>

constexpr double kMsPerNs = 1e-6; // the timer counts nanoseconds

QtBenchView::QtBenchView(QWidget *parent)
    : QtStill(parent)
{
}

QtBenchView::~QtBenchView() = default;

double QtBenchView::timeFrame()
{
    makeCurrent();
    // Anything queued before must not be billed to this frame.
    glFinish();
    QElapsedTimer timer;
    timer.start();
    paintGL();
    glFinish();
    const qint64 elapsedNs = timer.nsecsElapsed();
    doneCurrent();
    return double(elapsedNs) * kMsPerNs;
}
