// SPDX-License-Identifier: MIT
// The saver and the background in a Wayland session draw nothing while
// their outputs are off, and draw again once they are on, through a build
// with a stand-in for the compositor's word on output power
// (outputpowerstandin.cpp).
#include "drawingwatch.h"
#include "programrun.h"
#include "waitfor.h"
#include "waylandfixture.h"

#include <QFile>
#include <QtTest>

namespace {

constexpr int kSpanMs = 3000; // ms, each span the CPU is measured over

} // namespace

class TestWaylandOutputPower : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsNothingWhileTheOutputIsOff_data();
    void drawsNothingWhileTheOutputIsOff();

private:
    WaylandFixture m_wayland;
};

void TestWaylandOutputPower::init()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
}

void TestWaylandOutputPower::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandOutputPower::drawsNothingWhileTheOutputIsOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("saver") << QStringList{QStringLiteral("/s")};
    if (CORVALE_LAYER_SHELL)
        QTest::newRow("background") << QStringList{QStringLiteral("/s"), QStringLiteral("--background")};
}

void TestWaylandOutputPower::drawsNothingWhileTheOutputIsOff()
{
    QFETCH(QStringList, arguments);
    const QString powerFile = m_wayland.filePath(QStringLiteral("power"));
    QFile::remove(powerFile);
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = m_wayland.start(qEnvironmentVariable("CORVALE_OUTPUT_POWER_STANDIN"), arguments,
                                        {QStringLiteral("CORVALE_OUTPUT_POWER_FILE=") + powerFile});
    QString failure;
    QVERIFY2(m_wayland.waitForTerrain(WaylandFixture::kOutputNames, sinceStart, &failure), qPrintable(failure));

    const auto cpuOver = [&](int spanMs) {
        const double before = cpuMsOf(saver->pid());
        waitFor([&] { return !saver->isRunning(); }, spanMs);
        return cpuMsOf(saver->pid()) - before;
    };
    const double seenMs = cpuOver(kSpanMs);
    QFile file(powerFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("off\n") == 4);
    file.close();
    cpuOver(kSpanMs / 3); // the frame in hand, and the next look
    const double offMs = cpuOver(kSpanMs);
    QVERIFY(QFile::remove(powerFile));
    cpuOver(kSpanMs / 3);
    const double onAgainMs = cpuOver(kSpanMs);
    qInfo("CPU over %d ms: %.0f ms seen, %.0f ms off, %.0f ms on again", kSpanMs, seenMs, offMs, onAgainMs);
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(offMs * kUnseenTicksPerSeenTick <= seenMs, "the saver drew on while its outputs were off");
    QVERIFY2(offMs * kUnseenTicksPerSeenTick <= onAgainMs, "the saver did not draw again once its outputs were on");
}

QTEST_MAIN(TestWaylandOutputPower)
#include "tst_waylandoutputpower.moc"
