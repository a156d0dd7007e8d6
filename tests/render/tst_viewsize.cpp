// SPDX-License-Identifier: MIT
#include "drawingviews.h"
#include "probeview.h"
#include "timebounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

constexpr QSize kWideView(480, 270); // wider than the narrowest reduced frame
constexpr int kWatchedFrames = 40;   // a second of frames at the period
constexpr qint64 kWatchedMs = 6000;  // ms, past the chooser's holds before a change

// With the probe's one-line shader the renderer keeps the period at any
// size here, so the view must stay at its full size: frames drawn straight
// into it, as before the view chose its size at all.
class TestViewSize : public QObject
{
    Q_OBJECT

private slots:
    void cheapViewStaysAtFullSize();
    void viewsShareThePeriodWhileTheyDraw();
};

void TestViewSize::cheapViewStaysAtFullSize()
{
    ProbeView view;
    view.resize(kWideView);
    QSignalSpy shown(&view, &QOpenGLWidget::frameSwapped);
    QList<QSize> drawnSizes;
    connect(&view, &QOpenGLWidget::frameSwapped, &view, [&] {
        if (!drawnSizes.contains(view.renderSize()))
            drawnSizes.append(view.renderSize());
    });
    QElapsedTimer watched;
    watched.start();
    view.show();
    QVERIFY2(QTest::qWaitFor([&] { return shown.count() >= kWatchedFrames && watched.elapsed() >= kWatchedMs; },
                             kFramesMs + int(kWatchedMs)),
             qPrintable(QStringLiteral("%1 frames shown in %2 ms").arg(shown.count()).arg(watched.elapsed())));

    const QSize full = kWideView * view.devicePixelRatioF();
    QStringList seen;
    for (const QSize size : drawnSizes)
        seen << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QVERIFY2(drawnSizes == QList<QSize>{full},
             qPrintable(QStringLiteral("drew at %1 instead of only %2x%3")
                            .arg(seen.join(QLatin1String(", ")))
                            .arg(full.width())
                            .arg(full.height())));
}

void TestViewSize::viewsShareThePeriodWhileTheyDraw()
{
    // Counted from outside: how many views draw besides this object.
    const QObject outsider;
    const auto drawing = [&] { return drawingViewCountIncluding(&outsider) - 1; };
    QCOMPARE(drawing(), 0);
    ProbeView first;
    QScopedPointer<ProbeView> second(new ProbeView);
    for (ProbeView *view : {&first, second.data()}) {
        view->resize(64, 36);
        view->show();
    }
    QTRY_COMPARE_WITH_TIMEOUT(drawing(), 2, kFramesMs);
    // Unseen, a view draws nothing and leaves the period to the others.
    first.setPictureSeen(false);
    QCOMPARE(drawing(), 1);
    first.setPictureSeen(true);
    QCOMPARE(drawing(), 2);
    second.reset();
    QCOMPARE(drawing(), 1);
}

QTEST_MAIN(TestViewSize)
#include "tst_viewsize.moc"
