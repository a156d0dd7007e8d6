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
    // Waits until the saver covers the screen, paints and has the keys.
    bool startSaver(ProgramRun &run, QString *failure);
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

static QList<QPoint> toleratedMoves()
{
    QList<QPoint> targets;
    for (int move = 1; move <= kToleratedMoves; ++move)
        targets.append(moveTarget(move));
    return targets;
}

void TestSaverWindow::initTestCase()
{
    QVERIFY2(!screenGeometry().isEmpty(), "cannot read the size of the test's X display");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

bool TestSaverWindow::startSaver(ProgramRun &run, QString *failure)
{
    if (!run.waitForPaintingWindows(1, failure))
        return false;
    const QRect screen = screenGeometry();
    const QRect window = windowGeometry(run.windows().first());
    if (window != screen) {
        *failure =
            QStringLiteral("window %1 does not cover the screen %2").arg(describeRect(window), describeRect(screen));
        return false;
    }
    return run.waitForKeyboard(failure);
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
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));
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
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));
    QVERIFY2(run.send(input, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSaverWindow::quitsOnTwelfthMouseMove()
{
    QVERIFY(movePointer(kParkedPointer));
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));

    QVERIFY2(run.movePointerThrough(toleratedMoves(), &failure),
             qPrintable(QStringLiteral("the saver stopped painting: ") + failure));
    QVERIFY2(!run.movePointerTo(moveTarget(kToleratedMoves + 1), &failure),
             "the saver kept painting after the twelfth mouse move");
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSaverWindow::wheelAloneDoesNotQuit()
{
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));

    // 4 and 5 turn the wheel up and down, 6 and 7 tilt it sideways.
    const QStringList wheelButtons{"4", "5", "4", "5", "6", "7"};
    for (const QString &button : wheelButtons) {
        QVERIFY2(run.sendAndWaitForFrames({QStringLiteral("click"), button}, &failure),
                 qPrintable(QStringLiteral("the saver stopped after wheel button %1: %2").arg(button, failure)));
    }
    endWithKey(run);
}

void TestSaverWindow::hidesPointerOverWindow()
{
    const CursorImage before = currentCursorImage();
    QVERIFY2(before.isShown(), qPrintable(QStringLiteral("pointer over the bare screen: ") + before.describe()));

    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));
    const CursorImage over = waitForBlankCursor();
    QVERIFY2(over.isBlank(), qPrintable(QStringLiteral("pointer over the saver: ") + over.describe()));
    endWithKey(run);
}

QTEST_GUILESS_MAIN(TestSaverWindow)
#include "tst_saverwindow.moc"
