// SPDX-License-Identifier: MIT
#pragma once

#include <QScopedPointer>
#include <QSize>

class QOpenGLFramebufferObject;

// An offscreen framebuffer for a frame drawn smaller than its view, and the
// texture state that scales it up over the view with linear filtering.
class ReducedFrame
{
public:
    ReducedFrame();
    ~ReducedFrame();

    // With the view's context current: a framebuffer of that size, bound
    // for drawing. One of another size is replaced.
    void bindForDrawing(QSize size);

    // Texturing from the frame, flipped so that texture coordinates with
    // their origin at the top (the rectangle's) sample it upright; end
    // restores the default texture state.
    void beginSampling();
    void endSampling();

    // With the context current, before it goes.
    void destroy();

private:
    QScopedPointer<QOpenGLFramebufferObject> m_framebuffer;
};
