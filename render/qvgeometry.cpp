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
    m_indexBuffer->create();
    m_vertexBuffer->create();
    build();
}

void QvGeometry::upload(QOpenGLBuffer &buffer, const void *data, int bytes)
{
    buffer.bind();
    buffer.allocate(data, bytes);
    buffer.release();
}

void QvGeometry::draw()
{
    // Without buffer names the pointers below would be read as client
    // memory at address zero.
    if (!m_vertexBuffer->isCreated() || !m_indexBuffer->isCreated())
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
