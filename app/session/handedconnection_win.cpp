// SPDX-License-Identifier: MIT
#include "handedconnection.h"

// Windows hands no connections: every process draws for itself.
int superviseHandedConnection()
{
    return -1;
}
