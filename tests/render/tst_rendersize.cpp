// SPDX-License-Identifier: MIT
#include "adaptiverendersize.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>

constexpr double kPeriodMs = 25.0;      // the views' repaint period
constexpr int kFloorWidth = 320;        // device pixels, the narrowest a view draws at
constexpr double kMostPerStepUp = 1.12; // width growth a viewer does not notice

// A renderer as the chooser sees it: the shader's cost per pixel, which may
// change over time and jitter, and what presenting a frame costs.
struct Renderer
{
    std::function<double(double seconds)> msPerPixel;
    double presentMs = 0.0;
    double jitter = 0.0; // the shader's cost varies by up to this share either way
};

struct Change
{
    double atSeconds;
    QSize from;
    QSize to;
};

// Runs frames for the given time: each lasts its cost or the period,
// whichever is longer, as the view's timer and paint make it.
static QVector<Change> fly(AdaptiveRenderSize &chooser, const Renderer &renderer, double seconds, double *clockMs,
                           quint32 seed = 1)
{
    QRandomGenerator random(seed);
    QVector<Change> changes;
    const double endMs = *clockMs + seconds * 1000.0;
    while (*clockMs < endMs) {
        const QSize size = chooser.renderSize();
        const double noise = 1.0 + renderer.jitter * (2.0 * random.generateDouble() - 1.0);
        const double shaderMs = renderer.msPerPixel(*clockMs / 1000.0) * size.width() * size.height() * noise;
        const double frameMs = shaderMs + renderer.presentMs;
        *clockMs += std::max(frameMs, kPeriodMs);
        if (chooser.addFrame({size, shaderMs, frameMs}, qint64(*clockMs)))
            changes.append({*clockMs / 1000.0, size, chooser.renderSize()});
    }
    return changes;
}

static double shaderMsAt(const AdaptiveRenderSize &chooser, double msPerPixel)
{
    return msPerPixel * chooser.renderSize().width() * chooser.renderSize().height();
}

static std::function<double(double)> constant(double msPerPixel)
{
    return [msPerPixel](double) { return msPerPixel; };
}

class TestRenderSize : public QObject
{
    Q_OBJECT

private slots:
    void settles_data();
    void settles();
    void firstSizeComesFromTheProbe();
    void holdsStillUnderJitter();
    void followsTheMachineWhenBusierAndQuieter();
    void viewsOnOneThreadShareThePeriod();
    void keepsTheViewsAspect_data();
    void keepsTheViewsAspect();
};

void TestRenderSize::settles_data()
{
    QTest::addColumn<QSize>("full");
    QTest::addColumn<double>("msPerPixel");
    QTest::addColumn<double>("presentMs");
    QTest::addColumn<QSize>("expected"); // empty: the size that fits, whatever it is

    // Full HD in 10 ms: nothing to gain.
    QTest::newRow("renderer keeps up") << QSize(1920, 1080) << 10.0 / (1920 * 1080) << 4.0 << QSize(1920, 1080);
    QTest::newRow("shader too slow, presenting cheap") << QSize(1920, 1080) << 0.0004 << 5.0 << QSize();
    // Presenting alone outlasts the period: the shader gets a share of it.
    QTest::newRow("presenting dominates, 4K") << QSize(3840, 2160) << 0.0006 << 600.0 << QSize();
    QTest::newRow("too slow even at the floor") << QSize(1920, 1080) << 0.01 << 5.0 << QSize(320, 180);
    QTest::newRow("narrower than the floor") << QSize(300, 200) << 0.01 << 5.0 << QSize(300, 200);
}

void TestRenderSize::settles()
{
    QFETCH(QSize, full);
    QFETCH(double, msPerPixel);
    QFETCH(double, presentMs);
    QFETCH(QSize, expected);

    AdaptiveRenderSize chooser;
    double clockMs = 0.0;
    chooser.setFullSize(full, 0);
    fly(chooser, {constant(msPerPixel), presentMs}, 60.0, &clockMs);

    const QSize chosen = chooser.renderSize();
    if (!expected.isEmpty()) {
        QCOMPARE(chosen, expected);
        return;
    }
    const double budget = AdaptiveRenderSize::shaderBudgetMs(presentMs);
    const double shaderMs = shaderMsAt(chooser, msPerPixel);
    QVERIFY2(shaderMs <= budget * 1.25,
             qPrintable(QStringLiteral("%1x%2 costs %3 ms, the budget is %4 ms")
                            .arg(chosen.width())
                            .arg(chosen.height())
                            .arg(shaderMs)
                            .arg(budget)));
    // Not smaller than it needs to be: a tenth wider would not have fitted.
    QVERIFY2(chosen.width() == kFloorWidth || shaderMs * 1.1 * 1.1 > budget * 0.85,
             qPrintable(QStringLiteral("%1x%2 costs only %3 ms of %4")
                            .arg(chosen.width())
                            .arg(chosen.height())
                            .arg(shaderMs)
                            .arg(budget)));
    QVERIFY(chosen.width() >= kFloorWidth);
}

