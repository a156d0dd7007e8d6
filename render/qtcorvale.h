// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QScopedPointer>

struct FrameClock;
class QvGeometryRectangle;

// The OpenGL view that shows the animated terrain. It draws one rectangle
// over the whole view; the fragment shader computes every pixel from the
// framebuffer size and the animation clock. The shaders come from the
// resources ":/vertex.glsl" and ":/fragment.glsl" of whichever shader bundle
// the executable links: the program links the terrain's, tests and the
// benchmark link their own.
class QtCorvale : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit QtCorvale(QWidget *parent = nullptr);
    ~QtCorvale() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    // One frame at the given instant; paintGL feeds it the view's clock.
    void paintFrame(const FrameClock &clock);

private:
    void setupProjection();
    void buildShaderProgram();

    QElapsedTimer m_elapsedTimer;
    QScopedPointer<QvGeometryRectangle> m_geometry;
    QScopedPointer<QOpenGLShaderProgram> m_program;
};
