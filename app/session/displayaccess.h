// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// What a mode needs from the windowing system before the toolkit starts:
// without a display the toolkit aborts instead of returning an error.
enum class DisplayNeed {
    AnyDisplay, // whichever platform the session or the environment names
    X11Display, // an X window id can only be embedded through X
};

// Readies the environment for `need` (the preview is put on X11 whatever
// the session prefers) and tells whether the toolkit will find a display.
// When it will not, `problem` says why in a few words. `platformArgument`
// is the value of a `-platform` command-line option, if one was given.
bool prepareDisplay(DisplayNeed need, const QString &platformArgument, QString *problem);

// The value of the toolkit's own `-platform` option in argv, if any; of the
// last one where there are several, as the toolkit takes it.
QString platformArgumentOf(int argc, char *argv[]);

// The platform the toolkit is asked for before its command line:
// QT_QPA_PLATFORM, or the toolkit's default here.
QString toolkitPlatform();
