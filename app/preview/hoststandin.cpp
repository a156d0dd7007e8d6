// SPDX-License-Identifier: MIT
#include "hoststandin.h"

#include <QGuiApplication>
#include <QWindow>

// The preview's parent until the preview is gone.
static QWindow *s_hostStandIn = nullptr;

static QWindow *ownWindow(NativeWindow id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        if (window->handle() && window->winId() == WId(id))
            return window;
    }
    return nullptr;
}

bool reparentIntoStandIn(NativeWindow child, NativeWindow host)
{
    QWindow *window = ownWindow(child);
    if (!window)
        return false;
    QWindow *standIn = QWindow::fromWinId(WId(host));
    window->setParent(standIn);
    delete s_hostStandIn;
    s_hostStandIn = standIn;
    return true;
}

void releaseStandIn()
{
    delete s_hostStandIn;
    s_hostStandIn = nullptr;
}
