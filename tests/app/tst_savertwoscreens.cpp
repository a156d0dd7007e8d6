// SPDX-License-Identifier: MIT
#include "cursorprobe.h"
#include "privatexserver.h"
#include "programrun.h"
#include "xtools.h"

#include <QScopedPointer>
#include <QTest>

constexpr int kToleratedMoves = 11; // mouse-move events each window lets pass
const QList<QRect> kScreens{QRect(0, 0, 200, 150), QRect(200, 0, 200, 150)};
const QPoint kParkedPointer(4, 4); // on the first screen; no move target lies here

// The saver on two screens side by side, in a nested X server of its own.
class TestSaverTwoScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensOneWindowPerScreen();
    void countsMovesPerWindow_data();
    void countsMovesPerWindow();

private:
    // Waits until the saver covers both screens, paints and has the keys.
    bool startSaver(ProgramRun &run, QString *failure);

    QScopedPointer<PrivateXServer> m_display;
};

// Distinct points inside one screen, so that every move is a real one.
static QPoint moveTarget(int screen, int index)
{
    return kScreens.at(screen).topLeft() + QPoint(10 + 15 * index, 10 + 10 * index);
}

void TestSaverTwoScreens::initTestCase()
{
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
    // The program, xdotool and the probes all work on the nested server.
    m_display.reset(new PrivateXServer(kScreens));
    QVERIFY2(m_display->isReady(), qPrintable(m_display->failure()));
}

bool TestSaverTwoScreens::startSaver(ProgramRun &run, QString *failure)
{
    if (!run.waitForPaintingWindows(kScreens.size(), failure))
        return false;
    QStringList geometries;
    for (const QString &window : run.windows())
        geometries << describeRect(windowGeometry(window));
    for (const QRect &screen : kScreens) {
        if (!geometries.contains(describeRect(screen))) {
            *failure = QStringLiteral("no window covers the screen %1; windows: %2")
                           .arg(describeRect(screen), geometries.join(QStringLiteral(", ")));
            return false;
        }
    }
    return run.waitForKeyboard(failure);
}

void TestSaverTwoScreens::opensOneWindowPerScreen()
{
    QVERIFY(movePointer(kParkedPointer));
    const CursorImage before = currentCursorImage();
    QVERIFY2(before.isShown(), qPrintable(QStringLiteral("pointer over the bare screen: ") + before.describe()));

    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));
    for (int screen = 0; screen < kScreens.size(); ++screen) {
        QVERIFY2(run.movePointerTo(moveTarget(screen, 0), &failure), qPrintable(failure));
        const CursorImage over = waitForBlankCursor();
        QVERIFY2(
            over.isBlank(),
            qPrintable(QStringLiteral("pointer over the saver on screen %1: %2").arg(screen + 1).arg(over.describe())));
    }
    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSaverTwoScreens::countsMovesPerWindow_data()
{
    QTest::addColumn<int>("lastScreen");

    QTest::newRow("twelfth over the first screen") << 0;
    QTest::newRow("twelfth over the second screen") << 1;
}

void TestSaverTwoScreens::countsMovesPerWindow()
{
    QFETCH(int, lastScreen);

    QVERIFY(movePointer(kParkedPointer));
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(startSaver(run, &failure), qPrintable(failure));

    // Twenty-two moves in all, but no window has seen a twelfth of its own.
    for (int screen = 0; screen < kScreens.size(); ++screen) {
        QList<QPoint> targets;
        for (int move = 1; move <= kToleratedMoves; ++move)
            targets.append(moveTarget(screen, move));
        QVERIFY2(
            run.movePointerThrough(targets, &failure),
            qPrintable(QStringLiteral("the saver stopped painting over screen %1: %2").arg(screen + 1).arg(failure)));
    }
    QVERIFY2(!run.movePointerTo(moveTarget(lastScreen, kToleratedMoves + 1), &failure),
             qPrintable(
                 QStringLiteral("the saver kept painting after the twelfth move over screen %1").arg(lastScreen + 1)));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestSaverTwoScreens)
#include "tst_savertwoscreens.moc"