void TestRenderSize::firstSizeComesFromTheProbe()
{
    const double msPerPixel = 0.0001; // 4K in 0.8 s
    AdaptiveRenderSize probed;
    probed.setProbedCost(msPerPixel * 1e6, 0);
    probed.setFullSize(QSize(3840, 2160), 0);
    QVERIFY2(
        shaderMsAt(probed, msPerPixel) <= kPeriodMs,
        qPrintable(QStringLiteral("the first frame's shader would take %1 ms").arg(shaderMsAt(probed, msPerPixel))));
    QVERIFY(probed.renderSize().width() >= kFloorWidth);

    // Presenting a 4K frame alone outlasts the period: once frames tell, the
    // view goes to the size that presenting leaves room for, in one step.
    double clockMs = 0.0;
    const QVector<Change> changes = fly(probed, {constant(msPerPixel), 600.0}, 10.0, &clockMs);
    const double budget = AdaptiveRenderSize::shaderBudgetMs(600.0);
    QVERIFY2(changes.size() == 1 && shaderMsAt(probed, msPerPixel) <= budget
                 && shaderMsAt(probed, msPerPixel) * 1.1 * 1.1 > budget * 0.85,
             qPrintable(QStringLiteral("%1 changes to %2 wide, costing %3 ms of %4")
                            .arg(changes.size())
                            .arg(probed.renderSize().width())
                            .arg(shaderMsAt(probed, msPerPixel))
                            .arg(budget)));

    AdaptiveRenderSize unprobed;
    unprobed.setFullSize(QSize(3840, 2160), 0);
    QCOMPARE(unprobed.renderSize(), QSize(3840, 2160));
}

void TestRenderSize::holdsStillUnderJitter()
{
    for (quint32 seed : {1u, 2u, 3u}) {
        AdaptiveRenderSize chooser;
        double clockMs = 0.0;
        chooser.setProbedCost(0.0004 * 1e6, 0);
        chooser.setFullSize(QSize(1920, 1080), 0);
        const Renderer renderer{constant(0.0004), 40.0, 0.3};
        fly(chooser, renderer, 20.0, &clockMs, seed);
        const QVector<Change> changes = fly(chooser, renderer, 120.0, &clockMs, seed);
        QString seen;
        for (const Change &change : changes)
            seen += QStringLiteral(" %1 s: %2 -> %3;")
                        .arg(change.atSeconds)
                        .arg(change.from.width())
                        .arg(change.to.width());
        // Settled: at most a rung back and forth in two minutes, never a pumping.
        QVERIFY2(changes.size() <= 2, qPrintable(QStringLiteral("seed %1, changes:%2").arg(seed).arg(seen)));
    }
}

void TestRenderSize::followsTheMachineWhenBusierAndQuieter()
{
    const double quiet = 0.00005; // Full HD in 100 ms
    Renderer renderer{[&](double seconds) { return seconds >= 30.0 && seconds < 60.0 ? 3.0 * quiet : quiet; }, 5.0,
                      0.1};
    AdaptiveRenderSize chooser;
    double clockMs = 0.0;
    chooser.setFullSize(QSize(1920, 1080), 0);
    fly(chooser, renderer, 30.0, &clockMs);
    const QSize settled = chooser.renderSize();

    const QVector<Change> busy = fly(chooser, renderer, 30.0, &clockMs);
    const QSize whileBusy = chooser.renderSize();
    QVERIFY2(whileBusy.width() < settled.width(),
             qPrintable(QStringLiteral("stayed at %1 wide while three times as busy").arg(whileBusy.width())));
    QVERIFY2(!busy.isEmpty() && busy.first().atSeconds < 35.0, "took more than five seconds to step down");

    const QVector<Change> quietAgain = fly(chooser, renderer, 120.0, &clockMs);
    QVERIFY2(qAbs(chooser.renderSize().width() - settled.width()) <= settled.width() / 8,
             qPrintable(QStringLiteral("back at %1 wide instead of about %2")
                            .arg(chooser.renderSize().width())
                            .arg(settled.width())));
    double previous = 0.0;
    for (const Change &change : quietAgain) {
        // Up by small steps, each after a pause.
        QVERIFY2(
            change.to.width() <= change.from.width() * kMostPerStepUp,
            qPrintable(QStringLiteral("stepped from %1 to %2 wide").arg(change.from.width()).arg(change.to.width())));
        QVERIFY2(change.atSeconds - previous >= 2.0,
                 qPrintable(QStringLiteral("changed again at %1 s").arg(change.atSeconds)));
        previous = change.atSeconds;
    }
}

