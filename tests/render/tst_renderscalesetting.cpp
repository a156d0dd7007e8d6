// SPDX-License-Identifier: MIT
// CORVALE_RENDER_SCALE: the values that pin the scale, and the one line a
// bad value gets.
#include "renderscalesetting.h"

#include <QTest>

// Feeds raw values to renderScaleSettingOf and checks the scale, whether a problem is reported and
// how that message reads. The value is passed as an argument, so the process environment plays no
// part.
class TestRenderScaleSetting : public QObject
{
    Q_OBJECT

private slots:
    void readsTheVariable_data();
    void readsTheVariable();
};

void TestRenderScaleSetting::readsTheVariable_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("pinned"); // 0: adaptive
    QTest::addColumn<bool>("refused");

    // Unset and "0" both give a scale of 0; only the refused column tells adaptive by default from
    // a rejected value.
    QTest::newRow("unset") << QByteArray() << 0.0 << false;
    QTest::newRow("full size") << QByteArray("1") << 1.0 << false;
    QTest::newRow("half") << QByteArray("0.5") << 0.5 << false;
    QTest::newRow("exponent") << QByteArray("2.5e-1") << 0.25 << false;
    QTest::newRow("spaced") << QByteArray(" 0.75 ") << 0.75 << false;
    QTest::newRow("zero") << QByteArray("0") << 0.0 << true;
    QTest::newRow("negative") << QByteArray("-0.5") << 0.0 << true;
    QTest::newRow("above one") << QByteArray("1.5") << 0.0 << true;
    // Comparisons with nan are false, so a check that only rejects values below or above the
    // limits would let it through.
    QTest::newRow("not a number") << QByteArray("nan") << 0.0 << true;
    QTest::newRow("infinite") << QByteArray("inf") << 0.0 << true;
    QTest::newRow("word") << QByteArray("half") << 0.0 << true;
    QTest::newRow("percent") << QByteArray("50%") << 0.0 << true;
    QTest::newRow("line break and escape") << QByteArray("0.5\n\x1b[2J") << 0.0 << true;
    // Far longer than the 200 characters the message must stay under, so it cannot be quoted
    // whole.
    QTest::newRow("long") << QByteArray(5000, '9') << 0.0 << true;
}

void TestRenderScaleSetting::readsTheVariable()
{
    QFETCH(QByteArray, value);
    QFETCH(double, pinned);
    QFETCH(bool, refused);

    const RenderScaleSetting setting = renderScaleSettingOf(value);
    QCOMPARE(setting.pinnedScale, pinned);
    QCOMPARE(!setting.problem.isEmpty(), refused);
    if (!refused)
        return;
    QVERIFY2(setting.problem.startsWith(QLatin1String("CORVALE_RENDER_SCALE must be")), qPrintable(setting.problem));
    QVERIFY2(setting.problem.size() < 200, qPrintable(setting.problem));
    // Printable ASCII only: a line break or escape byte copied from the value would fail here.
    for (const QChar c : setting.problem)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(setting.problem));
}

QTEST_APPLESS_MAIN(TestRenderScaleSetting)
#include "tst_renderscalesetting.moc"
