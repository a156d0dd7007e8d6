// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QScopedPointer>

class AdaptiveRenderSize;
class FrameCostMeter;
struct FrameClock;
class QvGeometryRectangle;
class ReducedFrame;

// The OpenGL view that shows the animated terrain. It draws one rectangle
// over the whole view; the fragment shader computes every pixel from the
// framebuffer size and the animation clock. The shaders come from the
// resources ":/vertex.glsl" and ":/fragment.glsl" of whichever shader bundle
// the executable links: the program links the terrain's, tests and the
// benchmark link their own.
//
// Where the renderer cannot draw the whole view within the repaint period,
// the shader draws a smaller frame offscreen that is scaled up over the
// view; the size follows what frames cost (AdaptiveRenderSize), unless
// CORVALE_RENDER_SCALE fixes it. At full size the frame is drawn straight
// into the view, as it always was.
class QtCorvale : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit QtCorvale(QWidget *parent = nullptr);
    ~QtCorvale() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Device pixels the shader drew the last frame at; empty before the first.
    QSize renderSize() const { return m_renderSize; }

    // Whether anybody can see the picture. While nobody can, the view draws
    // no frames at all; its clock runs on, so it resumes where its time says.
    void setPictureSeen(bool seen);
    bool isPictureSeen() const { return m_pictureSeen; }

protected:
    void timerEvent(QTimerEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    // One frame at the given instant; paintGL feeds it the view's clock.
    void paintFrame(const FrameClock &clock);

    // A fixed scale of the framebuffer for every frame, in (0, 1]; 1 draws
    // at full size only. Call before the view is shown.
    void pinRenderScale(qreal scale);

    // Preprocessor lines put before the fragment source, to build one of the
    // shader's compile-time variants. Call before the view is shown.
    void setFragmentDefines(const QByteArray &defines) { m_fragmentDefines = defines; }

private:
    void setupProjection();
    void startRepaints();
    void stopRepaints();
    void buildShaderProgram();
    bool addFragmentShader();
    void probeShaderCost();
    void releaseFrameResources();
    QSize chooseRenderSize(QSize framebuffer);
    void drawTerrain(QSize target, const FrameClock &clock);
    void drawReduced(QSize render, QSize framebuffer, const FrameClock &clock);
    void drawRectangle();

    QElapsedTimer m_elapsedTimer;
    QScopedPointer<QvGeometryRectangle> m_geometry;
    QScopedPointer<QOpenGLShaderProgram> m_program;
    qreal m_pinnedScale = 0.0;                     // 0: the size adapts
    QScopedPointer<AdaptiveRenderSize> m_adaptive; // null while pinned
    QScopedPointer<FrameCostMeter> m_costMeter;
    QScopedPointer<ReducedFrame> m_reducedFrame;
    QSize m_renderSize;
    bool m_pictureSeen = true;
    int m_repaintTimer = 0; // 0: not running
    QByteArray m_fragmentDefines;
};
