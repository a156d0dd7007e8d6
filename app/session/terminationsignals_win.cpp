// SPDX-License-Identifier: MIT
#include "terminationsignals.h"

// The Windows screensaver host closes or destroys the program's windows
// instead of sending signals: nothing to catch.

void catchTerminationSignals() {}

void quitOnTerminationSignals() {}

bool terminationRequested()
{
    return false;
}
