// SPDX-License-Identifier: MIT
#include "reducedframe.h"

#include <QOpenGLFramebufferObject>
#include <qopengl.h>

ReducedFrame::ReducedFrame() = default;

ReducedFrame::~ReducedFrame() = default;

void ReducedFrame::bindForDrawing(QSize size)
{
    if (!m_framebuffer || m_framebuffer->size() != size) {
        // One sample: a rectangle that covers whole pixels gains nothing from more.
        m_framebuffer.reset(new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D));
        glBindTexture(GL_TEXTURE_2D, m_framebuffer->texture());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    m_framebuffer->bind();
}

void ReducedFrame::beginSampling()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_framebuffer->texture());
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glTranslated(0.0, 1.0, 0.0);
    glScaled(1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void ReducedFrame::endSampling()
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void ReducedFrame::destroy()
{
    m_framebuffer.reset();
}
