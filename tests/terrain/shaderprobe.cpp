// SPDX-License-Identifier: MIT
#include "shaderprobe.h"

#include <QFile>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QVector2D>

#include <algorithm>

namespace {

const char kVertexSource[] = "attribute vec2 position;\n"
                             "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";

constexpr int kHashRowTexels = 2048; // texture width for the hashes; llvmpipe allows 16384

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

QOpenGLShaderProgram *ShaderProbe::program(const QString &key, const QString &probeMain)
{
    auto found = m_programs.find(key);
    if (found != m_programs.end())
        return found->data();

    // No version directive in the terrain source, so a define may come first.
    const QString source =
        QStringLiteral("#define main terrainMain\n") + m_terrainSource + QStringLiteral("\n#undef main\n") + probeMain;
    QSharedPointer<QOpenGLShaderProgram> program(new QOpenGLShaderProgram);
    program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexSource);
    program->bindAttributeLocation("position", 0);
    if (!program->addShaderFromSourceCode(QOpenGLShader::Fragment, source) || !program->link()) {
        m_error = QStringLiteral("probe shader did not build: ") + program->log();
        return nullptr;
    }
    m_programs.insert(key, program);
    return program.data();
}

QVector<float> ShaderProbe::drawAndRead(QOpenGLShaderProgram *program, QSize size)
{
    QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA32F);
    target.bind();
    QOpenGLExtraFunctions *gl = m_context.extraFunctions();
    gl->glViewport(0, 0, size.width(), size.height());
    program->enableAttributeArray(0);
    program->setAttributeArray(0, kCoverTriangle, 2);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    QVector<float> rgba(4 * size.width() * size.height());
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_FLOAT, rgba.data());
    program->disableAttributeArray(0);
    target.release();
    return rgba;
}

QVector<float> ShaderProbe::evaluate(const QString &expression, const QVector<Input> &inputs)
{
    QVector<float> values;
    for (int first = 0; first < inputs.size(); first += kMaxInputs) {
        const QVector<float> part = evaluateDraw(expression, inputs.mid(first, kMaxInputs));
        if (part.isEmpty())
            return {};
        values += part;
    }
    return values;
}

QVector<float> ShaderProbe::evaluateDraw(const QString &expression, const QVector<Input> &inputs)
{
    const int count = inputs.size();
    if (!m_error.isNull() || count == 0)
        return {};
    m_context.makeCurrent(&m_surface);
    const QString probeMain = QStringLiteral("uniform vec4 probeAs[%1];\n"
                                             "uniform vec4 probeBs[%1];\n"
                                             "void main()\n{\n"
                                             "    vec4 probeA = probeAs[int(gl_FragCoord.x)];\n"
                                             "    vec4 probeB = probeBs[int(gl_FragCoord.x)];\n"
                                             "    gl_FragColor = vec4(float(%2));\n}\n")
                                  .arg(count)
                                  .arg(expression);
    QOpenGLShaderProgram *program = this->program(QString::number(count) + QLatin1Char(':') + expression, probeMain);
    if (!program)
        return {};

    program->bind();
    setFrameClockUniforms(program, m_clock);
    QVector<QVector4D> as;
    QVector<QVector4D> bs;
    for (const Input &input : inputs) {
        as.append(input.a);
        bs.append(input.b);
    }
    program->setUniformValueArray("probeAs", as.constData(), count);
    program->setUniformValueArray("probeBs", bs.constData(), count);
    const QVector<float> rgba = drawAndRead(program, QSize(count, 1));
    program->release();

    QVector<float> values(count);
    for (int k = 0; k < count; ++k)
        values[k] = rgba.at(4 * k);
    return values;
}

QVector<float> ShaderProbe::hashes(const QVector<Vec2> &points)
{
    if (!m_error.isNull() || points.isEmpty())
        return {};
    m_context.makeCurrent(&m_surface);
    QOpenGLShaderProgram *program =
        this->program(QStringLiteral("hashes"),
                      QStringLiteral("uniform sampler2D probePoints;\n"
                                     "uniform vec2 probeSize;\n"
                                     "void main()\n{\n"
                                     "    vec4 pair = texture2D(probePoints, gl_FragCoord.xy / probeSize);\n"
                                     "    gl_FragColor = vec4(rand(pair.xy), rand(pair.zw), 0.0, 1.0);\n}\n"));
    if (!program)
        return {};

    // Two points to a texel of a float texture, which holds them exactly.
    const int texels = (points.size() + 1) / 2;
    const int width = std::min(texels, kHashRowTexels);
    const int height = (texels + width - 1) / width;
    QVector<float> pairs(4 * width * height, 0.0f);
    for (int k = 0; k < points.size(); ++k) {
        pairs[2 * k] = points.at(k).x;
        pairs[2 * k + 1] = points.at(k).y;
    }
    QOpenGLExtraFunctions *gl = m_context.extraFunctions();
    // Unit 1: making the framebuffer object binds its own texture on unit 0.
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glActiveTexture(GL_TEXTURE1);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, pairs.constData());
    gl->glActiveTexture(GL_TEXTURE0);

    program->bind();
    program->setUniformValue("probePoints", 1);
    program->setUniformValue("probeSize", QVector2D(width, height));
    const QVector<float> rgba = drawAndRead(program, QSize(width, height));
    program->release();
    gl->glDeleteTextures(1, &texture);

    QVector<float> values(points.size());
    for (int k = 0; k < points.size(); ++k)
        values[k] = rgba.at(4 * (k / 2) + k % 2);
    return values;
}
