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

QVector<float> ShaderProbe::evaluate(const QStringList &expressions)
{
    if (!m_error.isNull())
        return {};
    m_context.makeCurrent(&m_surface);

    QString probeMain = QStringLiteral("\n#undef main\nvoid main()\n{\n"
                                       "    int k = int(gl_FragCoord.x);\n"
                                       "    float v = 0.0;\n");
    for (int k = 0; k < expressions.size(); ++k)
        probeMain += QStringLiteral("    if (k == %1) v = float(%2);\n").arg(k).arg(expressions.at(k));
    probeMain += QStringLiteral("    gl_FragColor = vec4(v);\n}\n");
    // No version directive in the terrain source, so a define may come first.
    const QString source = QStringLiteral("#define main terrainMain\n") + m_terrainSource + probeMain;

    QOpenGLShaderProgram program;
    program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexSource);
    program.bindAttributeLocation("position", 0);
    if (!program.addShaderFromSourceCode(QOpenGLShader::Fragment, source) || !program.link()) {
        m_error = QStringLiteral("probe shader did not build: ") + program.log();
        return {};
    }

    QOpenGLFramebufferObject target(expressions.size(), 1, QOpenGLFramebufferObject::NoAttachment,
                                    GL_TEXTURE_2D, GL_RGBA32F);
    target.bind();
    program.bind();
    QOpenGLExtraFunctions *gl = m_context.extraFunctions();
    gl->glViewport(0, 0, expressions.size(), 1);
    program.enableAttributeArray(0);
    program.setAttributeArray(0, kCoverTriangle, 2);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);

    QVector<float> rgba(4 * expressions.size());
    gl->glReadPixels(0, 0, expressions.size(), 1, GL_RGBA, GL_FLOAT, rgba.data());
    program.disableAttributeArray(0);
    program.release();
    target.release();

    QVector<float> values(expressions.size());
    for (int k = 0; k < expressions.size(); ++k)
        values[k] = rgba.at(4 * k);
    return values;
}
