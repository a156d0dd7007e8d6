// SPDX-License-Identifier: MIT
// Rays that stop marching early change no pixel: every frame of the shader as
// built is the frame of the same source built to march every ray to its last
// sample (CORVALE_FULL_MARCH), through the view at 8 bits and, unrounded, in
// a float framebuffer, where a stop one sample too soon already shows.
#include "frameclock.h"
#include "qtstill.h"
#include "stillframe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QTest>

#include <cstring>

namespace {

#ifdef CORVALE_TEST_DEVICE_PIXEL_RATIO
// Set by the build, so the same tests can be built for a scaled display. At 2, the widget size
// 97x61 becomes a frame of 194x122 pixels.
constexpr int kRatio = CORVALE_TEST_DEVICE_PIXEL_RATIO; // framebuffer pixels per widget pixel
#else
constexpr int kRatio = 1;
#endif
constexpr double kLap = 20.0;    // animation units of one lap of the shader's anchor
constexpr double kHour = 1800.0; // animation units: one unit is two seconds
// Goes in front of the shader's source. The line break at its end keeps the source's first line
// from becoming part of the macro.
const QByteArray kFullMarch = QByteArrayLiteral("#define CORVALE_FULL_MARCH\n");
// No matrix is applied, so the corners given to gl_Vertex are already clip coordinates, and a
// square from -1 to 1 fills the viewport.
const char kVertexSource[] = "void main() { gl_Position = gl_Vertex; }\n";

// Rows for both comparisons: two sizes by seven times, 14 in all. The column names must match
// those the tests fetch.
void addSizesAndTimes()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("time");
    // Framebuffer pixels; the odd one is a whole widget size at either ratio.
    const QSize sizes[] = {QSize(320, 180), QSize(97, 61) * kRatio};
    // The lap's end is taken at 20 - 0.0125 = 19.9875 units, 25 ms before the anchor's next lap
    // begins at 20, so the rows stand on both sides of the change.
    const struct
    {
        const char *name;
        double time;
    } times[] = {
        {"start", 0.0}, {"2 s", 1.0},          {"lap end", kLap - 0.0125}, {"lap start", kLap},
        {"1 h", kHour}, {"1 day", 24 * kHour}, {"1 week", 7 * 24 * kHour},
    };
    for (const QSize size : sizes) {
        for (const auto &time : times) {
            const QByteArray name =
                QByteArray::number(size.width()) + "x" + QByteArray::number(size.height()) + " at " + time.name;
            QTest::newRow(name.constData()) << size << time.time;
        }
    }
}

// Path without an extension in the current directory, named after the running row. For "view" in
// the row "320x180 at lap end" the name is earlystop-view-320x180-at-lap-end.
QString stem(const char *what)
{
    return QDir::current().filePath(QStringLiteral("earlystop-%1-%2")
                                        .arg(QLatin1String(what), QString::fromLatin1(QTest::currentDataTag()))
                                        .replace(QLatin1Char(' '), QLatin1Char('-')));
}

// The terrain's own main over a float framebuffer: the colour as computed,
// neither clamped nor rounded to 8 bits.
class FloatFrames
{
public:
    // Failures are kept in m_error instead of thrown, so check error() before asking for a frame.
    // On success the context is left current.
    FloatFrames()
    {
        QFile file(QStringLiteral(":/fragment.glsl"));
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot open the embedded :/fragment.glsl");
            return;
        }
        m_source = file.readAll();
        // The surface must be created before the context can be made current on it.
        m_surface.create();
        if (!m_context.create() || !m_context.makeCurrent(&m_surface))
            m_error = QStringLiteral("no OpenGL context");
    }

    QString error() const { return m_error; }

    // RGBA floats, bottom row first.
    QVector<float> frame(const QByteArray &defines, QSize size, double time)
    {
        // GL calls go to whichever context is current on the thread, so it is claimed again for
        // each frame.
        m_context.makeCurrent(&m_surface);
        // Built anew for each call, because the defines are part of the source and give another
        // program.
        QOpenGLShaderProgram program;
        if (!program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexSource)
            || !program.addShaderFromSourceCode(QOpenGLShader::Fragment, defines + m_source) || !program.link()) {
            // The caller gets an empty vector and finds the reason in error(), which stays set.
            m_error = QStringLiteral("the shader did not build: ") + program.log();
            return {};
        }
        // A 32-bit float colour buffer stores what the shader wrote. No depth buffer is attached:
        // a single flat shape is drawn.
        QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA32F);
        target.bind();
        QOpenGLFunctions *gl = m_context.functions();
        // Binding the target does not change the viewport, which has to match its size for the
        // picture to fill it.
        gl->glViewport(0, 0, size.width(), size.height());
        // Uniforms are set on the bound program, so this comes before the size and the clock.
        program.bind();
        program.setUniformValue("iWidth", GLfloat(size.width()));
        program.setUniformValue("iHeight", GLfloat(size.height()));
        setFrameClockUniforms(&program, frameClockAt(time));
        // In fan order around the square: the four corners make two triangles that cover the whole
        // target.
        const GLfloat corners[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
        // Attribute 0 is the one that gl_Vertex reads in compatibility OpenGL. The array is read
        // from this memory at the draw call, so corners has to live until then.
        program.setAttributeArray(0, corners, 2);
        program.enableAttributeArray(0);
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        program.disableAttributeArray(0);
        // Four floats per pixel: 230400 for 320x180.
        QVector<float> rgba(4 * size.width() * size.height());
        // Reads from the bound framebuffer, so it has to come before the release.
        gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_FLOAT, rgba.data());
        target.release();
        return rgba;
    }

