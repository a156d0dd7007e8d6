// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

// Real input to the real program's windows, through xdotool. There is no
// window manager on the test display: a window has the focus only when it
// is given it.

// Where the X window with this decimal id sits on the screen; null if unknown.
QRect windowGeometry(const QString &window);

// Moves the pointer to a screen position and clicks the left button there.
bool clickAt(const QPoint &position);

// Gives the window the keyboard focus and types one key (an X key name).
bool pressKey(const QString &window, const QString &key);

// Waits until the process shows no visible window with this id.
bool waitForWindowGone(qint64 pid, const QString &window, int timeoutMs);
