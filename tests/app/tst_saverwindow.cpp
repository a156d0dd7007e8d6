// SPDX-License-Identifier: MIT
#include "cursorprobe.h"
#include "saverrun.h"
#include "xresetguard.h"
#include "xtools.h"

#include <QTest>

constexpr int kToleratedMoves = 11; // mouse-move events the saver lets pass
const QPoint kParkedPointer(4, 4);  // no move target below lies here

// The saver on one small screen, started as the screensaver host would and
// ended by real X input.
class TestSaverWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsFromEveryModeArgument_data();
    void startsFromEveryModeArgument();
    void quitsOnKeyOrButton_data();
    void quitsOnKeyOrButton();
    void quitsOnTwelfthMouseMove();
    void wheelAloneDoesNotQuit();
    void hidesPointerOverWindow();

private:
    void startSaver(SaverRun &run);
    void endWithKey(SaverRun &run);

    XResetGuard m_resetGuard;
};

static QRect screenGeometry()
{
    const QList<QByteArray> size = xdotool({QStringLiteral("getdisplaygeometry")}).output.split(' ');
    if (size.size() != 2)
        return {};
    return QRect(0, 0, size.at(0).toInt(), size.at(1).toInt());
}

// Distinct points inside the screen, so that every move is a real one.
static QPoint moveTarget(int index)
{
    return QPoint(20 + 20 * index, 30 + 10 * index);
}

void TestSaverWindow::initTestCase()
{
    QVERIFY2(m_resetGuard.isConnected(), "cannot connect to the test's X display");
}

void TestSaverWindow::startSaver(SaverRun &run)
{
    QString failure;
    QVERIFY2(run.waitForWindows(1, &failure), qPrintable(failure));
    const QRect screen = screenGeometry();
    const QRect window = SaverRun::geometryOf(run.windows().first());
    QVERIFY2(
        window == screen,
        qPrintable(
            QStringLiteral("window %1 does not cover the screen %2").arg(describeRect(window), describeRect(screen))));
    QVERIFY2(run.waitForFocus(&failure), qPrintable(failure));
    QVERIFY2(run.waitForPainting(&failure), qPrintable(failure));
}

void TestSaverWindow::endWithKey(SaverRun &run)
{
    QVERIFY(run.send({QStringLiteral("key"), QStringLiteral("Escape")}));
    QString failure;
    QVERIFY2(run.waitForExitCode(0, &failure), qPrintable(failure));
}

void TestSaverWindow::startsFromEveryModeArgument_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("/s") << QStringList{"/s"};
    QTest::newRow("/S") << QStringList{"/S"};
    QTest::newRow("-s") << QStringList{"-s"};
    QTest::newRow("xs") << QStringList{"xs"};
    QTest::newRow("/save") << QStringList{"/save"};
    QTest::newRow("/s with extra words") << QStringList{"/s", "extra", "words"};
}

void TestSaverWindow::startsFromEveryModeArgument()
{
    QFETCH(QStringList, arguments);

    SaverRun run(arguments);
    startSaver(run);
    if (QTest::currentTestFailed())
        return;
    endWithKey(run);
}

void TestSaverWindow::quitsOnKeyOrButton_data()
{
    QTest::addColumn<QStringList>("input");

    QTest::newRow("letter key") << QStringList{"key", "a"};
    QTest::newRow("modifier key alone") << QStringList{"key", "Shift_L"};
    QTest::newRow("left button") << QStringList{"click", "1"};
    QTest::newRow("middle button") << QStringList{"click", "2"};
    QTest::newRow("right button") << QStringList{"click", "3"};
    QTest::newRow("side button") << QStringList{"click", "8"};
    // Sent in one burst: the window asks to quit again for every input
    // that arrives before its event loop has ended.
    QTest::newRow("several at once") << QStringList{"key",       "--delay", "0", "a",     "b",
                                                    "Control_L", "click",   "1", "click", "3"};
}

void TestSaverWindow::quitsOnKeyOrButton()
{
    QFETCH(QStringList, input);

    SaverRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(run.send(input));
    QString failure;
    QVERIFY2(run.waitForExitCode(0, &failure), qPrintable(failure));
}

void TestSaverWindow::quitsOnTwelfthMouseMove()
{
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(kParkedPointer.x()), QString::number(kParkedPointer.y())})
                .exitCode
            == 0);
    SaverRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;

    for (int move = 1; move <= kToleratedMoves; ++move) {
        QVERIFY2(run.movePointerTo(moveTarget(move)),
                 qPrintable(QStringLiteral("the saver stopped after mouse move %1 of %2; output: %3")
                                .arg(move)
                                .arg(kToleratedMoves)
                                .arg(QString::fromLocal8Bit(run.output()))));
    }
    QVERIFY2(!run.movePointerTo(moveTarget(kToleratedMoves + 1)),
             "the saver kept painting after the twelfth mouse move");
    QString failure;
    QVERIFY2(run.waitForExitCode(0, &failure), qPrintable(failure));
}

void TestSaverWindow::wheelAloneDoesNotQuit()
{
    SaverRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;

    // 4 and 5 turn the wheel up and down, 6 and 7 tilt it sideways.
    const QStringList wheelButtons{"4", "5", "4", "5", "6", "7"};
    for (const QString &button : wheelButtons) {
        QVERIFY2(run.sendAndWaitForFrames({QStringLiteral("click"), button}),
                 qPrintable(QStringLiteral("the saver stopped after wheel button %1").arg(button)));
    }
    endWithKey(run);
}

void TestSaverWindow::hidesPointerOverWindow()
{
    const CursorImage before = currentCursorImage();
    QVERIFY2(before.valid && !before.isBlank(),
             qPrintable(QStringLiteral("pointer over the bare screen: ") + before.describe()));

    SaverRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;
    const CursorImage over = waitForBlankCursor();
    QVERIFY2(over.isBlank(), qPrintable(QStringLiteral("pointer over the saver: ") + over.describe()));
    endWithKey(run);
}

QTEST_GUILESS_MAIN(TestSaverWindow)
#include "tst_saverwindow.moc"
