// SPDX-License-Identifier: MIT
#include "glscratch.h"
#include "qvgeometryrectangle.h"
#include "rectanglebuffers.h"

#include <QColor>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_0>
#include <QTest>

#include <memory>

namespace {

// Draws the rectangle in a scratch OpenGL context and checks the buffers it uploads, the state its
// draw leaves and the pixels it covers. Every test row starts with a context of its own, made in
// init, and switchContext can replace it halfway to see how the rectangle copes with a second one.
// The upload tests go init, draw, findBuffers, bufferMismatch, in that order, because the buffers
// are recognised by what the draw leaves bound. The coverage test instead paints into a
// framebuffer object and compares each pixel with one expected colour.
constexpr QRgb kBackground = 0xff0000ff; // opaque blue, never drawn by the rectangle
constexpr QRgb kWhite = 0xffffffff;      // the fixed-function default colour

// x, y pairs of a unit square around the origin: bottom left, top left, bottom right, top right.
const double kPositions[] = {-0.5, -0.5, -0.5, 0.5, 0.5, -0.5, 0.5, 0.5};
// The second coordinate runs against y: the bottom left corner has (0, 1), the top left one (0,
// 0).
const double kTexCoords[] = {0, 1, 0, 0, 1, 1, 1, 0};
const quint32 kIndices[] = {0, 1, 2, 3};

enum class InitPlace { Here, Nowhere, OtherLiveContext };

// Taking the array by reference keeps its length, so sizeof covers all of it: eight doubles give
// 64 bytes, four quint32 give 16. A pointer parameter would give the size of the pointer.
template<typename T, size_t N>
QByteArray bytesOf(const T (&values)[N])
{
    return QByteArray(reinterpret_cast<const char *>(values), int(sizeof values));
}

// The size the GL holds for a buffer, apart from what it holds.
GLint bufferBytes(QOpenGLFunctions_2_0 *gl, GLuint name)
{
    // Stays -1 if the query fails, so a failure cannot pass for an empty buffer.
    GLint size = -1;
    gl->glBindBuffer(GL_ARRAY_BUFFER, name);
    gl->glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Maps the unit square onto the whole target, as the view's scaling does
// for the whole view.
void drawOver(QOpenGLFunctions_2_0 *gl, QOpenGLFramebufferObject &target, QvGeometry &geometry)
{
    target.bind();
    gl->glViewport(0, 0, target.width(), target.height());
    const QColor background = QColor::fromRgba(kBackground);
    gl->glClearColor(background.redF(), background.greenF(), background.blueF(), background.alphaF());
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    // Corners at 0.5 either side of the origin land on 1 and -1, the edges of clip space, so the
    // square fills the viewport exactly.
    gl->glScaled(2.0, 2.0, 1.0);
    geometry.draw();
    target.release();
}

} // namespace

// Test data columns store their values as QVariant, which needs both enums known to the meta-type
// system.
Q_DECLARE_METATYPE(BufferRole)
Q_DECLARE_METATYPE(InitPlace)

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void uploadsTheRectangle_data();
    void uploadsTheRectangle();
    void secondInitUploadsTheSameData_data();
    void secondInitUploadsTheSameData();
    void drawLeavesArraysOffAndBuffersUnbound_data();
    void drawLeavesArraysOffAndBuffersUnbound();
    void drawCoversTheSquareOnlyWhenInitialised_data();
    void drawCoversTheSquareOnlyWhenInitialised();

private:
    QOpenGLFunctions_2_0 *gl() const { return m_scratch->gl(); }
    void switchContext(bool keepOld);

    // gl() reads m_scratch, so after a switch it gives the new context's functions; m_oldScratch
    // only keeps the previous context alive.
    std::unique_ptr<GlScratch> m_scratch;
    std::unique_ptr<GlScratch> m_oldScratch;
};

