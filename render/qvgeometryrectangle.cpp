// SPDX-License-Identifier: MIT
#include "qvgeometryrectangle.h"

#include <qopengl.h>

#include <vector>

QvGeometryRectangle::QvGeometryRectangle(QObject *parent)
    : QvGeometry(parent)
{
    m_texCoordBuffer.reset(new QOpenGLBuffer(QOpenGLBuffer::VertexBuffer));
    m_texCoordBuffer->setUsagePattern(QOpenGLBuffer::StaticDraw);
}

QvGeometryRectangle::~QvGeometryRectangle()
{
    m_texCoordBuffer->destroy();
    m_texCoordBuffer.reset();
}

void QvGeometryRectangle::init()
{
    createHere(*m_texCoordBuffer);
    QvGeometry::init();
}

void QvGeometryRectangle::build()
{
    // Vertices 0..3: bottom-left, top-left, bottom-right, top-right.
    const std::vector<double> positions{-0.5, -0.5, -0.5, 0.5, 0.5, -0.5, 0.5, 0.5};
    upload(*m_vertexBuffer, positions.data(), int(positions.size() * sizeof(double)));

    const std::vector<double> texCoords{0, 1, 0, 0, 1, 1, 1, 0};
    upload(*m_texCoordBuffer, texCoords.data(), int(texCoords.size() * sizeof(double)));

    m_indexCount = 4;
    const std::vector<GLuint> indices{0, 1, 2, 3};
    upload(*m_indexBuffer, indices.data(), int(indices.size() * sizeof(GLuint)));
}

void QvGeometryRectangle::draw()
{
    if (!isReadyHere() || !m_texCoordBuffer->isCreated())
        return;

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    m_texCoordBuffer->bind();
    glTexCoordPointer(2, GL_DOUBLE, 0, nullptr);
    m_texCoordBuffer->release();
    QvGeometry::draw();
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}
