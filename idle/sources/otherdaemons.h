// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <xcb/xcb.h>

// The screensaver daemon already running in this X session, by name; empty
// where none is. Where one runs, it starts its own screensavers on idle
// and the companion leaves the job to it. It finds XScreenSaver by its
// _SCREENSAVER_VERSION property (on the root or one of the root's
// children, where xscreensaver-command looks), and the savers of Xfce,
// MATE, Cinnamon and the older GNOME by their names on the session bus.
QString runningScreensaverDaemon(xcb_connection_t *connection, xcb_window_t root);
