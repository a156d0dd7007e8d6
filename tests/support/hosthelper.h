// SPDX-License-Identifier: MIT
#pragma once

#include "programrun.h"

#include <QColor>
#include <QRect>
#include <QScopedPointer>

// A stand-in screensaver host in a process of its own: one plain X window,
// filled with a colour the preview never paints. Ends with the object.
class HostHelper
{
public:
    static constexpr QRgb kBackground = 0xffff00ff; // the host's own colour, where the preview does not cover it

    enum Start {
        CreateNow,
        CreateLater,
        CreateInputOnly, // now, as a window that cannot hold one that shows
    };

    // Starts the helper; window() is 0 when it could not start.
    explicit HostHelper(const QRect &geometry, Start start = CreateNow);
    ~HostHelper();

    quint32 window() const { return m_window; }
    QString handle() const { return QString::number(m_window); }
    QRect geometry() const { return m_geometry; }

    // Each returns once the X server has carried the command out.
    bool create();
    bool resize(const QSize &size);
    bool destroy();

    // Ends the helper's process the hard way; the X server then destroys its window.
    bool kill();
    // Ends the helper by closing its input; false when it does not end.
    bool close();

    // How the helper stands, with its last words.
    QString describe() { return m_run->describe(); }

private:
    bool command(const QByteArray &line);

    QScopedPointer<ProgramRun> m_run;
    QRect m_geometry;
    quint32 m_window = 0;
};
