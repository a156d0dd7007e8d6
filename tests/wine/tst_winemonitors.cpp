// SPDX-License-Identifier: MIT
#include "offscreenpicture.h"
#include "privatexserver.h"
#include "programrun.h"
#include "terrainmatch.h"
#include "xtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopedPointer>
#include <QTest>

// Small, so that the reference frames of the time search stay cheap.
const QList<QRect> kMonitors{QRect(0, 0, 160, 120), QRect(160, 0, 160, 120)};

// Corvale.scr /s under Wine on two monitors side by side: a nested X server
// with two Xinerama screens, which Wine reports to Windows programs as two
// monitors. A saver window covers each monitor exactly and each draws the
// terrain at its monitor's size.
class TestWineMonitors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void coversEveryMonitorWithTheTerrain();

private:
    QScopedPointer<PrivateXServer> m_display;
};

void TestWineMonitors::initTestCase()
{
    // Wine's desktop binds to the first display it meets: the nested one,
    // as nothing of Wine runs before this.
    m_display.reset(new PrivateXServer(kMonitors));
    QVERIFY2(m_display->isReady(), qPrintable(m_display->failure()));
}

void TestWineMonitors::coversEveryMonitorWithTheTerrain()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(kMonitors.size(), &failure), qPrintable(failure));
    QStringList geometries;
    for (const QString &window : run.windows())
        geometries << describeRect(windowGeometry(window));
    for (const QRect &monitor : kMonitors) {
        QVERIFY2(geometries.contains(describeRect(monitor)),
                 qPrintable(QStringLiteral("no window covers the monitor %1; windows: %2")
                                .arg(describeRect(monitor), geometries.join(QStringLiteral(", ")))));
    }
    // A couple of frames more, so the pictures are not the very first.
    QVERIFY2(run.waitForFrames(&failure), qPrintable(failure));

    for (int index = 0; index < kMonitors.size(); ++index) {
        const QImage picture = grabScreenArea(kMonitors.at(index));
        QVERIFY2(!picture.isNull(), "cannot read the screen");
        const QString name = QStringLiteral("wine-monitor-%1.png").arg(index + 1);
        picture.save(QDir::current().absoluteFilePath(name));
        const TerrainMatch match = bestTerrainMatch(picture, sinceStart.elapsed());
        QVERIFY2(match.difference.withinTolerance(),
                 qPrintable(QStringLiteral("monitor %1 (%2): closest reference at time %3: %4")
                                .arg(index + 1)
                                .arg(name)
                                .arg(match.time)
                                .arg(match.difference.describe())));
    }

    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestWineMonitors)
#include "tst_winemonitors.moc"
