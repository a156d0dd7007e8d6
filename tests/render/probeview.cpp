// SPDX-License-Identifier: MIT
#include "probeview.h"

#include "frameclock.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

// Lets a test paint the view at a chosen time and take the frame from inside the paint. grabFrame
// sets a flag and calls grabFramebuffer, which runs paintGL; paintGL draws and, while the flag is
// set, has capture copy the framebuffer into m_captured for grabFrame to return.
ProbeView::ProbeView(QWidget *parent)
    : QtCorvale(parent)
{
}

void ProbeView::setFixedTime(float time)
{
    m_timeFixed = true;
    m_fixedTime = time;
}

void ProbeView::initializeGL()
{
    QtCorvale::initializeGL();
    ++m_initialisations;
}

QImage ProbeView::grabFrame()
{
    // Cleared first, so a grab that leads to no paint returns a null image and not the previous
    // frame.
    m_captured = QImage();
    m_captureNext = true;
    grabFramebuffer();
    m_captureNext = false;
    return m_captured;
}

void ProbeView::paintGL()
{
    if (m_timeFixed)
        paintFrame(frameClockAt(m_fixedTime));
    else
        QtCorvale::paintGL();
    if (m_captureNext)
        capture();
}

void ProbeView::capture()
{
    // The view's framebuffer may be multisampled: resolve it into a plain
    // one first, then read that.
    const GLuint painted = defaultFramebufferObject();
    // In device pixels, as the framebuffer is: 200 wide at a ratio of 1.5 gives 300.
    const QSize size = this->size() * devicePixelRatioF();
    QOpenGLFramebufferObject resolved(size);
    QOpenGLExtraFunctions *gl = context()->extraFunctions();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, painted);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.handle());
    gl->glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, resolved.handle());
    m_captured = resolved.toImage();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, painted);
}
