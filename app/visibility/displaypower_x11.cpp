// SPDX-License-Identifier: MIT
#include "displaypower_x11.h"

#include <xcb/dpms.h>

#include <cstdlib>

// Asks in three steps, each resting on the one before: extension present, display capable, current
// state. `power` is written only when all succeed, so on false it keeps its old values.
bool readDisplayPower(xcb_connection_t *connection, DisplayPower *power)
{
    // A request of a missing extension would close the connection.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_dpms_id);
    // This reply belongs to xcb's own cache and is not freed, unlike the two below.
    if (!extension || !extension->present)
        return false;

    xcb_dpms_capable_reply_t *capable = xcb_dpms_capable_reply(connection, xcb_dpms_capable(connection), nullptr);
    const bool canSleep = capable && capable->capable;
    std::free(capable);
    if (!canSleep)
        return false;

    xcb_dpms_info_reply_t *info = xcb_dpms_info_reply(connection, xcb_dpms_info(connection), nullptr);
    if (!info)
        return false;
    power->enabled = info->state != 0;
    power->level = info->power_level;
    std::free(info);
    return true;
}
