// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// The display's power state as the X server's DPMS extension reports it.
struct DisplayPower
{
    bool enabled = false; // DPMS in use at all
    uint16_t level = 0;   // XCB_DPMS_DPMS_MODE_*
};

// Asks the server once. False where it has no DPMS or cannot power its
// display down: there is then nothing to look at again. Kept alone in its
// file, the one query a build can swap for a stand-in.
bool readDisplayPower(xcb_connection_t *connection, DisplayPower *power);
