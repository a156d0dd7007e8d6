// SPDX-License-Identifier: MIT
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>
#include <QVector4D>
#include <QVector>

// Evaluates a GLSL float expression over the functions of the embedded
// terrain fragment shader (rand, noise, heightmap, render, ...) on the GPU.
// The shader's own main is renamed and a probe main writes one value per
// pixel of a 32-bit float framebuffer, so values come back unrounded.
class ShaderProbe
{
public:
    ShaderProbe();

    // Null when the probe works; otherwise what went wrong.
    QString error() const { return m_error; }

    // Arguments arrive as uniforms, so the compiler cannot fold the call
    // into a constant on the CPU: write expressions over these.
    struct Input
    {
        QVector4D a; // probeA in the expression
        QVector4D b; // probeB in the expression
    };

    // Value k is `expression` evaluated with inputs[k]: one compiled call
    // for many arguments (at most kMaxInputs).
    QVector<float> evaluate(const QString &expression, const QVector<Input> &inputs);

    static constexpr int kMaxInputs = 100; // two uniform vec4s each; GL guarantees 256

private:


    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QString m_terrainSource;
    QString m_error;
};
