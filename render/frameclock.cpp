// SPDX-License-Identifier: MIT
#include "frameclock.h"

#include "animationclock.h"

#include <QOpenGLShaderProgram>

#include <cmath>

namespace {

constexpr double kSwayRate = 0.1; // radians of the camera's sideways sway per time unit
constexpr double kTwoPi = 6.283185307179586;

FrameClock split(float time, double exactTime)
{
    double phase = std::fmod(kSwayRate * exactTime, kTwoPi);
    if (phase < 0.0)
        phase += kTwoPi;
    FrameClock clock;
    clock.time = time;
    clock.timeLow = float(exactTime - double(time));
    clock.swayPhase = float(phase);
    return clock;
}

} // namespace

FrameClock frameClockAfter(qint64 elapsedMs)
{
    return split(animationTime(elapsedMs), preciseAnimationTime(elapsedMs));
}

FrameClock frameClockAt(double time)
{
    return split(float(time), time);
}

void setFrameClockUniforms(QOpenGLShaderProgram *program, const FrameClock &clock)
{
    program->setUniformValue("iTime", GLfloat(clock.time));
    program->setUniformValue("iTimeLow", GLfloat(clock.timeLow));
    program->setUniformValue("iSwayPhase", GLfloat(clock.swayPhase));
}
