// SPDX-License-Identifier: MIT
#include "probeview.h"
#include "timebounds.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QSignalSpy>
#include <QTest>

// This executable carries a fragment source that does not compile.

constexpr QSize kViewSize(97, 61);
constexpr QRgb kOpaqueWhite = 0xffffffff;
constexpr int kFramesWanted = 10; // frames that must reach the window

// Holds the handler that was active before initTestCase. Each message is passed on to it, so
// counting takes nothing out of the test log.
static QtMessageHandler s_testHandler = nullptr;
// A running total for the whole process; the test compares the difference between two readings,
// not the total.
static int s_notLinkedWarnings = 0;

// A view that used its unlinked program would earn a toolkit warning per
// uniform and frame: a saver left running fills the session's log.
static void countNotLinkedWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("is not linked")))
        ++s_notLinkedWarnings;
    s_testHandler(type, context, message);
}

// Returns an empty string when the whole frame is white, otherwise a message about the first
// differing pixel in row order, after saving the frame for inspection.
static QString whiteMismatch(const QImage &frame, const char *name)
{
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            // The comparison is exact and includes alpha, so 0xfffffffe already counts as a
            // mismatch.
            if (pixel == kOpaqueWhite)
                continue;
            const QString file = QStringLiteral("broken-%1-actual.png").arg(QLatin1String(name));
            frame.save(file);
            return QStringLiteral("%1: pixel (%2, %3) is #%4, expected opaque white (frame saved as %5)")
                .arg(QLatin1String(name))
                .arg(x)
                .arg(y)
                .arg(pixel, 8, 16, QLatin1Char('0'))
                .arg(file);
        }
    }
    // A null image has height 0 and skips both loops, so it would pass as white without this
    // check.
    return frame.isNull() ? QStringLiteral("%1: no frame").arg(QLatin1String(name)) : QString();
}

class TestViewBroken : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failedFragmentLeavesAWhiteViewThatKeepsRepaintingQuietly();
};

void TestViewBroken::initTestCase()
{
    // The returned handler must be kept: countNotLinkedWarnings calls it, and cleanupTestCase puts
    // it back.
    s_testHandler = qInstallMessageHandler(countNotLinkedWarnings);
}

void TestViewBroken::cleanupTestCase()
{
    qInstallMessageHandler(s_testHandler);
}

void TestViewBroken::failedFragmentLeavesAWhiteViewThatKeepsRepaintingQuietly()
{
    ProbeView view;
    view.resize(kViewSize);
    // The spy is connected before show() so that it sees the first swap as well.
    QSignalSpy frames(&view, &QOpenGLWidget::frameSwapped);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.initialisations() > 0, kInProcessMs);

    // The vertex stage compiled and is attached; the program is neither
    // linked nor in use, so the fixed-function pipeline draws.
    const QList<QOpenGLShaderProgram *> programs = view.findChildren<QOpenGLShaderProgram *>();
    QCOMPARE(programs.size(), 1);
    QOpenGLShaderProgram *program = programs.first();
    QVERIFY2(!program->isLinked(), "a program with a broken fragment stage reports itself linked");
    QCOMPARE(program->shaders().size(), 1);
    QCOMPARE(program->shaders().first()->shaderType(), QOpenGLShader::ShaderType(QOpenGLShader::Vertex));
    // glGetIntegerv reads the state of the current context, so the view's own context has to be
    // current. Starting from -1 keeps a query that writes nothing from passing as program 0. The
    // context is released before the comparison because a failing QCOMPARE returns from the
    // function at once.
    view.makeCurrent();
    GLint current = -1;
    view.context()->functions()->glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    view.doneCurrent();
    QCOMPARE(current, 0);

    const QString first = whiteMismatch(view.grabFrame(), "first");
    QVERIFY2(first.isEmpty(), qPrintable(first));

    // Both baselines are taken after the first grab, so only what follows counts: with 3 swaps so
    // far, the wait ends at 13. Nothing here asks for a repaint, so the frames have to come from
    // the view itself.
    const int framesBefore = frames.count();
    const int warningsBefore = s_notLinkedWarnings;
    QTRY_VERIFY2_WITH_TIMEOUT(
        frames.count() >= framesBefore + kFramesWanted,
        qPrintable(QStringLiteral("only %1 frames reached the window").arg(frames.count() - framesBefore)),
        kInProcessMs);
    const QString later = whiteMismatch(view.grabFrame(), "later");
    QVERIFY2(later.isEmpty(), qPrintable(later));
    // Checked after the second grab, so a warning raised while drawing that frame counts too.
    QVERIFY2(s_notLinkedWarnings == warningsBefore,
             qPrintable(QStringLiteral("%1 \"not linked\" warnings over %2 frames")
                            .arg(s_notLinkedWarnings - warningsBefore)
                            .arg(frames.count() - framesBefore)));
}

QTEST_MAIN(TestViewBroken)
#include "tst_viewbroken.moc"
