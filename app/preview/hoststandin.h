// SPDX-License-Identifier: MIT
#pragma once

#include "hostwindow.h"

// The toolkit's side of embedding, shared by the platforms: the preview's
// window is reparented through the toolkit, into a stand-in for the host's
// foreign window, so that the toolkit treats it as the child it now is.

// False when `child` is no window of this program.
bool reparentIntoStandIn(NativeWindow child, NativeWindow host);

// Deletes the stand-in; only once the preview, its child, is gone.
void releaseStandIn();
