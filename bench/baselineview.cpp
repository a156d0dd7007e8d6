// SPDX-License-Identifier: MIT
#include "baselineview.h"

#include "animationclock.h"
#include "repaintperiod.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

// Draws a time-driven shader over the whole widget and quits on a key or mouse press. The
// constructor starts the clock and, for a count above 0, asks for samples, which has to happen
// before the OpenGL context is created. Once there is a context, initializeGL builds the program
// and starts the timer. Each tick calls update(), and the paintGL that follows reads the clock for
// the animation time.
BaselineView::BaselineView(int samples, bool saverState, QWidget *parent)
    : QOpenGLWidget(parent)
    , m_saverState(saverState)
{
    setCursor(Qt::BlankCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_clock.start();
    if (samples > 0) {
        QSurfaceFormat surfaceFormat = format();
        surfaceFormat.setSamples(samples);
        setFormat(surfaceFormat);
    }
}

void BaselineView::initializeGL()
{
    initializeOpenGLFunctions();
    m_program.addShaderFromSourceFile(QOpenGLShader::Vertex, QStringLiteral(":/vertex.glsl"));
    m_program.addShaderFromSourceFile(QOpenGLShader::Fragment, QStringLiteral(":/fragment.glsl"));
    m_program.link();
    if (m_saverState) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_MULTISAMPLE);
        glEnable(GL_POLYGON_SMOOTH);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    }
    startTimer(kRepaintMs, Qt::CoarseTimer);
}

void BaselineView::paintGL()
{
    // The shader gets device pixels, not widget units: an 800x600 view at a ratio of 2 gives
    // 1600x1200.
    const QSize framebuffer = size() * devicePixelRatioF();
    m_program.bind();
    m_program.setUniformValue("iWidth", GLfloat(framebuffer.width()));
    m_program.setUniformValue("iHeight", GLfloat(framebuffer.height()));
    m_program.setUniformValue("iTime", animationTime(m_clock.elapsed()));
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
