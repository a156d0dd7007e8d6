// SPDX-License-Identifier: MIT
#include "shaderprobe.h"

#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>

namespace {

const char kVertexSource[] =
    "attribute vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

// One triangle that covers the whole viewport.
const GLfloat kCoverTriangle[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};

} // namespace

ShaderProbe::ShaderProbe()
{
    QFile file(QStringLiteral(":/fragment.glsl"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot open the embedded :/fragment.glsl");
        return;
    }
    m_terrainSource = QString::fromLatin1(file.readAll());

    m_surface.create();
    if (!m_context.create() || !m_context.makeCurrent(&m_surface))
        m_error = QStringLiteral("no OpenGL context for the probe");
}

QVector<float> ShaderProbe::evaluate(const QString &expression, const QVector<Input> &inputs)
{
    const int count = inputs.size();
    if (!m_error.isNull() || count == 0)
        return {};
    if (count > kMaxInputs) {
        m_error = QStringLiteral("more than %1 probe inputs").arg(kMaxInputs);
        return {};
    }
    m_context.makeCurrent(&m_surface);

    // No version directive in the terrain source, so a define may come first.
    const QString source = QStringLiteral("#define main terrainMain\n") + m_terrainSource
        + QStringLiteral("\n#undef main\n"
                         "uniform vec4 probeAs[%1];\n"
                         "uniform vec4 probeBs[%1];\n"
                         "void main()\n{\n"
                         "    vec4 probeA = probeAs[int(gl_FragCoord.x)];\n"
                         "    vec4 probeB = probeBs[int(gl_FragCoord.x)];\n"
                         "    gl_FragColor = vec4(float(%2));\n}\n")
              .arg(count)
              .arg(expression);

    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexSource);
    program.bindAttributeLocation("position", 0);
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, source) || !program.link()) {
        m_error = QStringLiteral("probe shader did not build: ") + program.log();
        return {};
    }

    QOpenGLFramebufferObject target(count, 1, QOpenGLFramebufferObject::NoAttachment,
                                    GL_TEXTURE_2D, GL_RGBA32F);
    target.bind();
    program.bind();
    QVector<QVector4D> as;
    QVector<QVector4D> bs;
    for (const Input &input : inputs) {
        as.append(input.a);
        bs.append(input.b);
    }
    program.setUniformValueArray("probeAs", as.constData(), count);
    program.setUniformValueArray("probeBs", bs.constData(), count);
    QOpenGLExtraFunctions *gl = m_context.extraFunctions();
    gl->glViewport(0, 0, count, 1);
    program.enableAttributeArray(0);
    program.setAttributeArray(0, kCoverTriangle, 2);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);

    QVector<float> rgba(4 * count);
    gl->glReadPixels(0, 0, count, 1, GL_RGBA, GL_FLOAT, rgba.data());
    program.disableAttributeArray(0);
    program.release();
    target.release();

    QVector<float> values(count);
    for (int k = 0; k < count; ++k)
        values[k] = rgba.at(4 * k);
    return values;
}
