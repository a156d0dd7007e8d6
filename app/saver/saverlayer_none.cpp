// SPDX-License-Identifier: MIT
#include "saverlayer.h"

// Without the layer shell a saver is a full-screen window; no background.
bool prepareSaverSurfaces(SaverLayer layer, bool)
{
    return layer == SaverLayer::AboveAll;
}

void applySaverLayer(QWindow *, QScreen *, SaverLayer) {}

void reclaimSaverKeyboard(QWindow *, SaverLayer) {}
