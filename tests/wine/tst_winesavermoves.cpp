// SPDX-License-Identifier: MIT
#include "programrun.h"

#include <QTest>

constexpr int kToleratedMoves = 11; // mouse-move events the saver lets pass
constexpr int kEnterMoves = 1;      // real moves Wine may spend on entering the window

// Distinct points inside the screen, so that every move is a real one.
static QPoint moveTarget(int index)
{
    return QPoint(20 + 20 * index, 30 + 10 * index);
}

// Mouse moves over Corvale.scr /s under Wine. The toolkit takes the first
// mouse move into a window for the pointer's entering it, not for a move;
// Windows sends that move itself when a window appears under the pointer.
// Wine sends it only when it sees the pointer enter the new window in time,
// otherwise the first real move is taken for entering: the twelfth move
// event is then the thirteenth real move.
class TestWineSaverMoves : public QObject
{
    Q_OBJECT

private slots:
    void quitsOnTwelfthMoveEvent();
};

void TestWineSaverMoves::quitsOnTwelfthMoveEvent()
{
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(1, &failure), qPrintable(failure));

    QList<QPoint> tolerated;
    for (int move = 1; move <= kToleratedMoves; ++move)
        tolerated.append(moveTarget(move));
    QVERIFY2(run.movePointerThrough(tolerated, &failure),
             qPrintable(QStringLiteral("the saver stopped painting: ") + failure));
    int move = kToleratedMoves + 1;
    while (run.movePointerTo(moveTarget(move), &failure)) {
        QVERIFY2(move < kToleratedMoves + 1 + kEnterMoves,
                 qPrintable(QStringLiteral("the saver kept painting after real mouse move %1").arg(move)));
        ++move;
    }
    qInfo("the saver ended on real mouse move %d", move);
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestWineSaverMoves)
#include "tst_winesavermoves.moc"
