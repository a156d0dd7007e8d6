// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A desktop's own compositor, headless, as a test drives it: its outputs,
// the environment its clients need, a key and the pointer through its
// input, and one output's picture. Each desktop reaches these its own way;
// what only one of them can do stays on its own class.
class DesktopSession
{
public:
    DesktopSession() = default;
    virtual ~DesktopSession() = default;

    // One compositor, ended once.
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    bool isReady() const { return failure().isEmpty(); }
    // Why the session did not start; empty once it has.
    virtual QString failure() const = 0;

    virtual QStringList outputNames() const = 0;
    // For a program started in the session: WAYLAND_DISPLAY names the
    // socket, the session bus is the compositor's, DISPLAY and any toolkit
    // platform choice are gone.
    virtual QProcessEnvironment clientEnvironment() const = 0;

    // One output's picture, with the pointer drawn where asked.
    virtual QImage screenshot(const QString &output, bool withPointer, QString *failure) = 0;
    // A key pressed and released: the space bar.
    virtual bool pressKey(QString *failure) = 0;
    // The pointer to a place on an output, in that output's pixels.
    virtual bool movePointerTo(const QString &output, QPoint position, QString *failure) = 0;
};
