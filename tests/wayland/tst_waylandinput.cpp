// SPDX-License-Identifier: MIT
// The saver in a Wayland session ends with 0 on a key, a click or
// sustained movement of the pointer, and lets its last frames be answered
// before its windows go. CTest runs the movement and the last frames as
// processes of their own (CMakeLists.txt): a new function goes into one of
// the runs.
#include "frameanswers.h"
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
    void endsAfterItsLastFramesAreAnswered();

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

// The toolkit handles the answers to its frames on a thread of its own and
// aborts when a window goes while its last frame is being answered; the
// saver waits for that answer first. Outputs that refresh slowly answer
// each frame late, so that one is nearly always waiting when the key comes.
void TestWaylandInput::endsAfterItsLastFramesAreAnswered()
{
    QString failure;
    for (int i = 0; i < WaylandFixture::kOutputs.size(); ++i) {
        const QSize size = WaylandFixture::kOutputs.at(i);
        QVERIFY2(m_wayland.session()->command({QStringLiteral("output"), WaylandFixture::kOutputNames.at(i),
                                               QStringLiteral("mode"),
                                               QStringLiteral("%1x%2@20Hz").arg(size.width()).arg(size.height())},
                                              &failure),
                 qPrintable(failure));
    }
    ProgramRun *saver =
        m_wayland.start(corvaleExecutable(), {QStringLiteral("/s")}, {QStringLiteral("WAYLAND_DEBUG=client")});
    constexpr int kAnsweredFrames = 20; // the toolkit's and ours: a few frames shown
    QVERIFY2(waitFor([&] { return frameAnswersIn(saver->errorOutput()).answered >= kAnsweredFrames; }, kPictureMs),
             qPrintable(saver->describe()));

    QVERIFY2(m_wayland.session()->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
    const FrameAnswers answers = frameAnswersIn(saver->errorOutput());
    QVERIFY2(answers.unansweredAtSurfaceEnd.isEmpty(),
             qPrintable(QStringLiteral("frames still waiting for an answer when their surface went: %1")
                            .arg(answers.unansweredAtSurfaceEnd.join(QStringLiteral(", ")))));
}

QTEST_MAIN(TestWaylandInput)
#include "tst_waylandinput.moc"
