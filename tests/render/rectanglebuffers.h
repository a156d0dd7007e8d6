// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <qopengl.h>

class QOpenGLFunctions_2_0;

enum class BufferRole { Positions, TexCoords, Indices };

// The rectangle's buffers, found from outside: the two array bindings that
// its draw leaves behind, and the one other buffer name of the context.
struct RectangleBuffers
{
    GLuint positions = 0;
    GLuint texCoords = 0;
    GLuint indices = 0;
    QString problem;

    GLuint name(BufferRole role) const
    {
        switch (role) {
        case BufferRole::Positions:
            return positions;
        case BufferRole::TexCoords:
            return texCoords;
        case BufferRole::Indices:
            return indices;
        }
        return 0;
    }
};

// Call after a draw of the rectangle in a context that holds no other buffers.
RectangleBuffers findBuffers(QOpenGLFunctions_2_0 *gl);

// Empty when the buffer holds exactly the expected bytes for static drawing;
// otherwise what it holds, decoded as the role's values.
QString bufferMismatch(QOpenGLFunctions_2_0 *gl, const RectangleBuffers &buffers, BufferRole role,
                       const QByteArray &expected);
