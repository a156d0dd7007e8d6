// SPDX-License-Identifier: MIT
#include "programrun.h"
#include "terrainmatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

// What Corvale.scr /s draws under Wine through Windows' OpenGL is the
// terrain itself, as the reference computes it.
class TestWineSaverPicture : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheTerrain();
};

void TestWineSaverPicture::drawsTheTerrain()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(1, &failure), qPrintable(failure));
    // A couple of frames more, so the picture is not the very first.
    QVERIFY2(
        run.sendAndWaitForFrames({QStringLiteral("mousemove"), QStringLiteral("1"), QStringLiteral("1")}, &failure),
        qPrintable(QStringLiteral("the saver stopped painting: ") + failure));

    const QImage picture =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    // The view's clock started before its window was first seen.
    const qint64 pictureMs = sinceStart.elapsed();
    const TerrainMatch match = bestTerrainMatch(picture, pictureMs, pictureMs - run.startUpMs());
    picture.save(QDir::current().absoluteFilePath(QStringLiteral("wine-saver.png")));
    if (!match.difference.withinTolerance()) {
        referenceFrame(TerrainReference(), picture.size(), float(match.time))
            .save(QDir::current().absoluteFilePath(QStringLiteral("wine-saver-expected.png")));
    }
    QVERIFY2(match.difference.withinTolerance(),
             qPrintable(
                 QStringLiteral("closest reference at time %1: %2").arg(match.time).arg(match.difference.describe())));

    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWineSaverPicture)
#include "tst_winesaverpicture.moc"
