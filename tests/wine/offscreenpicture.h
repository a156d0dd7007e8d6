// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

// Wine draws OpenGL in a child window into an X window of its own, kept off
// screen and redirected with Composite, then copies the picture into the
// window surface of the child's own process. A child of another process's
// window (the preview inside the settings page) has no such surface under
// Wine, so its picture never reaches the screen; it is still there to read
// from the redirected window's pixmap.

// Every X window of exactly this size, anywhere in the tree.
QList<quint64> windowsOfSize(QSize size);

// The picture in a redirected window's pixmap; null if it cannot be read.
QImage grabRedirectedWindow(quint64 window);

// What the X server shows in this area of the root window (the display
// named by DISPLAY); null if it cannot be read.
QImage grabScreenArea(QRect area);
