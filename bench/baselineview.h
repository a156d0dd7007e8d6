// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

// The least a full-screen shader view can do with the toolkit: the default
// surface, one rectangle in immediate mode, three uniforms, a coarse timer.
// It is what the benchmark holds the saver's own view against.
class BaselineView : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    // samples: per pixel, 0 for the default surface; saverState: also the
    // saver's blending and polygon smoothing, to tell what they cost.
    explicit BaselineView(int samples, bool saverState, QWidget *parent = nullptr);

protected:
    void initializeGL() override;
    void paintGL() override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QOpenGLShaderProgram m_program;
    QElapsedTimer m_clock;
    bool m_saverState;
};
