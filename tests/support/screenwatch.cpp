// SPDX-License-Identifier: MIT
#include "screenwatch.h"

#include "framewatch.h"
#include "monotonicclock.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>

// Windows of the program under test vanish when it ends, sometimes between
// our request and the server's answer; Xlib's own handler would end the bench.
static int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

ScreenWatch::ScreenWatch()
{
    XSetErrorHandler(ignoreXError);
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    int damageErrorBase = 0;
    int xtest[4] = {};
    if (!XDamageQueryExtension(m_display, &m_damageEventBase, &damageErrorBase)
        || !XTestQueryExtension(m_display, &xtest[0], &xtest[1], &xtest[2], &xtest[3]))
        return;
    for (int screen = 0; screen < ScreenCount(m_display); ++screen)
        XSelectInput(m_display, RootWindow(m_display, screen), SubstructureNotifyMask);
    XSync(m_display, False);
    m_valid = true;
}

ScreenWatch::~ScreenWatch()
{
    if (m_display)
        XCloseDisplay(m_display);
}

int ScreenWatch::connectionFd() const
{
    return m_display ? ConnectionNumber(m_display) : -1;
}

void ScreenWatch::reset()
{
    XSync(m_display, False);
    readEvents();
    // Damage objects go with their windows; those of a live window would keep reporting.
    m_windows.clear();
    m_frameTimes.clear();
}

void ScreenWatch::readEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        const qint64 now = monotonicNs();
        if (event.type == CreateNotify) {
            // The damage object exists before the window is mapped, so no
            // frame can be shown unseen.
            const Window window = event.xcreatewindow.window;
            XDamageCreate(m_display, window, XDamageReportRawRectangles);
            m_windows.push_back(window);
            XFlush(m_display);
        } else if (quint64 drawable = 0; endsFrame(event, m_damageEventBase, &drawable)) {
            if (std::find(m_windows.begin(), m_windows.end(), drawable) != m_windows.end())
                m_frameTimes.push_back(now);
        }
    }
}

bool ScreenWatch::watchedWindowHasFocus()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return std::find(m_windows.begin(), m_windows.end(), focus) != m_windows.end();
}

qint64 ScreenWatch::pressKey()
{
    const KeyCode space = XKeysymToKeycode(m_display, XK_space);
    XTestFakeKeyEvent(m_display, space, True, CurrentTime);
    XTestFakeKeyEvent(m_display, space, False, CurrentTime);
    const qint64 pressed = monotonicNs();
    XFlush(m_display);
    return pressed;
}
