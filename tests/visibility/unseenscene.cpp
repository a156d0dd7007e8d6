// SPDX-License-Identifier: MIT
#include "unseenscene.h"

#include "xtools.h"

#include <X11/Xlib.h>

UnseenScene::UnseenScene()
{
    m_display = XOpenDisplay(nullptr);
}

UnseenScene::~UnseenScene()
{
    if (!m_display)
        return;
    if (m_cover)
        XDestroyWindow(m_display, m_cover);
    if (m_frame)
        XDestroyWindow(m_display, m_frame);
    XCloseDisplay(m_display);
}

bool UnseenScene::sync()
{
    XSync(m_display, False);
    return true;
}

// Override-redirect, so that a window manager, were there one, leaves it be.
static Window plainWindow(Display *display, const QRect &geometry)
{
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    return XCreateWindow(display, DefaultRootWindow(display), geometry.x(), geometry.y(), unsigned(geometry.width()),
                         unsigned(geometry.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &attributes);
}

bool UnseenScene::cover()
{
    if (!m_cover) {
        const int screen = DefaultScreen(m_display);
        m_cover =
            plainWindow(m_display, QRect(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)));
    }
    XMapRaised(m_display, m_cover);
    return sync();
}

bool UnseenScene::uncover()
{
    XUnmapWindow(m_display, m_cover);
    return sync();
}

bool UnseenScene::unmap(quint64 window)
{
    XUnmapWindow(m_display, Window(window));
    return sync();
}

bool UnseenScene::map(quint64 window)
{
    XMapWindow(m_display, Window(window));
    return sync();
}

quint64 UnseenScene::frame(quint64 window, const QRect &geometry)
{
    m_frame = plainWindow(m_display, geometry);
    XReparentWindow(m_display, Window(window), m_frame, 0, 0);
    XMapWindow(m_display, m_frame);
    sync();
    return m_frame;
}

bool UnseenScene::serverSaver(bool on, QString *failure)
{
    const QStringList arguments{QStringLiteral("s"), on ? QStringLiteral("activate") : QStringLiteral("reset")};
    if (runTool(QStringLiteral("xset"), arguments).exitCode == 0)
        return true;
    *failure = QStringLiteral("xset %1 failed").arg(arguments.join(QLatin1Char(' ')));
    return false;
}
