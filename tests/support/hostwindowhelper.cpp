// SPDX-License-Identifier: MIT
// A stand-in for a screensaver host: one plain X window that the preview
// embeds into, driven by line commands on standard input.
//
//   corvale_hostwindow_helper X Y WIDTH HEIGHT [later | inputonly]
//
// Prints the window's id in decimal once it is usable ("later": the id is
// only reserved, and the window appears on "create"; "inputonly": a window
// that takes input but cannot hold a window that shows). Commands, each
// answered with "ok" once the X server has carried it out:
//   create            creates and maps the reserved window
//   resize W H        resizes the window
//   destroy           destroys the window
// End of input ends the helper; its window goes with its connection.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

constexpr uint32_t kHostBackground = 0xff00ff; // magenta: shows where the preview does not cover the host

static xcb_connection_t *s_connection = nullptr;
static xcb_screen_t *s_screen = nullptr;
static bool s_inputOnly = false;

// A round trip: every request sent before has been carried out.
static void sync()
{
    std::free(xcb_get_input_focus_reply(s_connection, xcb_get_input_focus(s_connection), nullptr));
}

static void answer(const std::string &text)
{
    std::cout << text << std::endl;
}

static void create(xcb_window_t window, int x, int y, int width, int height)
{
    // Override-redirect: should a window manager run, it leaves the host where it was put.
    if (s_inputOnly) {
        const uint32_t overrideRedirect = 1;
        xcb_create_window(s_connection, 0, window, s_screen->root, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    } else {
        const uint32_t values[] = {kHostBackground, 1};
        xcb_create_window(s_connection, XCB_COPY_FROM_PARENT, window, s_screen->root, int16_t(x), int16_t(y),
                          uint16_t(width), uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    }
    xcb_map_window(s_connection, window);
    sync();
}

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::cerr << "usage: corvale_hostwindow_helper X Y WIDTH HEIGHT [later | inputonly]" << std::endl;
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const int width = std::atoi(argv[3]);
    const int height = std::atoi(argv[4]);
    const bool later = argc > 5 && std::strcmp(argv[5], "later") == 0;
    s_inputOnly = argc > 5 && std::strcmp(argv[5], "inputonly") == 0;

    s_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s_connection)) {
        std::cerr << "cannot connect to the X server" << std::endl;
        return 1;
    }
    s_screen = xcb_setup_roots_iterator(xcb_get_setup(s_connection)).data;

    const xcb_window_t window = xcb_generate_id(s_connection);
    if (!later)
        create(window, x, y, width, height);
    answer(std::to_string(window));

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream command(line);
        std::string verb;
        command >> verb;
        if (verb == "create") {
            create(window, x, y, width, height);
        } else if (verb == "resize") {
            uint32_t size[2] = {0, 0};
            command >> size[0] >> size[1];
            xcb_configure_window(s_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            sync();
        } else if (verb == "destroy") {
            xcb_destroy_window(s_connection, window);
            sync();
        } else {
            answer("unknown command: " + verb);
            continue;
        }
        answer("ok");
    }
    xcb_disconnect(s_connection);
    return 0;
}