private:
    // Declared before the context, so it is destroyed after it and the context does not outlive
    // its surface.
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    QByteArray m_source;
    // Null as long as nothing has failed, which is what the tests check.
    QString m_error;
};

} // namespace

// Two tests draw the same frame with and without the switch and compare the pixels. The third
// proves that the switch reaches the view's program, without which the view comparison would say
// nothing.
class TestMarchEarlyStop : public QObject
{
    Q_OBJECT

private slots:
    void viewFrameEqualsFullMarch_data() { addSizesAndTimes(); }
    void viewFrameEqualsFullMarch();
    void floatFrameEqualsFullMarch_data() { addSizesAndTimes(); }
    void floatFrameEqualsFullMarch();
    void fullMarchViewBuildsTheSwitch();
};

void TestMarchEarlyStop::viewFrameEqualsFullMarch()
{
    QFETCH(QSize, size);
    QFETCH(double, time);
    QString error;
    const QImage early = renderStillFrame(size, time, &error);
    QVERIFY2(!early.isNull(), qPrintable(error));
    // The last argument asks for the full march; size and time are the same, so the stop is the
    // only thing meant to differ.
    const QImage full = renderStillFrame(size, time, &error, true);
    QVERIFY2(!full.isNull(), qPrintable(error));
    QCOMPARE(early.devicePixelRatio(), 1.0);

    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (early.pixel(x, y) != full.pixel(x, y)) {
                // The count is still 0 only at the first difference, so first keeps that pixel
                // while the loop goes on counting.
                if (!differing++)
                    first = QPoint(x, y);
            }
        }
    }
    // Both frames are saved so they can be laid side by side; PNG keeps each pixel's value.
    if (differing) {
        early.save(stem("view") + QStringLiteral("-early.png"));
        full.save(stem("view") + QStringLiteral("-full.png"));
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ from the full march, the first at (%2, %3): #%4 against #%5; "
                                        "saved %6-early.png and -full.png")
                             .arg(differing)
                             .arg(first.x())
                             .arg(first.y())
                             .arg(early.pixel(first), 8, 16, QLatin1Char('0'))
                             .arg(full.pixel(first), 8, 16, QLatin1Char('0'))
                             .arg(stem("view"))));
    }
}

void TestMarchEarlyStop::floatFrameEqualsFullMarch()
{
    QFETCH(QSize, size);
    QFETCH(double, time);
    FloatFrames frames;
    QVERIFY2(frames.error().isNull(), qPrintable(frames.error()));
    const QVector<float> early = frames.frame(QByteArray(), size, time);
    const QVector<float> full = frames.frame(kFullMarch, size, time);
    QVERIFY2(frames.error().isNull(), qPrintable(frames.error()));
    // The loop indexes both vectors by the length of the first.
    QCOMPARE(early.size(), full.size());

    // Bit for bit: a float that differs in its last bit is a different colour.
    int differing = 0;
    int first = -1;
    for (int k = 0; k < early.size(); k += 4) {
        // Compares the 16 bytes of one pixel. Unlike ==, this tells 0.0 from -0.0 and takes a NaN
        // with the same bits as equal.
        if (std::memcmp(&early[k], &full[k], 4 * sizeof(float)) != 0) {
            if (!differing++)
                first = k;
        }
    }
    // An index into the floats becomes a place by way of the pixel number: at width 320, first =
    // 1300 is pixel 325, so x = 5 in row 1. value() gives 0 for an index outside the vector, so
    // the message can be put together even when first is still -1.
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1 pixels differ from the full march, the first at (%2, %3 from the bottom): "
                                       "(%4, %5, %6) against (%7, %8, %9)")
                            .arg(differing)
                            .arg(first / 4 % size.width())
                            .arg(first / 4 / size.width())
                            .arg(double(early.value(first)), 0, 'g', 9)
                            .arg(double(early.value(first + 1)), 0, 'g', 9)
                            .arg(double(early.value(first + 2)), 0, 'g', 9)
                            .arg(double(full.value(first)), 0, 'g', 9)
                            .arg(double(full.value(first + 1)), 0, 'g', 9)
                            .arg(double(full.value(first + 2)), 0, 'g', 9)));
}

void TestMarchEarlyStop::fullMarchViewBuildsTheSwitch()
{
    // Without the switch in its source the view test would compare a
    // program with itself.
    QtStill view;
    // Set before the view is shown and draws, so that the program is already built with it.
    view.setFullMarch(true);
    // Lets show() set the widget up without a window appearing on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(32, 18);
    view.show();
    QVERIFY(!view.grabFramebuffer().isNull());
    // Finds the program through the QObject tree, so the view has to remain its parent, directly
    // or through another child.
    const auto *program = view.findChild<QOpenGLShaderProgram *>();
    QVERIFY(program && program->isLinked());
    QStringList fragmentSources;
    for (const QOpenGLShader *shader : program->shaders()) {
        if (shader->shaderType() == QOpenGLShader::Fragment)
            fragmentSources.append(QString::fromLatin1(shader->sourceCode()));
    }
    QCOMPARE(fragmentSources.size(), 1);
    QVERIFY2(fragmentSources.first().contains(QString::fromLatin1(kFullMarch)), qPrintable(fragmentSources.first()));
    // The define alone would change nothing; the source must also have a branch that depends on
    // it.
    QVERIFY(fragmentSources.first().contains(QStringLiteral("#ifndef CORVALE_FULL_MARCH")));
}

int main(int argc, char *argv[])
{
    // Qt reads the scale factor when the application object is created, so it has to be in the
    // environment before that.
    if (kRatio != 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(kRatio));
    QApplication application(argc, argv);
    TestMarchEarlyStop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_marchearlystop.moc"
