// SPDX-License-Identifier: MIT
#include "qtbenchview.h"

#include <QElapsedTimer>

QtBenchView::QtBenchView(QWidget *parent)
    : QtStill(parent)
{
}

QtBenchView::~QtBenchView() = default;

qint64 QtBenchView::timeFrame()
{
    makeCurrent();
    // Anything queued before must not be billed to this frame.
    glFinish();
    QElapsedTimer timer;
    timer.start();
    paintGL();
    glFinish();
    const qint64 elapsed = timer.nsecsElapsed();
    doneCurrent();
    return elapsed;
}
