// SPDX-License-Identifier: MIT
#pragma once

#include "frameclock.h"
#include "latticehashes.h"
#include "vec.h"

#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSharedPointer>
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
    // for many arguments, drawn kMaxInputs at a time.
    QVector<float> evaluate(const QString &expression, const QVector<Input> &inputs);

    // rand at every point, all in one draw: the many lattice points a
    // reference frame visits, hashed by the driver's own sine.
    QVector<float> hashes(const QVector<Vec2> &points);

    // The clock the shader's own uniforms tell for the evaluations that
    // follow, set as the view sets it; until then every part reads 0.
    void setClock(const FrameClock &clock) { m_clock = clock; }

    static constexpr int kMaxInputs = 100; // per draw: two uniform vec4s each; GL guarantees 256

private:
    // The terrain source with its main renamed, followed by `probeMain`;
    // built once per key, so that tests calling it in loops compile it once.
    QOpenGLShaderProgram *program(const QString &key, const QString &probeMain);
    // Draws the program over a float framebuffer of `size` and reads it back.
    QVector<float> drawAndRead(QOpenGLShaderProgram *program, QSize size);
    QVector<float> evaluateDraw(const QString &expression, const QVector<Input> &inputs);

    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QString m_terrainSource;
    QString m_error;
    FrameClock m_clock;
    QHash<QString, QSharedPointer<QOpenGLShaderProgram>> m_programs;
};

// An input of two points or directions, probeA.w and probeB.w set to `w` and 0.
inline ShaderProbe::Input probeInput(Vec3 a, Vec3 b = {0.0f, 0.0f, 0.0f}, float w = 0.0f)
{
    return {QVector4D(a.x, a.y, a.z, w), QVector4D(b.x, b.y, b.z, 0.0f)};
}

// Runs `compute`, a reference calculation that hashes from `table`, until a
// run asks for no lattice point the table lacks; between runs the missing
// points are hashed on the GPU. Other hashes can lead a march to other
// points, so this takes a few runs. Returns the last run's result, and in
// *complete whether that run had every hash from the GPU.
template<typename Compute>
auto withGpuHashes(ShaderProbe &probe, LatticeHashes &table, Compute compute, bool *complete)
{
    constexpr int kMaxRuns = 40; // runs, each fixing the hashes up to where the last one strayed
    for (int run = 1;; ++run) {
        auto result = compute();
        const QVector<Vec2> missing = table.takeMissing();
        *complete = missing.isEmpty();
        if (*complete || run == kMaxRuns)
            return result;
        const QVector<float> values = probe.hashes(missing);
        if (values.size() != missing.size())
            return result;
        for (int k = 0; k < missing.size(); ++k)
            table.insert(missing.at(k), values.at(k));
    }
}
