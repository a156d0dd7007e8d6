// SPDX-License-Identifier: MIT
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScopedPointer>

class QOpenGLFunctions_2_0;

// A compatibility-profile context of its own, current on an offscreen
// surface for as long as the object lives: enough to drive geometry
// without a widget around it.
class GlScratch
{
public:
    GlScratch();
    ~GlScratch();

    bool isReady() const;
    QOpenGLFunctions_2_0 *gl() const { return m_functions; }

private:
    QOffscreenSurface m_surface;
    QScopedPointer<QOpenGLContext> m_context;
    QOpenGLFunctions_2_0 *m_functions = nullptr;
};
