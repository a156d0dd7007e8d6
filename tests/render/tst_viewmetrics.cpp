// SPDX-License-Identifier: MIT
#include "animationclock.h"
#include "frameclock.h"
#include "qtcorvale.h"

#include <QScreen>
#include <QTest>

#include <cmath>

// Checks how elapsed milliseconds become animation time and how a view's size hints follow from
// the logical dots per inch. The table-driven slots run once per row, which the slot of the same
// name ending in _data supplies. Clock checks compare single-precision results with the same time
// computed in double precision. Size checks override one virtual method of the view, which makes
// the result independent of the screen, and a further test asks a plain view about its real
// screen.
class TestViewMetrics : public QObject
{
    Q_OBJECT

private slots:
    void animationTimeScalesMilliseconds_data();
    void animationTimeScalesMilliseconds();
    void clockPartsKeepTheExactTime_data();
    void clockPartsKeepTheExactTime();
    void sizeHintsFollowDotsPerInch_data();
    void sizeHintsFollowDotsPerInch();
    void liveViewUsesItsScreensDotsPerInch();
    void sizeHintFollowsOverriddenMinimum();
};

void TestViewMetrics::animationTimeScalesMilliseconds_data()
{
    // Expected values follow from 2000 ms per unit of time: 25 / 2000 = 0.0125 and 60000 / 2000 =
    // 30.
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<float>("time");
    QTest::newRow("start") << qint64(0) << 0.0f;
    QTest::newRow("one period") << qint64(25) << 0.0125f;
    QTest::newRow("1 s") << qint64(1000) << 0.5f;
    QTest::newRow("60 s") << qint64(60000) << 30.0f;
    QTest::newRow("1 h") << qint64(3600000) << 1800.0f;
    QTest::newRow("1 ms") << qint64(1) << 0.0005f;
    // Past 2^24 ms the count is no longer exact in single precision, but grows on.
    QTest::newRow("past 2^24 ms") << qint64(16777217) << 8388.608f;
}

void TestViewMetrics::animationTimeScalesMilliseconds()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(float, time);
    // QCOMPARE on floats allows a relative difference of about 1 in 100000, which near 8388.608 is
    // roughly 0.08 units.
    QCOMPARE(animationTime(elapsedMs), time);
}

void TestViewMetrics::clockPartsKeepTheExactTime_data()
{
    // The long rows add one 25 ms frame to a time at which a float can't hold it. 604800025 ms is
    // 302400.0125 units, where neighbouring floats lie 0.03125 apart, so clock.time alone would
    // drop the frame. The last row also exceeds 32 bits, hence qint64.
    QTest::addColumn<qint64>("elapsedMs");
    QTest::newRow("1 s") << qint64(1000);
    QTest::newRow("1 h") << qint64(3600000);
    QTest::newRow("past 2^24 ms") << qint64(16777217);
    QTest::newRow("7 days and a frame") << qint64(604800025);
    QTest::newRow("a year and a frame") << qint64(31536000025);
}

void TestViewMetrics::clockPartsKeepTheExactTime()
{
    QFETCH(qint64, elapsedMs);
    constexpr double kTolerance = 1e-6; // units; a frame is 0.0125
    const double exact = double(elapsedMs) / 2000.0;
    const FrameClock clock = frameClockAfter(elapsedMs);
    // iTime stays the single-precision clock; its lost part restores the rest.
    QCOMPARE(clock.time, animationTime(elapsedMs));
    // Both parts are widened before adding; a sum in single precision would round the low part
    // away again.
    QVERIFY2(std::fabs(double(clock.time) + double(clock.timeLow) - exact) <= kTolerance,
             qPrintable(QStringLiteral("%1 + %2 is not %3").arg(clock.time).arg(clock.timeLow).arg(exact, 0, 'f', 4)));
    // The sway's phase: 0.1 times the exact time, whole turns taken out.
    QVERIFY(clock.swayPhase >= 0.0f && clock.swayPhase <= 6.2831855f);
    // Comparing sines avoids repeating the reduction here: whole turns taken out of the phase
    // don't change its sine.
    QVERIFY2(std::fabs(std::sin(double(clock.swayPhase)) - std::sin(0.1 * exact)) <= kTolerance,
             qPrintable(QStringLiteral("phase %1 at time %2").arg(clock.swayPhase).arg(exact, 0, 'f', 4)));
    // A still frame at that time is told the same instant.
    const FrameClock still = frameClockAt(exact);
    QVERIFY(std::fabs(double(still.time) + double(still.timeLow) - exact) <= kTolerance);
    QCOMPARE(still.swayPhase, clock.swayPhase);
}

void TestViewMetrics::sizeHintsFollowDotsPerInch_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("preferred");
    QTest::newRow("96") << 96 << QSize(144, 96) << QSize(288, 192);
    // 97 * 3 / 2 is 145 in integer arithmetic. The preferred width is twice that truncated value,
    // 290, and not 291.
    QTest::newRow("97 truncates") << 97 << QSize(145, 97) << QSize(290, 194);
    QTest::newRow("120") << 120 << QSize(180, 120) << QSize(360, 240);
    QTest::newRow("144") << 144 << QSize(216, 144) << QSize(432, 288);
}

// A view on a screen of the given logical resolution.
class ViewAtDpi : public QtCorvale
{
public:
    explicit ViewAtDpi(int dpi)
        : m_dpi(dpi)
    {
    }

protected:
    // QWidget answers logicalDpiX() and logicalDpiY() through this virtual. The other metrics go
    // to the base class, so width, height and pixel ratio stay real.
    int metric(PaintDeviceMetric metric) const override
    {
        if (metric == PdmDpiX || metric == PdmDpiY)
            return m_dpi;
        return QtCorvale::metric(metric);
    }

private:
    int m_dpi;
};

void TestViewMetrics::sizeHintsFollowDotsPerInch()
{
    QFETCH(int, dpi);
    QFETCH(QSize, minimum);
    QFETCH(QSize, preferred);
    ViewAtDpi view(dpi);
    // Shows that the override is in effect before the hints are judged by it.
    QCOMPARE(view.logicalDpiX(), dpi);
    QCOMPARE(view.minimumSizeHint(), minimum);
    QCOMPARE(view.sizeHint(), preferred);
}

void TestViewMetrics::liveViewUsesItsScreensDotsPerInch()
{
    QtCorvale view;
    QScreen *screen = view.screen();
    QVERIFY(screen);
    // One and a half inches by one inch, at the screen's logical resolution.
    const int dpiX = qRound(screen->logicalDotsPerInchX());
    const int dpiY = qRound(screen->logicalDotsPerInchY());
    QCOMPARE(view.minimumSizeHint(), QSize(dpiX * 3 / 2, dpiY));
    QCOMPARE(view.sizeHint(), QSize(dpiX * 3 / 2, dpiY) * 2);
}

class WideView : public QtCorvale
{
public:
    // 101x33 is not in the 3:2 shape of the default hint, so a doubled 202x66 can only come from
    // this override.
    QSize minimumSizeHint() const override { return QSize(101, 33); }
};

void TestViewMetrics::sizeHintFollowsOverriddenMinimum()
{
    WideView view;
    QCOMPARE(view.sizeHint(), QSize(202, 66));
}

QTEST_MAIN(TestViewMetrics)
#include "tst_viewmetrics.moc"
