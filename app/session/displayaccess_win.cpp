// SPDX-License-Identifier: MIT
#include "displayaccess.h"

// Windows has one platform of its own.
void preferWaylandSession() {}

// A Windows session always has its desktop; there is nothing to connect to.
bool prepareDisplay(DisplayNeed, const QString &, QString *)
{
    return true;
}
