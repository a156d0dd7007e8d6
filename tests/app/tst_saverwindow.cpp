// SPDX-License-Identifier: MIT
#include "cursorprobe.h"
#include "programrun.h"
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
    void startSaver(ProgramRun &run);
    void endWithKey(ProgramRun &run);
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
    QVERIFY2(!screenGeometry().isEmpty(), "cannot read the size of the test's X display");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

void TestSaverWindow::startSaver(ProgramRun &run)
{
    QString failure;
    QVERIFY2(run.waitForWindows(1, &failure), qPrintable(failure));
    const QRect screen = screenGeometry();
    const QRect window = windowGeometry(run.windows().first());
    QVERIFY2(
        window == screen,
        qPrintable(
            QStringLiteral("window %1 does not cover the screen %2").arg(describeRect(window), describeRect(screen))));
    QVERIFY2(run.waitForKeyboard(&failure), qPrintable(failure));
    QVERIFY2(run.watchFrames(run.windows().first().toULongLong(), &failure), qPrintable(failure));
    QVERIFY2(run.waitForFrames(&failure), qPrintable(failure));
}

void TestSaverWindow::endWithKey(ProgramRun &run)
{
    QString failure;
    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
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

    ProgramRun run(arguments);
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

    ProgramRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;
    QString failure;
    QVERIFY2(run.send(input, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSaverWindow::quitsOnTwelfthMouseMove()
{
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(kParkedPointer.x()), QString::number(kParkedPointer.y())})
                .exitCode
            == 0);
    ProgramRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;

    QString failure;
    for (int move = 1; move <= kToleratedMoves; ++move) {
        QVERIFY2(run.movePointerTo(moveTarget(move), &failure),
                 qPrintable(QStringLiteral("the saver stopped after mouse move %1 of %2: %3")
                                .arg(move)
                                .arg(kToleratedMoves)
                                .arg(failure)));
    }
    QVERIFY2(!run.movePointerTo(moveTarget(kToleratedMoves + 1), &failure),
             "the saver kept painting after the twelfth mouse move");
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSaverWindow::wheelAloneDoesNotQuit()
{
    ProgramRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;

    // 4 and 5 turn the wheel up and down, 6 and 7 tilt it sideways.
    const QStringList wheelButtons{"4", "5", "4", "5", "6", "7"};
    QString failure;
    for (const QString &button : wheelButtons) {
        QVERIFY2(run.sendAndWaitForFrames({QStringLiteral("click"), button}, &failure),
                 qPrintable(QStringLiteral("the saver stopped after wheel button %1: %2").arg(button, failure)));
    }
    endWithKey(run);
}

void TestSaverWindow::hidesPointerOverWindow()
{
    const CursorImage before = currentCursorImage();
    QVERIFY2(before.valid && !before.isBlank(),
             qPrintable(QStringLiteral("pointer over the bare screen: ") + before.describe()));

    ProgramRun run({QStringLiteral("/s")});
    startSaver(run);
    if (QTest::currentTestFailed())
        return;
    const CursorImage over = waitForBlankCursor();
    QVERIFY2(over.isBlank(), qPrintable(QStringLiteral("pointer over the saver: ") + over.describe()));
    endWithKey(run);
}

QTEST_GUILESS_MAIN(TestSaverWindow)
#include "tst_saverwindow.moc"
