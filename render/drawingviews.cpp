// SPDX-License-Identifier: MIT
#include "drawingviews.h"

#include <QSet>

// Only the GUI thread draws, so no lock.
static QSet<const QObject *> &drawingViews()
{
    static QSet<const QObject *> views;
    return views;
}

void viewStartsDrawing(const QObject *view)
{
    drawingViews().insert(view);
}

void viewStopsDrawing(const QObject *view)
{
    drawingViews().remove(view);
}

int drawingViewCountIncluding(const QObject *view)
{
    const QSet<const QObject *> &views = drawingViews();
    return int(views.size()) + (views.contains(view) ? 0 : 1);
}
