// SPDX-License-Identifier: MIT
// The saver in a Wayland session ends with 0 on a key, a click or
// sustained movement of the pointer. CTest runs the movement as a process
// of its own (CMakeLists.txt): a new function goes into one of the runs.
#include "programrun.h"
#include "waitfor.h"
#include "waylandfixture.h"

#include <QtTest>

class TestWaylandInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void endsOnInput_data();
    void endsOnInput();
    void endsOnSustainedMovement();

private:
    // Starts the saver on the second output and ends it with `input`: a
    // key, a click or movement.
    void endsAfter(const QString &input);

    WaylandFixture m_wayland;
};

void TestWaylandInput::init()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
}

void TestWaylandInput::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandInput::endsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("key") << QStringLiteral("key");
    QTest::newRow("click") << QStringLiteral("click");
}

void TestWaylandInput::endsOnSustainedMovement()
{
    endsAfter(QStringLiteral("movement"));
}

void TestWaylandInput::endsOnInput()
{
    QFETCH(QString, input);
    endsAfter(input);
}

void TestWaylandInput::endsAfter(const QString &input)
{
    const QString output = WaylandFixture::kOutputNames.at(1);
    QString failure;
    VncPointer *pointer = m_wayland.session()->pointer(output, &failure);
    QVERIFY2(pointer, qPrintable(failure));
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = m_wayland.start(corvaleExecutable(), {QStringLiteral("/s")});
    QVERIFY2(m_wayland.waitForTerrain({output}, sinceStart, &failure), qPrintable(failure));

    if (input == QLatin1String("key")) {
        QVERIFY2(m_wayland.session()->pressKey(&failure), qPrintable(failure));
    } else if (input == QLatin1String("click")) {
        QVERIFY2(pointer->clickAt(QPoint(40, 40), &failure), qPrintable(failure));
    } else {
        // Moves the toolkit may merge while a frame is drawn count once, so
        // they come well apart, and as many as it takes.
        constexpr int kMovesAtMost = 60;
        for (int move = 0; move < kMovesAtMost && saver->isRunning(); ++move) {
            QVERIFY2(pointer->moveTo(QPoint(10 + move % 100, 10 + move % 60), &failure), qPrintable(failure));
            waitFor([&] { return !saver->isRunning(); }, 250);
        }
    }
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWaylandInput)
#include "tst_waylandinput.moc"
