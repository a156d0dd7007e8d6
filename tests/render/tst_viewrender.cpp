// SPDX-License-Identifier: MIT
#include "animationclock.h"
#include "probeframe.h"
#include "probeview.h"
#include "timebounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLShaderProgram>
#include <QPointer>
#include <QTest>

#include <cmath>

// Built once per device-pixel ratio: the toolkit reads the scale factor
// only when the application starts.
#ifndef CORVALE_VIEW_SCALE
#define CORVALE_VIEW_SCALE 1
#endif
// Shows a probe view, grabs its frames and compares them with the picture expected at a known
// size, render scale and time. The tests wait in showAndWait until the view's initialisation count
// rises, then pass the frame to probeFrameMismatch, where an empty string means a match. Most
// tests fix the time to make the picture repeatable; the clock test lets it run and brackets it
// with a wall clock instead. The device-pixel ratio is one constant for the whole process, and
// main must export it before the application object exists.
constexpr qreal kScale = CORVALE_VIEW_SCALE;

constexpr float kFixedTime = 8.0f;   // half of the probe's blue range
constexpr int kFixedBlue = 128;      // 8 / 16 of 255, rounded
constexpr qint64 kClockRunMs = 2000; // ms the clock runs before it is read
constexpr QSize kOddSize(97, 61);

class TestViewRender : public QObject
{
    Q_OBJECT

private slots:
    void framesCoverTheViewInFramebufferPixels_data();
    void framesCoverTheViewInFramebufferPixels();
    void reducedFramesKeepTheFraming_data();
    void reducedFramesKeepTheFraming();
    void clockFeedsTheShaderTime();
    void secondInitialisationReplacesTheProgram();

private:
    static bool showAndWait(QWidget &window, ProbeView &view);
};

// The count is read before show(), so the wait is for a new initialisation and also works for a
// view that was initialised earlier. The window may be the view itself or a parent of it. Returns
// false when kInProcessMs runs out.
bool TestViewRender::showAndWait(QWidget &window, ProbeView &view)
{
    const int before = view.initialisations();
    window.show();
    return QTest::qWaitFor([&] { return view.initialisations() > before; }, kInProcessMs);
}

void TestViewRender::framesCoverTheViewInFramebufferPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("odd 97x61") << kOddSize;
    QTest::newRow("200x150") << QSize(200, 150);
    QTest::newRow("single pixel") << QSize(1, 1);
}

void TestViewRender::framesCoverTheViewInFramebufferPixels()
{
    QFETCH(QSize, size);

    ProbeView view;
    view.setFixedTime(kFixedTime);
    view.resize(size);
    QVERIFY2(showAndWait(view, view), "the view was never initialised");
    // A window system may impose another size, and the scale variable might not take effect.
    // Checking both here separates those cases from a wrong picture.
    QCOMPARE(view.size(), size);
    QCOMPARE(view.devicePixelRatioF(), kScale);

    const QImage frame = view.grabFrame();
    // The grabbed image is measured in framebuffer pixels: at a ratio of 2, a 97x61 view gives
    // 194x122.
    QCOMPARE(frame.size(), size * kScale);
    const QString mismatch = probeFrameMismatch(
        frame, QStringLiteral("cover-%1x%2-ratio%3").arg(size.width()).arg(size.height()).arg(kScale), kFixedBlue);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestViewRender::reducedFramesKeepTheFraming_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("200x150 at half") << QSize(200, 150) << qreal(0.5);
    QTest::newRow("odd 97x61 at 0.37") << kOddSize << qreal(0.37);
    QTest::newRow("200x150 at 0.9") << QSize(200, 150) << qreal(0.9);
}

