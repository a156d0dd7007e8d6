// SPDX-License-Identifier: MIT
#include "baselineview.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

constexpr int kRepaintMs = 25;        // ms, the same coarse timer as the saver
constexpr float kTimeScale = 0.0005f; // animation units per millisecond

BaselineView::BaselineView(QWidget *parent)
    : QOpenGLWidget(parent)
{
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_clock.start();
#ifdef CORVALE_BASELINE_SAMPLES
    // Only in the variant that tells how much of the saver's cost is its
    // multisampled surface.
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setSamples(CORVALE_BASELINE_SAMPLES);
    setFormat(surfaceFormat);
#endif
}

void BaselineView::initializeGL()
{
    initializeOpenGLFunctions();
    m_program.addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/vertex.glsl"));
    m_program.addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/fragment.glsl"));
    m_program.link();
#ifdef CORVALE_BASELINE_SAVER_STATE
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
#endif
    startTimer(kRepaintMs, Qt::CoarseTimer);
}

void BaselineView::paintGL()
{
    const QSize framebuffer = size() * devicePixelRatioF();
    m_program.bind();
    m_program.setUniformValue("iWidth", GLfloat(framebuffer.width()));
    m_program.setUniformValue("iHeight", GLfloat(framebuffer.height()));
    m_program.setUniformValue("iTime", GLfloat(m_clock.elapsed()) * kTimeScale);
    // The matrices are the identity, so this covers the whole view.
    glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
}

void BaselineView::timerEvent(QTimerEvent *)
{
    update();
}

void BaselineView::keyPressEvent(QKeyEvent *)
{
    QCoreApplication::quit();
}

void BaselineView::mousePressEvent(QMouseEvent *)
{
    QCoreApplication::quit();
}
