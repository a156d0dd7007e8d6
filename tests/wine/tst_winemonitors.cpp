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
    // The saver starts and covers both monitors; its pictures are taken.
    void initTestCase();
    // Each picture is matched on its own, each search well inside the
    // watchdog of one test function.
    void drawsTheTerrainOnEachMonitor_data();
    void drawsTheTerrainOnEachMonitor();
    void endsOnAKey();

private:
    QScopedPointer<PrivateXServer> m_display;
    QScopedPointer<ProgramRun> m_run;
    QList<QImage> m_pictures;
    qint64 m_picturesTakenMs = 0; // since the start
};

void TestWineMonitors::initTestCase()
{
    // Wine's desktop binds to the first display it meets: the nested one,
    // as nothing of Wine runs before this.
    m_display.reset(new PrivateXServer(kMonitors));
    QVERIFY2(m_display->isReady(), qPrintable(m_display->failure()));

    QElapsedTimer sinceStart;
    sinceStart.start();
    m_run.reset(new ProgramRun({QStringLiteral("/s")}));
    QString failure;
    QVERIFY2(m_run->waitForPaintingWindows(kMonitors.size(), &failure), qPrintable(failure));
    QStringList geometries;
    for (const QString &window : m_run->windows())
        geometries << describeRect(windowGeometry(window));
    for (const QRect &monitor : kMonitors) {
        QVERIFY2(geometries.contains(describeRect(monitor)),
                 qPrintable(QStringLiteral("no window covers the monitor %1; windows: %2")
                                .arg(describeRect(monitor), geometries.join(QStringLiteral(", ")))));
    }
    // A couple of frames more, so the pictures are not the very first.
    QVERIFY2(m_run->waitForFrames(&failure), qPrintable(failure));
    for (int index = 0; index < kMonitors.size(); ++index) {
        const QImage picture = grabScreenArea(kMonitors.at(index));
        QVERIFY2(!picture.isNull(), "cannot read the screen");
        picture.save(QDir::current().absoluteFilePath(QStringLiteral("wine-monitor-%1.png").arg(index + 1)));
        m_pictures << picture;
    }
    m_picturesTakenMs = sinceStart.elapsed();
    qInfo("both monitors covered and painting, pictures taken %lld ms after the start", m_picturesTakenMs);
}

void TestWineMonitors::drawsTheTerrainOnEachMonitor_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("left monitor") << 0;
    QTest::newRow("right monitor") << 1;
}

void TestWineMonitors::drawsTheTerrainOnEachMonitor()
{
    QFETCH(int, index);
    QVERIFY(index < m_pictures.size());
    QElapsedTimer search;
    search.start();
    // The views' clocks started before the saver's windows were first seen.
    const TerrainMatch match =
        bestTerrainMatch(m_pictures.at(index), m_picturesTakenMs, m_picturesTakenMs - m_run->startUpMs());
    qInfo("closest reference at time %.3f, searched in %lld ms", match.time, search.elapsed());
    QVERIFY2(match.difference.withinTolerance(),
             qPrintable(QStringLiteral("wine-monitor-%1.png: closest reference at time %2: %3")
                            .arg(index + 1)
                            .arg(match.time)
                            .arg(match.difference.describe())));
}

void TestWineMonitors::endsOnAKey()
{
    QVERIFY(m_run);
    QString failure;
    QVERIFY2(m_run->send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(m_run->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestWineMonitors)
#include "tst_winemonitors.moc"
