// SPDX-License-Identifier: MIT
#pragma once

#include "nativewindow.h"
#include "seenstate.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

// The picture's visibility on X11, learnt on an XCB connection of our own:
// the host and its ancestors belong to other programs, and each client
// chooses its own events on a window. Unseen while the view is fully
// obscured, the preview's host or one of its ancestors is not mapped, the
// server's own screen saver is on or the display is asleep (DPMS).
class X11Visibility
{
public:
    // `host` 0: a window of its own.
    X11Visibility(NativeWindow view, NativeWindow host, SeenState::Report report);
    ~X11Visibility();

    X11Visibility(const X11Visibility &) = delete;
    X11Visibility &operator=(const X11Visibility &) = delete;

private:
    void readEvents();
    void handle(const xcb_generic_event_t *event);
    void followHost();
    void watchServerSaver();
    void pollDisplayPower();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_view;
    xcb_window_t m_host;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_serverSaverEvent = 0; // 0: no MIT-SCREEN-SAVER
    std::unique_ptr<QSocketNotifier> m_incoming;
    std::unique_ptr<QTimer> m_displayPowerPoll;
    SeenState m_seen;
};
