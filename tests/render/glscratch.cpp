// SPDX-License-Identifier: MIT
#include "glscratch.h"

#include <QOpenGLFunctions_2_0>

GlScratch::GlScratch()
    : m_context(new QOpenGLContext)
{
    // No profile requested: a desktop context is then a compatibility one,
    // which the client arrays and the matrix stack need.
    m_surface.create();
    if (!m_context->create() || !m_context->makeCurrent(&m_surface))
        return;
    m_functions = m_context->versionFunctions<QOpenGLFunctions_2_0>();
    if (m_functions && !m_functions->initializeOpenGLFunctions())
        m_functions = nullptr;
}

GlScratch::~GlScratch()
{
    if (QOpenGLContext::currentContext() == m_context.data())
        m_context->doneCurrent();
}

bool GlScratch::isReady() const
{
    return m_functions != nullptr;
}
