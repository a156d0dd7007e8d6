// SPDX-License-Identifier: MIT
#include "animationclock.h"
#include "qtcorvale.h"
#include "viewsize.h"

#include <QTest>

class TestViewMetrics : public QObject
{
    Q_OBJECT

private slots:
    void animationTimeScalesMilliseconds_data();
    void animationTimeScalesMilliseconds();
    void sizeHintsFollowDotsPerInch_data();
    void sizeHintsFollowDotsPerInch();
    void liveViewUsesItsScreensDotsPerInch();
    void sizeHintFollowsOverriddenMinimum();
};

void TestViewMetrics::animationTimeScalesMilliseconds_data()
{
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
    QCOMPARE(animationTime(elapsedMs), time);
}

void TestViewMetrics::sizeHintsFollowDotsPerInch_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("preferred");
    QTest::newRow("96") << 96 << QSize(144, 96) << QSize(288, 192);
    QTest::newRow("97 truncates") << 97 << QSize(145, 97) << QSize(290, 194);
    QTest::newRow("120") << 120 << QSize(180, 120) << QSize(360, 240);
    QTest::newRow("144") << 144 << QSize(216, 144) << QSize(432, 288);
}

void TestViewMetrics::sizeHintsFollowDotsPerInch()
{
    QFETCH(int, dpi);
    QFETCH(QSize, minimum);
    QFETCH(QSize, preferred);
    QCOMPARE(minimumViewSize(dpi, dpi), minimum);
    QCOMPARE(minimumViewSize(dpi, dpi) * kPreferredViewScale, preferred);
}

void TestViewMetrics::liveViewUsesItsScreensDotsPerInch()
{
    QtCorvale view;
    const QSize minimum = minimumViewSize(view.logicalDpiX(), view.logicalDpiY());
    QCOMPARE(view.minimumSizeHint(), minimum);
    QCOMPARE(view.sizeHint(), minimum * 2);
}

class WideView : public QtCorvale
{
public:
    QSize minimumSizeHint() const override { return QSize(101, 33); }
};

void TestViewMetrics::sizeHintFollowsOverriddenMinimum()
{
    WideView view;
    QCOMPARE(view.sizeHint(), QSize(202, 66));
}

QTEST_MAIN(TestViewMetrics)
#include "tst_viewmetrics.moc"
