// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QOpenGLShaderProgram;

// What the fragment shader is told of one instant. iTime alone, a float,
// grows too coarse within hours (0.03 units apart after a week, while a frame
// lasts 0.0125), so the same instant also goes in as two parts computed in
// double precision: what iTime's rounding lost, and the camera's sway phase.
struct FrameClock
{
    float time = 0.0f;      // iTime
    float timeLow = 0.0f;   // iTimeLow: the exact time minus iTime
    float swayPhase = 0.0f; // iSwayPhase: 0.1 times the exact time, reduced to [0, 2 pi)
};

// The running view's clock after elapsedMs milliseconds; its iTime is
// animationTime(elapsedMs), the single-precision value the view has always fed.
FrameClock frameClockAfter(qint64 elapsedMs);

// The clock at a time in animation units, as a still frame is drawn.
FrameClock frameClockAt(double time);

// Sets the clock's uniforms, by name, on the program in use.
void setFrameClockUniforms(QOpenGLShaderProgram *program, const FrameClock &clock);
