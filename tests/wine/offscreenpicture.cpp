// SPDX-License-Identifier: MIT
#include "offscreenpicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

namespace {

struct Connection
{
    Connection()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display *display;
};

// Errors (a window that went away meanwhile) are answers, not failures.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

void collect(Display *display, Window window, QSize size, QList<quint64> *found)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return;
    if (attributes.width == size.width() && attributes.height == size.height())
        found->append(window);
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect(display, children[i], size, found);
    if (children)
        XFree(children);
}

QImage pictureOf(Display *display, Drawable drawable, QRect area)
{
    QImage picture;
    XImage *image = XGetImage(display, drawable, area.x(), area.y(), unsigned(area.width()), unsigned(area.height()),
                              AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture = QImage(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x)
            picture.setPixel(x, y, QRgb(0xff000000u | (XGetPixel(image, x, y) & 0xffffffu)));
    }
    XDestroyImage(image);
    return picture;
}

} // namespace

QList<quint64> windowsOfSize(QSize size)
{
    QList<quint64> found;
    Connection x;
    if (!x.display)
        return found;
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    collect(x.display, DefaultRootWindow(x.display), size, &found);
    XSync(x.display, False);
    XSetErrorHandler(previous);
    return found;
}

QImage grabRedirectedWindow(quint64 window)
{
    Connection x;
    if (!x.display)
        return {};
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    QImage picture;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x.display, Window(window), &attributes) && attributes.map_state == IsViewable) {
        const Pixmap pixmap = XCompositeNameWindowPixmap(x.display, Window(window));
        XSync(x.display, False);
        picture = pictureOf(x.display, pixmap, QRect(0, 0, attributes.width, attributes.height));
        XFreePixmap(x.display, pixmap);
    }
    XSync(x.display, False);
    XSetErrorHandler(previous);
    return picture;
}

QImage grabScreenArea(QRect area)
{
    Connection x;
    if (!x.display)
        return {};
    XErrorHandler previous = XSetErrorHandler(ignoreErrors);
    const QImage picture = pictureOf(x.display, DefaultRootWindow(x.display), area);
    XSync(x.display, False);
    XSetErrorHandler(previous);
    return picture;
}