// The probe's picture is linear in the pixel position, so a smaller frame
// scaled up with linear filtering must give the full frame's picture: any
// shift, stretch, flip or lost half texel shows in red or green. Within half
// a texel of the edge the texture is clamped, so those pixels may differ.
void TestViewRender::reducedFramesKeepTheFraming()
{
    QFETCH(QSize, size);
    QFETCH(qreal, scale);

    ProbeView view;
    view.pinRenderScale(scale);
    view.setFixedTime(kFixedTime);
    view.resize(size);
    QVERIFY2(showAndWait(view, view), "the view was never initialised");

    const QImage frame = view.grabFrame();
    const QSize framebuffer = size * kScale;
    QCOMPARE(frame.size(), framebuffer);
    // The size really drawn is checked separately, because the grabbed frame has the full
    // framebuffer size at any render scale.
    const QSize drawn = view.renderSize();
    // One pixel of slack leaves the rounding direction open. At ratio 1, 97x61 at 0.37 is
    // 35.89x22.57, so widths 35 and 36 and heights 22 and 23 pass, while a width of 34 fails.
    QVERIFY2(qAbs(drawn.width() - framebuffer.width() * scale) <= 1.0
                 && qAbs(drawn.height() - framebuffer.height() * scale) <= 1.0,
             qPrintable(QStringLiteral("drew %1x%2 for %3x%4 at %5")
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(framebuffer.width())
                            .arg(framebuffer.height())
                            .arg(scale)));
    // The last argument is the border, in framebuffer pixels, that half a texel covers, rounded
    // up: 0.5 / 0.5 gives 1, 0.5 / 0.37 = 1.35 gives 2, and 0.5 / 0.9 = 0.56 gives 1.
    const QString mismatch = probeFrameMismatch(
        frame,
        QStringLiteral("reduced-%1x%2-scale%3-ratio%4").arg(size.width()).arg(size.height()).arg(scale).arg(kScale),
        kFixedBlue, int(std::ceil(0.5 / scale)));
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestViewRender::clockFeedsTheShaderTime()
{
    QElapsedTimer wall;
    wall.start();
    // The view's clock starts at some unknown moment during construction, so readings on both
    // sides enclose it.
    const qint64 beforeConstruction = wall.elapsed();
    ProbeView view;
    const qint64 afterConstruction = wall.elapsed();
    view.resize(kOddSize);
    QVERIFY2(showAndWait(view, view), "the view was never initialised");

    // Shown again later, the view goes on with the time since its construction.
    for (const char *phase : {"first showing", "shown again"}) {
        // The limit applies to the age since construction, so the second pass goes straight on. A
        // clock restarted by the second showing would then read far below the lower bound.
        QVERIFY(
            QTest::qWaitFor([&] { return wall.elapsed() - afterConstruction >= kClockRunMs; }, int(kClockRunMs) * 2));
        const qint64 beforeGrab = wall.elapsed();
        const QImage frame = view.grabFrame();
        const qint64 afterGrab = wall.elapsed();

        // No expected blue is passed because the time is running; blue is checked against the
        // bounds below.
        const QString mismatch = probeFrameMismatch(frame, QStringLiteral("clock"));
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        const int blue = qBlue(frame.pixel(frame.width() / 2, frame.height() / 2));
        // The shortest possible age runs from the end of construction to the start of the grab,
        // the longest from the start of construction to the end of the grab. With construction
        // between 0 and 5 ms and the grab between 2010 and 2040 ms, the age lies between 2005 and
        // 2040 ms.
        const double lowest = animationTime(beforeGrab - afterConstruction) / kProbeTimeScale * 255.0;
        const double highest = animationTime(afterGrab - beforeConstruction) / kProbeTimeScale * 255.0;
        QVERIFY2(blue >= lowest - kProbeTolerance && blue <= highest + kProbeTolerance,
                 qPrintable(QStringLiteral("%1: iTime reads as %2, expected between %3 and %4")
                                .arg(QLatin1String(phase))
                                .arg(blue * kProbeTimeScale / 255.0)
                                .arg(lowest * kProbeTimeScale / 255.0)
                                .arg(highest * kProbeTimeScale / 255.0)));
        view.hide();
        view.show();
    }
}

void TestViewRender::secondInitialisationReplacesTheProgram()
{
    // Moving the view under another top-level window makes the toolkit
    // throw its context away and initialise a new one.
    QWidget first;
    QWidget second;
    first.resize(kOddSize);
    second.resize(kOddSize);
    // The view belongs to its parent widget, first one window and then the other, so it needs no
    // delete even when a check returns early.
    auto *view = new ProbeView(&first);
    view->setFixedTime(kFixedTime);
    view->resize(kOddSize);
    QVERIFY2(showAndWait(first, *view), "the view was never initialised");
    // A QPointer turns null when its object is destroyed, which is how the test later sees that
    // the old program is gone.
    const QPointer<QOpenGLShaderProgram> firstProgram = view->findChild<QOpenGLShaderProgram *>();
    QVERIFY(firstProgram);
    const QImage before = view->grabFrame();

    view->setParent(&second);
    // setParent() hides the widget, so it has to be shown again. Its new window is still hidden,
    // so nothing is initialised yet and showAndWait still reads the old count.
    view->show();
    QVERIFY2(showAndWait(second, *view), "the view was not initialised again under its new window");
    // Exactly two: a further initialisation in between would also be an error.
    QCOMPARE(view->initialisations(), 2);

    QVERIFY2(firstProgram.isNull(), "the first program outlived the second initialisation");
    const QList<QOpenGLShaderProgram *> programs = view->findChildren<QOpenGLShaderProgram *>();
    QCOMPARE(programs.size(), 1);
    QVERIFY2(programs.first()->isLinked(), "the new program is not linked");

    const QImage after = view->grabFrame();
    const QString mismatch = probeFrameMismatch(after, QStringLiteral("reinitialised"), kFixedBlue);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // With the time fixed, both frames must agree in every pixel, so no tolerance is used.
    if (after != before) {
        before.save(QStringLiteral("reinitialised-before.png"));
        after.save(QStringLiteral("reinitialised-after.png"));
        QFAIL("the picture changed with the second initialisation (frames saved as reinitialised-*.png)");
    }
}

// Written out instead of using QTEST_MAIN because QT_SCALE_FACTOR has to be set before
// QApplication is constructed.
int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", QByteArray::number(kScale));
    QApplication application(argc, argv);
    TestViewRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_viewrender.moc"
