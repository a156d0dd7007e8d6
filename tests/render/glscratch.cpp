// SPDX-License-Identifier: MIT
#include "glscratch.h"

#include <QOpenGLFunctions_2_0>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QOpenGLVersionFunctionsFactory>
#endif

// Qt 6 moved the versioned function tables out of the context.
static QOpenGLFunctions_2_0 *functions20(QOpenGLContext *context)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_0>(context);
#else
    return context->versionFunctions<QOpenGLFunctions_2_0>();
#endif
}

GlScratch::GlScratch()
    : m_context(new QOpenGLContext)
{
    // No profile requested: a desktop context is then a compatibility one,
    // which the client arrays and the matrix stack need.
    m_surface.create();
    if (!m_context->create() || !m_context->makeCurrent(&m_surface))
        return;
    m_functions = functions20(m_context.data());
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
