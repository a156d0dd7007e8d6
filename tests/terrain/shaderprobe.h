// SPDX-License-Identifier: MIT
#pragma once

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>
#include <QStringList>
#include <QVector>

// Evaluates GLSL float expressions with the functions of the embedded
// terrain fragment shader (rand, noise, heightmap, render, ...) on the GPU.
// The shader's own main is renamed and a probe main writes expression k to
// pixel k of a 32-bit float framebuffer, so values come back unrounded.
class ShaderProbe
{
public:
    ShaderProbe();

    // Null when the probe works; otherwise what went wrong.
    QString error() const { return m_error; }

    // One value per expression; empty (and error() set) on failure.
    QVector<float> evaluate(const QStringList &expressions);

private:
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QString m_terrainSource;
    QString m_error;
};
