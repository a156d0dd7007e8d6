// SPDX-License-Identifier: MIT
#include "cursorprobe.h"

#include "waitfor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

QString CursorImage::describe() const
{
    if (!valid)
        return QStringLiteral("no cursor image (XFixes unavailable?)");
    return QStringLiteral("%1x%2 cursor with %3 visible pixels").arg(width).arg(height).arg(visiblePixels);
}

CursorImage currentCursorImage()
{
    CursorImage result;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return result;
    int eventBase = 0;
    int errorBase = 0;
    if (XFixesQueryExtension(display, &eventBase, &errorBase)) {
        if (XFixesCursorImage *image = XFixesGetCursorImage(display)) {
            result.valid = true;
            result.width = image->width;
            result.height = image->height;
            // Xlib hands out 32-bit ARGB pixels in longs.
            for (int i = 0; i < image->width * image->height; ++i) {
                if ((image->pixels[i] >> 24) & 0xff)
                    ++result.visiblePixels;
            }
            XFree(image);
        }
    }
    XCloseDisplay(display);
    return result;
}

CursorImage waitForBlankCursor()
{
    CursorImage image;
    waitFor(
        [&] {
            image = currentCursorImage();
            return image.isBlank();
        },
        kPointerMs);
    return image;
}
