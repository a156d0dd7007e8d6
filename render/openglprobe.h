// SPDX-License-Identifier: MIT
#pragma once

// Whether the views can be shown here. Without OpenGL, Qt 5 shows them
// blank and every mode still runs and ends as usual; Qt 6 composes them
// through OpenGL and crashes or hangs without it, so there the program
// refuses instead. Call once the application object exists.
bool viewsCanBeShown();
