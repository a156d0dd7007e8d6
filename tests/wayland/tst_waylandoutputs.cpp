// SPDX-License-Identifier: MIT
// The saver in a Wayland session follows its outputs: an output added while
// it runs gets a view of its own, and one removed leaves the others covered.
#include "programrun.h"
#include "waylandfixture.h"

#include <QtTest>

class TestWaylandOutputs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void coversAnAddedOutput();
    void keepsCoveringWhenAnOutputGoes();

private:
    WaylandFixture m_wayland;
};

void TestWaylandOutputs::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandOutputs::coversAnAddedOutput()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
    const QStringList outputs = WaylandFixture::kOutputNames;
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = m_wayland.start(corvaleExecutable(), {QStringLiteral("/s")});
    ViewClocks clocks;
    QVERIFY2(m_wayland.waitForTerrain(outputs, sinceStart, &failure, 0, &clocks), qPrintable(failure));

    QElapsedTimer sinceAdded;
    sinceAdded.start();
    const QString added = m_wayland.session()->addOutput(QSize(96, 64), &failure);
    QVERIFY2(!added.isEmpty(), qPrintable(failure));
    // A view made for it, with a clock of its own.
    QVERIFY2(m_wayland.waitForTerrain({added}, sinceAdded, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));
    // The first output's view goes on with the clock it had.
    QVERIFY2(m_wayland.waitForTerrain({outputs.at(0)}, sinceStart, &failure, 0, &clocks), qPrintable(failure));
    QVERIFY2(m_wayland.session()->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWaylandOutputs::keepsCoveringWhenAnOutputGoes()
{
    // Outputs that can go: windows of an outer session.
    QString failure;
    QVERIFY2(m_wayland.startNestedSession(&failure), qPrintable(failure));
    SwaySession *session = m_wayland.session();
    const QStringList outputs = session->outputNames();
    QCOMPARE(outputs.size(), WaylandFixture::kOutputs.size());

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = m_wayland.start(corvaleExecutable(), {QStringLiteral("/s")});
    ViewClocks clocks;
    QVERIFY2(m_wayland.waitForTerrain(outputs, sinceStart, &failure, 0, &clocks), qPrintable(failure));
    QVERIFY2(session->removeOutput(outputs.at(1), &failure), qPrintable(failure));
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    // The remaining output's view goes on with the clock it had.
    QVERIFY2(m_wayland.waitForTerrain({outputs.at(0)}, sinceStart, &failure, 0, &clocks), qPrintable(failure));
    QVERIFY2(session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWaylandOutputs)
#include "tst_waylandoutputs.moc"