void TestGeometry::init()
{
    // Runs before every row, so each starts with no buffers in the context, as findBuffers needs
    // to single out the index buffer.
    m_scratch.reset(new GlScratch);
    QVERIFY2(m_scratch->isReady(), "no OpenGL 2.0 context on an offscreen surface");
}

void TestGeometry::cleanup()
{
    m_scratch.reset();
    m_oldScratch.reset();
}

// Destroying the only context of its group invalidates every name in it;
// a context kept alive beside the new one keeps its names valid, but only
// for itself: that is what a view sees when it moves to another window.
void TestGeometry::switchContext(bool keepOld)
{
    // m_oldScratch is still empty here, so the swap leaves m_scratch null and the reset below
    // destroys nothing. Without the swap, that reset ends the old context before the new one is
    // created.
    if (keepOld)
        m_oldScratch.swap(m_scratch);
    m_scratch.reset();
    m_scratch.reset(new GlScratch);
    QVERIFY2(m_scratch->isReady(), "no second OpenGL context");
}

void TestGeometry::uploadsTheRectangle_data()
{
    QTest::addColumn<BufferRole>("role");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("positions") << BufferRole::Positions << 64 << bytesOf(kPositions);
    QTest::newRow("texture coordinates") << BufferRole::TexCoords << 64 << bytesOf(kTexCoords);
    QTest::newRow("indices") << BufferRole::Indices << 16 << bytesOf(kIndices);
}

