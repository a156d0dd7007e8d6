// SPDX-License-Identifier: MIT
#include "hostwindow.h"

#include "hoststandin.h"
#include "xwindowid.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <ctime>

// Questions about the host go over a connection of our own: an error comes
// back in its reply there instead of reaching the toolkit's error handling.
static xcb_connection_t *s_queries = nullptr;
static bool s_queriesTried = false;

static xcb_connection_t *connection()
{
    if (!s_queriesTried) {
        s_queriesTried = true;
        s_queries = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(s_queries)) {
            xcb_disconnect(s_queries);
            s_queries = nullptr;
        }
    }
    return s_queries;
}

// Each client of the X server hands out ids from a range of its own.
static bool sameClient(xcb_connection_t *queries, NativeWindow a, NativeWindow b)
{
    const NativeWindow clientBits = ~NativeWindow(xcb_get_setup(queries)->resource_id_mask);
    return (a & clientBits) == (b & clientBits);
}

bool isHostHandleInRange(long long value)
{
    return value > 0 && value <= kLargestWindowId;
}

bool hostWindowExists(NativeWindow host, NativeWindow own)
{
    xcb_connection_t *queries = connection();
    if (!queries || host == 0 || host > NativeWindow(kLargestWindowId))
        return false;
    if (own != 0 && sameClient(queries, host, own))
        return false;

    // Window attributes, not geometry: a geometry query succeeds on a pixmap.
    xcb_generic_error_t *error = nullptr;
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(queries, xcb_get_window_attributes(queries, xcb_window_t(host)), &error);
    const bool exists = reply && !error;
    std::free(reply);
    std::free(error);
    return exists;
}

// The server refuses some hosts, an InputOnly window or one on another
// screen among them. Through the toolkit that error would only reach its
// log and leave the preview a top-level window, so the reparent is made
// here first, where the answer comes back; the toolkit's own then follows.
static bool reparentChecked(NativeWindow child, NativeWindow host)
{
    xcb_connection_t *queries = connection();
    if (!queries || host == 0 || host > NativeWindow(kLargestWindowId))
        return false;
    xcb_generic_error_t *error =
        xcb_request_check(queries, xcb_reparent_window_checked(queries, xcb_window_t(child), xcb_window_t(host), 0, 0));
    const bool refused = error != nullptr;
    std::free(error);
    if (refused)
        return false;

    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(queries, xcb_query_tree(queries, xcb_window_t(child)), nullptr);
    const bool moved = tree && tree->parent == xcb_window_t(host);
    std::free(tree);
    return moved;
}

bool makeChildOfHost(NativeWindow child, NativeWindow host)
{
    return reparentChecked(child, host) && reparentIntoStandIn(child, host);
}

void releaseHost()
{
    releaseStandIn();
    if (s_queries)
        xcb_disconnect(s_queries);
    s_queries = nullptr;
    s_queriesTried = false;
}

bool readHostClientSize(NativeWindow host, HostClientSize *size)
{
    xcb_connection_t *queries = connection();
    if (!queries || host == 0 || host > NativeWindow(kLargestWindowId))
        return false;

    xcb_generic_error_t *error = nullptr;
    xcb_get_geometry_reply_t *reply =
        xcb_get_geometry_reply(queries, xcb_get_geometry(queries, xcb_drawable_t(host)), &error);
    const bool read = reply && !error;
    if (read) {
        // X geometry excludes the border: it is the client area.
        size->width = reply->width;
        size->height = reply->height;
    }
    std::free(reply);
    std::free(error);
    return read;
}

void sleepMilliseconds(int milliseconds)
{
    timespec duration{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&duration, nullptr);
}
