// SPDX-License-Identifier: MIT
#include "hidingscene.h"

#include <QProcess>
#include <QStringList>

#include <X11/Xlib.h>

// Override-redirect, so that a window manager, were there one, leaves it be.
static Window plainWindow(Display *display, const QRect &geometry)
{
    XSetWindowAttributes attributes;
    attributes.override_redirect = True;
    // The server paints this background itself, so the windows need no drawing code or event loop.
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    // Created unmapped: nothing shows until a caller maps it.
    return XCreateWindow(display, DefaultRootWindow(display), geometry.x(), geometry.y(), unsigned(geometry.width()),
                         unsigned(geometry.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixel, &attributes);
}

// Without a display m_display stays null; check isValid before calling the window steps.
HidingScene::HidingScene()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    m_cover = plainWindow(m_display, QRect(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen)));
    XSync(m_display, False);
}

HidingScene::~HidingScene()
{
    if (!m_display)
        return;
    destroyHost();
    XDestroyWindow(m_display, m_cover);
    XCloseDisplay(m_display);
}

void HidingScene::cover()
{
    // Raising matters because the saver's window is newer than the cover and would otherwise lie
    // above it.
    XMapRaised(m_display, m_cover);
    // XSync waits until the server has handled the request, so measuring can start from a finished
    // change.
    XSync(m_display, False);
}

void HidingScene::uncover()
{
    XUnmapWindow(m_display, m_cover);
    XSync(m_display, False);
}

quint64 HidingScene::createHost(const QRect &geometry)
{
    // At most one host exists; an older one goes first so that its id is not lost.
    destroyHost();
    m_host = plainWindow(m_display, geometry);
    XMapWindow(m_display, m_host);
    XSync(m_display, False);
    return m_host;
}

void HidingScene::unmapHost()
{
    XUnmapWindow(m_display, m_host);
    XSync(m_display, False);
}

void HidingScene::mapHost()
{
    XMapWindow(m_display, m_host);
    XSync(m_display, False);
}

void HidingScene::destroyHost()
{
    // Makes repeated calls harmless, as the destructor and createHost rely on.
    if (!m_host)
        return;
    XDestroyWindow(m_display, m_host);
    XSync(m_display, False);
    m_host = 0;
}

bool HidingScene::serverSaver(bool on, QString *failure)
{
    const QStringList arguments{QStringLiteral("s"), on ? QStringLiteral("activate") : QStringLiteral("reset")};
    // execute waits for xset to end and returns a negative number if it cannot start or crashes,
    // so those count as failures too.
    if (QProcess::execute(QStringLiteral("xset"), arguments) == 0)
        return true;
    *failure = QStringLiteral("xset %1 failed").arg(arguments.join(QLatin1Char(' ')));
    return false;
}
