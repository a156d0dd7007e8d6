// SPDX-License-Identifier: MIT
#include "qtcorvale.h"

#include "frameclock.h"
#include "qvgeometryrectangle.h"
#include "viewsize.h"

#include <QSurfaceFormat>

constexpr int kRepaintMs = 25;  // ms, coarse timer: about 40 frames a second
constexpr int kSampleCount = 4; // multisampling of the view's surface

static const char kVertexSource[] = ":/vertex.glsl";
static const char kFragmentSource[] = ":/fragment.glsl";

QtCorvale::QtCorvale(QWidget *parent)
    : QOpenGLWidget(parent)
{
    m_elapsedTimer.start();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setSamples(kSampleCount);
    setFormat(surfaceFormat);

    m_geometry.reset(new QvGeometryRectangle(this));
}

QtCorvale::~QtCorvale()
{
    // GL objects go while their context is current, as the toolkit asks;
    // without one their names would wait for the context group's end.
    makeCurrent();
    m_program.reset();
    m_geometry.reset();
    doneCurrent();
}

QSize QtCorvale::minimumSizeHint() const
{
    return minimumViewSize(logicalDpiX(), logicalDpiY());
}

QSize QtCorvale::sizeHint() const
{
    return minimumSizeHint() * kPreferredViewScale;
}

void QtCorvale::timerEvent(QTimerEvent *)
{
    update();
}

void QtCorvale::initializeGL()
{
    initializeOpenGLFunctions();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    m_geometry->init();
    setupProjection();
    buildShaderProgram();
    startTimer(kRepaintMs, Qt::CoarseTimer);
}

void QtCorvale::setupProjection()
{
    // One unit per device-independent pixel, origin bottom-left, y up.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, double(width()), 0.0, double(height()), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void QtCorvale::resizeGL(int w, int h)
{
    // The arguments are device-independent; the framebuffer is not.
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, qRound(w * ratio), qRound(h * ratio));
    setupProjection();
}

void QtCorvale::paintGL()
{
    paintFrame(frameClockAfter(m_elapsedTimer.elapsed()));
}

void QtCorvale::paintFrame(const FrameClock &clock)
{
    // gl_FragCoord counts framebuffer pixels, so the shader gets the
    // framebuffer's size, the same rounding the widget uses for its FBO.
    const QSize framebuffer = size() * devicePixelRatioF();
    // The toolkit sets the viewport before every paint, truncated where the
    // framebuffer was rounded (fractional ratios): the last row and column
    // would stay unpainted.
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    // A program that did not build has no uniforms: setting them would add a
    // toolkit warning per uniform and frame to its one report of the failure.
    if (m_program->isLinked()) {
        m_program->setUniformValue("iHeight", GLfloat(framebuffer.height()));
        setFrameClockUniforms(m_program.data(), clock);
        m_program->setUniformValue("iWidth", GLfloat(framebuffer.width()));
    }

    glPushMatrix();
    glScaled(width(), height(), 1.0);
    glTranslated(0.5, 0.5, 0.0);
    m_geometry->draw();
    glPopMatrix();
}

void QtCorvale::buildShaderProgram()
{
    makeCurrent();
    // From here on the view holds the new program, whatever the build reports:
    // a failed build leaves it unbound, and the rectangle is drawn plain white.
    m_program.reset(new QOpenGLShaderProgram(this));
    if (!m_program->create())
        return;
    if (!m_program->addShaderFromSourceFile(QOpenGLShader::Vertex, kVertexSource))
        return;
    if (!m_program->addShaderFromSourceFile(QOpenGLShader::Fragment, kFragmentSource))
        return;
    if (!m_program->bind())
        return;
    m_program->link();
}
