// SPDX-License-Identifier: MIT
#pragma once

// Exit codes besides the event loop's own 0.
enum ExitCode : int {
    kExitNoScreen = 1,      // saver mode found no screen to cover
    kExitMissingHandle = 2, // preview mode without the host window's handle
    kExitNoHost = 3,        // the handle never named a window
    kExitNoDisplay = 4,     // no display to show on (the still tool's too)
    kExitNoOpenGl = 5,      // Qt 6 only: no OpenGL, which its views cannot be shown without
    kExitNoBackground = 6,  // a background asked for where no layer shell offers one
};
