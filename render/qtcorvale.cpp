// SPDX-License-Identifier: MIT
#include "qtcorvale.h"

#include "adaptiverendersize.h"
#include "drawingviews.h"
#include "framecostmeter.h"
#include "frameclock.h"
#include "qvgeometryrectangle.h"
#include "reducedframe.h"
#include "renderscalesetting.h"
#include "rendersizelog.h"
#include "repaintperiod.h"
#include "shadercostprobe.h"
#include "viewsize.h"

#include <QFile>
#include <QOpenGLContext>
#include <QSurfaceFormat>

constexpr int kSampleCount = 4; // multisampling of the view's surface

static const char kVertexSource[] = ":/vertex.glsl";
static const char kFragmentSource[] = ":/fragment.glsl";

QtCorvale::QtCorvale(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_costMeter(new FrameCostMeter)
    , m_reducedFrame(new ReducedFrame)
{
    m_elapsedTimer.start();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setSamples(kSampleCount);
    setFormat(surfaceFormat);

    m_geometry.reset(new QvGeometryRectangle(this));

    const RenderScaleSetting &setting = renderScaleSetting();
    if (setting.isPinned())
        pinRenderScale(setting.pinnedScale);
    else
        m_adaptive.reset(new AdaptiveRenderSize);
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_adaptive)
            m_costMeter->frameShown();
    });
}

QtCorvale::~QtCorvale()
{
    viewStopsDrawing(this);
    // The base destroys the context after this object's members are gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    // GL objects go while their context is current, as the toolkit asks;
    // without one their names would wait for the context group's end.
    makeCurrent();
    releaseFrameResources();
    m_program.reset();
    m_geometry.reset();
    doneCurrent();
}

void QtCorvale::pinRenderScale(qreal scale)
{
    m_pinnedScale = scale;
    m_adaptive.reset();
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
    // Subclasses' own timers land here too; none of them may paint unseen.
    if (m_pictureSeen)
        update();
}

void QtCorvale::setPictureSeen(bool seen)
{
    if (seen == m_pictureSeen)
        return;
    m_pictureSeen = seen;
    if (!seen) {
        stopRepaints();
        return;
    }
    // Before the first initialisation there is nothing to resume: it starts the timer.
    if (m_program) {
        startRepaints();
        update();
    }
}

void QtCorvale::initializeGL()
{
    initializeOpenGLFunctions();
    // The offscreen frame and the timer queries belong to this context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseFrameResources();
        doneCurrent();
    });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_MULTISAMPLE);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    m_geometry->init();
    setupProjection();
    buildShaderProgram();
    if (m_adaptive) {
        m_costMeter->init();
        probeShaderCost();
    }
    // A new context (the view moved to another window) keeps the one timer.
    if (m_pictureSeen && !m_repaintTimer)
        startRepaints();
}

void QtCorvale::probeShaderCost()
{
    if (!m_program->isLinked() || !AdaptiveRenderSize::canReduce(size() * devicePixelRatioF()))
        return;
    const FrameClock clock = frameClockAfter(m_elapsedTimer.elapsed());
    m_reducedFrame->bindForDrawing(ShaderCostProbe::targetSize());
    const double msPerMegapixel =
        ShaderCostProbe(this, [&](QSize target) { drawTerrain(target, clock); }).msPerMegapixel();
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    m_adaptive->setPeriodMs(double(kRepaintMs) / drawingViewCountIncluding(this));
    m_adaptive->setProbedCost(msPerMegapixel, m_elapsedTimer.elapsed());
}

void QtCorvale::startRepaints()
{
    m_repaintTimer = startTimer(kRepaintMs, Qt::CoarseTimer);
    viewStartsDrawing(this);
}

void QtCorvale::stopRepaints()
{
    if (m_repaintTimer)
        killTimer(m_repaintTimer);
    m_repaintTimer = 0;
    viewStopsDrawing(this);
}

void QtCorvale::releaseFrameResources()
{
    m_costMeter->destroy();
    m_reducedFrame->destroy();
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
    m_renderSize = chooseRenderSize(framebuffer);
    if (m_renderSize != framebuffer) {
        drawReduced(m_renderSize, framebuffer, clock);
        return;
    }
    if (m_adaptive)
        m_costMeter->beginShaderPass();
    drawTerrain(framebuffer, clock);
    if (m_adaptive)
        m_costMeter->endShaderPass(framebuffer);
}

QSize QtCorvale::chooseRenderSize(QSize framebuffer)
{
    // A program that did not build draws plain white, the same at any size.
    if (!m_program->isLinked())
        return framebuffer;
    if (!m_adaptive)
        return scaledRenderSize(framebuffer, m_pinnedScale);

    const qint64 now = m_elapsedTimer.elapsed();
    m_costMeter->beginFrame();
    m_adaptive->setPeriodMs(double(kRepaintMs) / drawingViewCountIncluding(this));
    const QSize before = m_adaptive->renderSize();
    m_adaptive->setFullSize(framebuffer, now);
    for (const AdaptiveRenderSize::Frame &frame : m_costMeter->takeMeasured())
        m_adaptive->addFrame(frame, now);
    const QSize chosen = m_adaptive->renderSize();
    if (chosen != before)
        qCDebug(lcRenderSize, "render size %dx%d of %dx%d", chosen.width(), chosen.height(), framebuffer.width(),
                framebuffer.height());
    return chosen;
}

void QtCorvale::drawTerrain(QSize target, const FrameClock &clock)
{
    // The toolkit sets the viewport before every paint, truncated where the
    // framebuffer was rounded (fractional ratios): the last row and column
    // would stay unpainted.
    glViewport(0, 0, target.width(), target.height());
    // A program that did not build has no uniforms: setting them would add a
    // toolkit warning per uniform and frame to its one report of the failure.
    if (m_program->isLinked()) {
        m_program->setUniformValue("iHeight", GLfloat(target.height()));
        setFrameClockUniforms(m_program.data(), clock);
        m_program->setUniformValue("iWidth", GLfloat(target.width()));
    }
    drawRectangle();
}

void QtCorvale::drawReduced(QSize render, QSize framebuffer, const FrameClock &clock)
{
    // The same projection covers any viewport, so the smaller frame has the
    // view's framing; texel centres land on the view's as the scale says.
    m_reducedFrame->bindForDrawing(render);
    if (m_adaptive)
        m_costMeter->beginShaderPass();
    drawTerrain(render, clock);
    if (m_adaptive)
        m_costMeter->endShaderPass(render);

    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(0, 0, framebuffer.width(), framebuffer.height());
    m_program->release();
    // The frame is opaque: blending would only read back every sample.
    glDisable(GL_BLEND);
    m_reducedFrame->beginSampling();
    drawRectangle();
    m_reducedFrame->endSampling();
    glEnable(GL_BLEND);
    m_program->bind();
}

void QtCorvale::drawRectangle()
{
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
    if (!addFragmentShader())
        return;
    if (!m_program->bind())
        return;
    m_program->link();
}

bool QtCorvale::addFragmentShader()
{
    if (m_fragmentDefines.isEmpty())
        return m_program->addShaderFromSourceFile(QOpenGLShader::Fragment, kFragmentSource);
    QFile file(kFragmentSource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The shader has no version directive, so definitions may come first.
    return m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, m_fragmentDefines + file.readAll());
}
