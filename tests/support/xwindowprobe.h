// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

// The test's own look at the X server: the window tree, window geometry,
// the screen's pixels and the windows that appear on it. Questions about a
// window that no longer exists simply answer "none".
class XWindowProbe
{
public:
    XWindowProbe();
    ~XWindowProbe();

    XWindowProbe(const XWindowProbe &) = delete;
    XWindowProbe &operator=(const XWindowProbe &) = delete;

    bool isValid() const { return m_screen != nullptr; }
    xcb_window_t root() const;

    bool exists(xcb_window_t window);
    bool isViewable(xcb_window_t window);
    QList<xcb_window_t> children(xcb_window_t window);
    // Position inside the parent and size; null when the window does not exist.
    QRect geometry(xcb_window_t window);
    // A viewable child window of `parent` that belongs to process `pid`; XCB_NONE if there is none.
    xcb_window_t viewableChildOf(xcb_window_t parent, qint64 pid);
    // The process a window belongs to, as its toolkit announced it; 0 if unknown.
    qint64 pidOf(xcb_window_t window);

    // The screen's pixels in the given area of the root window.
    QImage grab(const QRect &area);

    // The part of a window id that tells which X client it belongs to.
    quint32 clientBits() const;

    // Windows mapped directly on the root window since construction or the
    // last call: a program window that shows up on its own.
    QList<xcb_window_t> takeTopLevelMaps();

private:
    xcb_atom_t atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
