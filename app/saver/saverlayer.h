// SPDX-License-Identifier: MIT
#pragma once

class QScreen;
class QWindow;

// Where the saver's windows go: above every other window, or behind them
// all as the background of a lock screen that hands us its connection.
enum class SaverLayer {
    AboveAll,
    Background,
};

// Before the application object exists: asks the toolkit for the windowing
// system's own way of covering a screen, where it has one (on Wayland the
// compositor's layer shell). `wayland`: the toolkit is going to Wayland.
// False where `layer` cannot be had: a background needs the layer shell.
bool prepareSaverSurfaces(SaverLayer layer, bool wayland);

// The layer-shell side of a saver window on Wayland, where the build has
// it (one file with LayerShellQt, one without): anchored to every edge of
// its output, in `layer`, taking the keyboard above all.
void applySaverLayer(QWindow *window, QScreen *screen, SaverLayer layer);

// After an output went: asks the compositor again to give the keyboard to
// this saver window, one of those left. sway 1.7 takes the keyboard from a
// layer surface whose output goes without passing it to the saver's others,
// and keys would then reach none of them.
void reclaimSaverKeyboard(QWindow *window, SaverLayer layer);
