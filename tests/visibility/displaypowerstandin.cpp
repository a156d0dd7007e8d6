// SPDX-License-Identifier: MIT
// A stand-in for the program's one DPMS query, for servers without DPMS:
// it answers from the file that CORVALE_DISPLAY_POWER_FILE names, which
// holds "ENABLED LEVEL" (1 3: DPMS in use and the display off). Without
// the file the server has no DPMS, as the real query finds on Xvfb.
#include "displaypower_x11.h"

#include <cstdio>
#include <cstdlib>

bool readDisplayPower(xcb_connection_t *, DisplayPower *power)
{
    const char *path = std::getenv("CORVALE_DISPLAY_POWER_FILE");
    std::FILE *file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return false;
    int enabled = 0;
    unsigned level = 0;
    const bool read = std::fscanf(file, "%d %u", &enabled, &level) == 2;
    std::fclose(file);
    if (!read)
        return false;
    power->enabled = enabled != 0;
    power->level = uint16_t(level);
    return true;
}
