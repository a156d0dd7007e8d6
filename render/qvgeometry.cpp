// SPDX-License-Identifier: MIT
#include "qvgeometry.h"

#include <QOpenGLContext>
#include <qopengl.h>

QvGeometry::QvGeometry(QObject *parent)
    : QObject(parent)
    , m_indexCount(0)
{
    m_indexBuffer.reset(new QOpenGLBuffer(QOpenGLBuffer::IndexBuffer));
    m_indexBuffer->setUsagePattern(QOpenGLBuffer::StaticDraw);
    m_vertexBuffer.reset(new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer));
    m_vertexBuffer->setUsagePattern(QOpenGLBuffer::StaticDraw);
}

QvGeometry::~QvGeometry()
{
    m_indexBuffer->destroy();
    m_vertexBuffer->destroy();
    m_vertexBuffer.reset();
    m_indexBuffer.reset();
}

void QvGeometry::init()
{
    createHere(*m_indexBuffer);
    createHere(*m_vertexBuffer);
    m_contextGroup = QOpenGLContextGroup::currentContextGroup();
    build();
}

void QvGeometry::createHere(QOpenGLBuffer &buffer) const
{
    // A view moved to another window gets a new context that shares nothing
    // with the old one, while the old group lives on with the old window: its
    // names still look valid to QOpenGLBuffer, but bind fails here and the
    // arrays would read client memory at address zero.
    if (m_contextGroup != QOpenGLContextGroup::currentContextGroup())
        buffer.destroy();
    buffer.create();
}

bool QvGeometry::isReadyHere() const
{
    return m_contextGroup && m_contextGroup == QOpenGLContextGroup::currentContextGroup() && m_vertexBuffer->isCreated()
        && m_indexBuffer->isCreated();
}

void QvGeometry::upload(QOpenGLBuffer &buffer, const void *data, int bytes)
{
    buffer.bind();
    buffer.allocate(data, bytes);
    buffer.release();
}

void QvGeometry::draw()
{
    // Without buffer names of this context the pointers below would be read
    // as client memory at address zero.
    if (!isReadyHere())
        return;

    glEnableClientState(GL_VERTEX_ARRAY);
    m_vertexBuffer->bind();
    glVertexPointer(2, GL_DOUBLE, 0, nullptr);
    m_vertexBuffer->release();

    m_indexBuffer->bind();
    glDrawElements(GL_TRIANGLE_STRIP, m_indexCount, GL_UNSIGNED_INT, nullptr);
    m_indexBuffer->release();
    glDisableClientState(GL_VERTEX_ARRAY);
}
