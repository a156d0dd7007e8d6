// SPDX-License-Identifier: MIT
#include "qtcorvale.h"
#include "residentmemory.h"
#include "timebounds.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

constexpr QSize kViewSize(32, 32);       // pixels: the terrain shader is costly on llvmpipe
constexpr QSize kWindowSize(48, 48);     // pixels, each of the two top-level windows
constexpr int kRecreations = 200;        // moves between the two windows
constexpr int kWarmUp = 20;              // moves before memory is first measured
constexpr int kPictureEvery = 50;        // moves between looks at the picture
constexpr qint64 kGrowthBoundKiB = 4096; // KiB, allocator noise after warm-up
constexpr int kMinimumColours = 8;       // sky, haze and rock give many more

// A view moved from one top-level window into another gets a new OpenGL
// context from the toolkit and initialises itself again. Doing that many
// times must leave one shader program, a drawn picture and no growth in
// memory.
class TestContextRecreation : public QObject
{
    Q_OBJECT

private slots:
    void manyMovesBetweenWindowsLeaveOneProgramAndNoGrowth();
};

// Empty when the frame is a picture; otherwise why it is not, and the frame
// is saved for a look.
static QString pictureMismatch(const QImage &frame, int move)
{
    QSet<QRgb> colours;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            colours.insert(frame.pixel(x, y));
    }
    if (colours.size() >= kMinimumColours)
        return {};
    const QString file = QStringLiteral("recreation-move%1-actual.png").arg(move);
    frame.save(file);
    return QStringLiteral(
               "after move %1 the view shows %2 colour(s), a plain area instead of the terrain (saved as %3)")
        .arg(move)
        .arg(colours.size())
        .arg(file);
}

void TestContextRecreation::manyMovesBetweenWindowsLeaveOneProgramAndNoGrowth()
{
    QWidget windows[2];
    for (QWidget &window : windows) {
        window.resize(kWindowSize);
        window.show();
    }
    QtCorvale view(&windows[0]);
    view.resize(kViewSize);
    QSignalSpy frames(&view, &QOpenGLWidget::frameSwapped);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(view.context() && frames.count() > 0, kInProcessMs);

    qint64 warmResidentKiB = 0;
    QElapsedTimer clock;
    clock.start();
    for (int move = 1; move <= kRecreations; ++move) {
        const QOpenGLContext *before = view.context();
        frames.clear();
        view.setParent(&windows[move % 2]);
        view.show();
        QTRY_VERIFY2_WITH_TIMEOUT(
            view.context() && view.context() != before && frames.count() > 0,
            qPrintable(QStringLiteral("move %1 gave the view no new context and frame").arg(move)), kInProcessMs);

        const int programs = view.findChildren<QOpenGLShaderProgram *>().size();
        QVERIFY2(
            programs == 1,
            qPrintable(
                QStringLiteral("after move %1 the view holds %2 shader programs, expected 1").arg(move).arg(programs)));
        if (move % kPictureEvery == 0) {
            const QString mismatch = pictureMismatch(view.grabFramebuffer(), move);
            QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
        }
        if (move == kWarmUp)
            warmResidentKiB = residentKiB();
    }

    const qint64 endResidentKiB = residentKiB();
    QVERIFY2(warmResidentKiB > 0 && endResidentKiB > 0, "cannot read VmRSS from /proc/self/status");
    qInfo("%d moves in %lld ms; resident %lld KiB after %d moves, %lld KiB at the end", kRecreations, clock.elapsed(),
          warmResidentKiB, kWarmUp, endResidentKiB);
#ifdef __SANITIZE_ADDRESS__
    // Everything above was checked; only the growth bound cannot hold here.
    QSKIP("AddressSanitizer keeps freed memory in quarantine, so resident memory grows by design; "
          "its leak check at exit covers this build instead");
#endif
    QVERIFY2(endResidentKiB - warmResidentKiB < kGrowthBoundKiB,
             qPrintable(QStringLiteral("resident memory grew by %1 KiB over %2 moves after warm-up (bound %3 KiB)")
                            .arg(endResidentKiB - warmResidentKiB)
                            .arg(kRecreations - kWarmUp)
                            .arg(kGrowthBoundKiB)));
}

QTEST_MAIN(TestContextRecreation)
#include "tst_contextrecreation.moc"
