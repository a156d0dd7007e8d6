// SPDX-License-Identifier: MIT
#include "rectanglebuffers.h"

#include <QList>
#include <QOpenGLFunctions_2_0>
#include <QStringList>

#include <cstring>

// Finds out from GL state which buffers a draw used and what they hold. findBuffers takes two
// names from the array pointers the draw left behind and the third by elimination, so it has to
// run after the draw and in the same context. bufferMismatch then reads one buffer back, compares
// it and describes both sides if they differ. Both report trouble as text, and an empty string
// means there was none.
constexpr GLuint kNamesScanned = 64; // buffer names looked at; a fresh context hands out 1, 2, 3

RectangleBuffers findBuffers(QOpenGLFunctions_2_0 *gl)
{
    RectangleBuffers found;
    GLint positions = 0;
    GLint texCoords = 0;
    // glVertexPointer records this binding, and it outlasts unbinding GL_ARRAY_BUFFER and
    // disabling the array, so it can still be read once the draw has tidied up.
    gl->glGetIntegerv(GL_VERTEX_ARRAY_BUFFER_BINDING, &positions);
    gl->glGetIntegerv(GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, &texCoords);
    found.positions = GLuint(positions);
    found.texCoords = GLuint(texCoords);

    QList<GLuint> others;
    for (GLuint name = 1; name <= kNamesScanned; ++name) {
        // glIsBuffer is true only for names that have been bound at least once; names merely
        // generated are passed over.
        if (gl->glIsBuffer(name) && name != found.positions && name != found.texCoords)
            others << name;
    }
    if (!found.positions || !found.texCoords || found.positions == found.texCoords)
        found.problem = QStringLiteral("array buffers after draw: positions %1, texture coordinates %2")
                            .arg(positions)
                            .arg(texCoords);
    else if (others.size() != 1)
        found.problem = QStringLiteral("expected one more buffer name for the indices, found %1").arg(others.size());
    else
        found.indices = others.first();
    return found;
}

static QByteArray bufferContents(QOpenGLFunctions_2_0 *gl, GLuint name, GLint *usage)
{
    gl->glBindBuffer(GL_ARRAY_BUFFER, name);
    GLint size = 0;
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, usage);
    QByteArray data(size, '\0');
    gl->glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, data.data());
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return data;
}

static QString describe(const QByteArray &data, BufferRole role)
{
    QStringList values;
    if (role == BufferRole::Indices) {
        // An incomplete last value is left out: 10 bytes print two numbers, and the byte count in
        // front still shows the odd length.
        for (int at = 0; at + 4 <= data.size(); at += 4) {
            quint32 value;
            std::memcpy(&value, data.constData() + at, sizeof value);
            values << QString::number(value);
        }
    } else {
        for (int at = 0; at + 8 <= data.size(); at += 8) {
            double value;
            std::memcpy(&value, data.constData() + at, sizeof value);
            values << QString::number(value);
        }
    }
    return QStringLiteral("%1 bytes: %2").arg(data.size()).arg(values.join(QLatin1String(", ")));
}

QString bufferMismatch(QOpenGLFunctions_2_0 *gl, const RectangleBuffers &buffers, BufferRole role,
                       const QByteArray &expected)
{
    GLint usage = 0;
    const QByteArray actual = bufferContents(gl, buffers.name(role), &usage);
    // Contents come before usage, so a buffer wrong in both is reported by its bytes.
    if (actual != expected)
        return QStringLiteral("holds %1, expected %2").arg(describe(actual, role), describe(expected, role));
    if (usage != GL_STATIC_DRAW)
        return QStringLiteral("usage 0x%1, expected GL_STATIC_DRAW").arg(usage, 0, 16);
    return QString();
}
