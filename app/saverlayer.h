// SPDX-License-Identifier: MIT
#pragma once

#include "saversurface.h"

class QWindow;

// The layer-shell side of a saver window on Wayland, where the build has
// it (one file with LayerShellQt, one without): anchored to every edge of
// its output, in `layer`, taking the keyboard above all.
void applySaverLayer(QWindow *window, QScreen *screen, SaverLayer layer);
