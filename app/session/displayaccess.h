// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What a mode needs from the windowing system before the toolkit starts:
// without a display the toolkit aborts instead of returning an error.
enum class DisplayNeed {
    AnyDisplay, // whichever platform the session or the environment names
    X11Display, // an X window id can only be embedded through X
};

// Asks the toolkit for Wayland before X11 in a Wayland session
// (WAYLAND_DISPLAY or WAYLAND_SOCKET set), unless QT_QPA_PLATFORM chose.
// Called before the command line is read, so that its options are read
// for the platform the toolkit is asked for; a -platform option still wins.
void preferWaylandSession();

// Readies the environment for `need` (the preview is put on X11 whatever
// the session prefers) and tells whether the toolkit will find a display.
// When it will not, `problem` says why in a few words. `platformOption` is
// the value of the toolkit's -platform option (`platformOptionOf`), empty
// where none was given.
bool prepareDisplay(DisplayNeed need, const QString &platformOption, QString *problem);
