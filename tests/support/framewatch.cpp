// SPDX-License-Identifier: MIT
#include "framewatch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

// The window may vanish while it is watched (the program ends); Xlib's own
// handler would end the test for that.
static int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

bool endsFrame(const XEvent &event, int damageEventBase, quint64 *drawable)
{
    if (event.type != damageEventBase + XDamageNotify)
        return false;
    const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
    if (drawable)
        *drawable = damage.drawable;
    // One drawing request may report several rectangles; the last says
    // there are no more.
    return !damage.more;
}

FrameWatch::FrameWatch(quint64 window)
{
    XSetErrorHandler(ignoreXError);
    m_display = XOpenDisplay(nullptr);
    int errorBase = 0;
    if (!m_display || !XDamageQueryExtension(m_display, &m_eventBase, &errorBase))
        return;
    m_damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    restart();
}

FrameWatch::~FrameWatch()
{
    if (!m_display)
        return;
    if (m_damage)
        XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

void FrameWatch::restart()
{
    if (!m_display)
        return;
    // Once the server has answered, every frame shown before now has been reported.
    XSync(m_display, False);
    readEvents();
    m_frames = 0;
}

int FrameWatch::shown()
{
    if (m_display)
        readEvents();
    return m_frames;
}

void FrameWatch::readEvents()
{
    while (XPending(m_display)) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (endsFrame(event, m_eventBase))
            ++m_frames;
    }
}