void TestRenderSize::viewsOnOneThreadShareThePeriod()
{
    // Two screens: their views draw one after the other on one thread, so a
    // round lasts both frames, and a key waits for both.
    const double msPerPixel = 0.0001; // Full HD in 200 ms
    const double presentMs = 2.0;
    const QSize screen(1920, 1080);
    AdaptiveRenderSize left;
    AdaptiveRenderSize right;
    for (AdaptiveRenderSize *chooser : {&left, &right}) {
        chooser->setPeriodMs(kPeriodMs / 2);
        chooser->setProbedCost(msPerPixel * 1e6, 0);
        chooser->setFullSize(screen, 0);
    }
    double clockMs = 0.0;
    while (clockMs < 60000.0) {
        AdaptiveRenderSize::Frame frames[2];
        double roundMs = 0.0;
        for (int k = 0; k < 2; ++k) {
            const QSize size = (k ? right : left).renderSize();
            const double shaderMs = msPerPixel * size.width() * size.height();
            frames[k] = {size, shaderMs, shaderMs + presentMs};
            roundMs += frames[k].frameMs;
        }
        clockMs += std::max(roundMs, kPeriodMs);
        left.addFrame(frames[0], qint64(clockMs));
        right.addFrame(frames[1], qint64(clockMs));
    }
    // Neither starves the other.
    QCOMPARE(left.renderSize(), right.renderSize());
    const double roundMs = 2.0 * (shaderMsAt(left, msPerPixel) + presentMs);
    QVERIFY2(
        roundMs <= kPeriodMs * 1.25,
        qPrintable(
            QStringLiteral("both views at %1 wide take %2 ms a round").arg(left.renderSize().width()).arg(roundMs)));

    // One view alone on the same screen takes the whole period.
    AdaptiveRenderSize alone;
    alone.setProbedCost(msPerPixel * 1e6, 0);
    alone.setFullSize(screen, 0);
    double aloneClockMs = 0.0;
    fly(alone, {constant(msPerPixel), presentMs}, 60.0, &aloneClockMs);
    QVERIFY2(alone.renderSize().width() > left.renderSize().width(),
             qPrintable(QStringLiteral("alone %1 wide, sharing %2 wide")
                            .arg(alone.renderSize().width())
                            .arg(left.renderSize().width())));
}

void TestRenderSize::keepsTheViewsAspect_data()
{
    QTest::addColumn<QSize>("full");
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("3840x2160") << QSize(3840, 2160);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("portrait 1080x1920") << QSize(1080, 1920);
    QTest::newRow("ultra-wide 3440x1440") << QSize(3440, 1440);
}

void TestRenderSize::keepsTheViewsAspect()
{
    QFETCH(QSize, full);
    // Ever slower renderers walk the whole ladder down to the floor.
    for (double msPerPixel = 1e-5; msPerPixel < 1.0; msPerPixel *= 1.3) {
        AdaptiveRenderSize chooser;
        chooser.setProbedCost(msPerPixel * 1e6, 0);
        chooser.setFullSize(full, 0);
        const QSize size = chooser.renderSize();
        const double exactHeight = double(size.width()) * full.height() / full.width();
        QVERIFY2(qAbs(size.height() - exactHeight) <= 1.0,
                 qPrintable(QStringLiteral("%1x%2 for %3x%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(full.width())
                                .arg(full.height())));
        QVERIFY(size.width() >= kFloorWidth && size.width() <= full.width());
    }
}

QTEST_APPLESS_MAIN(TestRenderSize)
#include "tst_rendersize.moc"
