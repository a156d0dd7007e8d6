// SPDX-License-Identifier: MIT
#include "saversurface.h"

#include "saverlayer.h"
#include "toolkitplatform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

constexpr int kClearCursorSize = 16; // px square, the classic cursor size: within every hardware cursor plane

// Qt's Wayland plugin sends the compositor a blank cursor only when the
// shape changes, and a window's own shape is applied when the pointer
// enters it: a blank cursor set before then is never sent, and the pointer
// stays drawn. A picture of a cursor is sent every time; this one is clear.
static QCursor invisibleCursor()
{
    QPixmap clear(kClearCursorSize, kClearCursorSize);
    clear.fill(Qt::transparent);
    return QCursor(clear);
}

void placeSaverWindow(QWidget *window, QScreen *screen, SaverLayer layer)
{
    window->setGeometry(screen->geometry());
    if (!toolkitOnWayland())
        return;
    // Wayland has no global coordinates: a window goes full screen on the
    // output of the screen it was made for, so that is set before it shows.
    window->winId();
    QWindow *handle = window->windowHandle();
    handle->setScreen(screen);
    if (window->cursor().shape() == Qt::BlankCursor)
        window->setCursor(invisibleCursor());
    applySaverLayer(handle, screen, layer);
}