void TestGeometry::uploadsTheRectangle()
{
    QFETCH(BufferRole, role);
    QFETCH(int, bytes);
    QFETCH(QByteArray, expected);

    QvGeometryRectangle rectangle;
    rectangle.init();
    rectangle.draw();
    const RectangleBuffers buffers = findBuffers(gl());
    QVERIFY2(buffers.problem.isEmpty(), qPrintable(buffers.problem));

    // Doubles and 32-bit indices, whatever the expected values are typed as.
    QCOMPARE(bufferBytes(gl(), buffers.name(role)), bytes);

    const QString mismatch = bufferMismatch(gl(), buffers, role, expected);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestGeometry::secondInitUploadsTheSameData_data()
{
    QTest::addColumn<bool>("newContext");
    QTest::addColumn<bool>("keepOld");
    QTest::newRow("same context keeps the names") << false << false;
    QTest::newRow("new context after the old one is gone") << true << false;
    QTest::newRow("new context beside the old one") << true << true;
}

void TestGeometry::secondInitUploadsTheSameData()
{
    QFETCH(bool, newContext);
    QFETCH(bool, keepOld);

    QvGeometryRectangle rectangle;
    rectangle.init();
    rectangle.draw();
    const RectangleBuffers first = findBuffers(gl());
    QVERIFY2(first.problem.isEmpty(), qPrintable(first.problem));

    if (newContext)
        switchContext(keepOld);
    // The draw has to be repeated too: findBuffers reads the array pointers of the current
    // context, and a new context has none set.
    rectangle.init();
    rectangle.draw();
    QCOMPARE(gl()->glGetError(), GLenum(GL_NO_ERROR));
    const RectangleBuffers second = findBuffers(gl());
    QVERIFY2(second.problem.isEmpty(), qPrintable(second.problem));
    // Names are compared only within one context. A new context may hand out the same numbers
    // again, so equal or different names would prove nothing there. In the same context, fresh
    // names made beside the old ones would already have failed above, as more than one name would
    // be left over for the indices.
    if (!newContext) {
        QCOMPARE(second.positions, first.positions);
        QCOMPARE(second.texCoords, first.texCoords);
        QCOMPARE(second.indices, first.indices);
    }

    const struct
    {
        const char *name;
        BufferRole role;
        QByteArray expected;
    } uploads[] = {
        {"position buffer", BufferRole::Positions, bytesOf(kPositions)},
        {"texture-coordinate buffer", BufferRole::TexCoords, bytesOf(kTexCoords)},
        {"index buffer", BufferRole::Indices, bytesOf(kIndices)},
    };
    for (const auto &upload : uploads) {
        const QString mismatch = bufferMismatch(gl(), second, upload.role, upload.expected);
        // The buffer's name goes in front because the three uploads share one test row, and the
        // row's tag would not tell them apart.
        QVERIFY2(mismatch.isEmpty(), qPrintable(QLatin1String(upload.name) + QLatin1Char(' ') + mismatch));
    }
}

void TestGeometry::drawLeavesArraysOffAndBuffersUnbound_data()
{
    QTest::addColumn<bool>("busyBefore");
    QTest::newRow("nothing enabled before") << false;
    QTest::newRow("arrays enabled and buffers bound before") << true;
}

void TestGeometry::drawLeavesArraysOffAndBuffersUnbound()
{
    QFETCH(bool, busyBefore);

    QvGeometryRectangle rectangle;
    rectangle.init();

    // Both stay 0 in the idle row, and glDeleteBuffers ignores zeros, so the delete at the end
    // serves both rows.
    GLuint foreign[2] = {0, 0};
    if (busyBefore) {
        gl()->glGenBuffers(2, foreign);
        gl()->glBindBuffer(GL_ARRAY_BUFFER, foreign[0]);
        gl()->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, foreign[1]);
        gl()->glEnableClientState(GL_VERTEX_ARRAY);
        gl()->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    rectangle.draw();

    // -1 is no possible binding, so a query that fails cannot look like an unbound buffer.
    GLint arrayBuffer = -1;
    GLint elementBuffer = -1;
    gl()->glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    gl()->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    QVERIFY2(!gl()->glIsEnabled(GL_VERTEX_ARRAY), "vertex array left enabled");
    QVERIFY2(!gl()->glIsEnabled(GL_TEXTURE_COORD_ARRAY), "texture-coordinate array left enabled");
    QCOMPARE(arrayBuffer, 0);
    QCOMPARE(elementBuffer, 0);
    QCOMPARE(gl()->glGetError(), GLenum(GL_NO_ERROR));
    gl()->glDeleteBuffers(2, foreign);
}

void TestGeometry::drawCoversTheSquareOnlyWhenInitialised_data()
{
    QTest::addColumn<InitPlace>("initPlace");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("initialised draws every pixel") << InitPlace::Here << kWhite;
    // Without GL names of this context there is nothing to draw from; it
    // must not read client memory at address zero either.
    QTest::newRow("never initialised draws nothing") << InitPlace::Nowhere << kBackground;
    QTest::newRow("initialised in another live context draws nothing") << InitPlace::OtherLiveContext << kBackground;
}

void TestGeometry::drawCoversTheSquareOnlyWhenInitialised()
{
    QFETCH(InitPlace, initPlace);
    QFETCH(QRgb, expected);

    QvGeometryRectangle rectangle;
    if (initPlace != InitPlace::Nowhere)
        rectangle.init();
    // The switch has to follow init: the rectangle then holds names from a context that still
    // exists but is not the one drawn in.
    if (initPlace == InitPlace::OtherLiveContext)
        switchContext(true);
    QOpenGLFramebufferObject target(13, 7); // odd on both axes: no half-covered edge may hide
    drawOver(gl(), target, rectangle);
    QCOMPARE(gl()->glGetError(), GLenum(GL_NO_ERROR));

    const QImage frame = target.toImage();
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            if (pixel != expected) {
                // The row's tag is part of the file name, so rows that fail in one run do not
                // overwrite each other's picture.
                const QString file = QStringLiteral("geometry-%1-actual.png").arg(QTest::currentDataTag());
                frame.save(file);
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, expected #%4 (frame saved as %5)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(pixel, 8, 16, QLatin1Char('0'))
                                     .arg(expected, 8, 16, QLatin1Char('0'))
                                     .arg(file)));
            }
        }
    }
}

// Creates the application object, which windowing surfaces and OpenGL contexts need.
QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
