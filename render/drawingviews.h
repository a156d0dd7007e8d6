// SPDX-License-Identifier: MIT
#pragma once

class QObject;

// The views whose repaint timer runs. They all draw on the GUI thread, one
// after another, so they share its repaint period: a key waits for every
// frame in hand, and a view that budgeted the whole period for itself would
// make that wait as many periods long as there are views.
void viewStartsDrawing(const QObject *view);
void viewStopsDrawing(const QObject *view);

// How many views draw once `view` does too: a view asks before its own
// timer runs as well as after.
int drawingViewCountIncluding(const QObject *view);
