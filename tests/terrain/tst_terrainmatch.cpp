// SPDX-License-Identifier: MIT
// The search that tells whether a picture taken from a running program is
// the terrain at some time since it started: it finds the time in a late
// span of a long run, allows the speckle a correct GPU frame has, and
// rejects a wrong picture or one from outside the span.
#include "animationclock.h"
#include "terrainframe.h"
#include "terrainmatch.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

const QSize kPicture(96, 64);
constexpr qint64 kRunMs = 10000;     // five spans of the search
constexpr double kShownTime = 3.7;   // animation units, in the fourth span
constexpr double kFineStep = 0.0025; // the search's finest step, in units

// As a correct GPU frame differs: every channel a step or two off, and a
// few pixels far off.
QImage speckled(QImage picture)
{
    QRandomGenerator random(7);
    for (int row = 0; row < picture.height(); ++row) {
        for (int column = 0; column < picture.width(); ++column) {
            const QRgb pixel = picture.pixel(column, row);
            const int off = random.bounded(100) < 5 ? 60 : random.bounded(-2, 3);
            picture.setPixel(column, row,
                             qRgb(qBound(0, qRed(pixel) + off, 255), qBound(0, qGreen(pixel) - off, 255),
                                  qBound(0, qBlue(pixel) + off, 255)));
        }
    }
    return picture;
}

} // namespace

class TestTerrainMatch : public QObject
{
    Q_OBJECT

private slots:
    void findsTheTime_data();
    void findsTheTime();
};

void TestTerrainMatch::findsTheTime_data()
{
    const TerrainReference terrain;
    const QImage shown = referenceFrame(terrain, kPicture, float(kShownTime));
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("earliestMs");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact, late in a long run") << shown << kRunMs << qint64(0) << true;
    QTest::newRow("as a GPU draws it") << speckled(shown) << kRunMs << qint64(0) << true;
    QTest::newRow("from the earliest time on") << shown << kRunMs << qint64(6000) << true;
    QTest::newRow("mirrored") << shown.mirrored(true, false) << kRunMs << qint64(0) << false;
    QTest::newRow("later than the run") << shown << qint64(6000) << qint64(0) << false;
    QTest::newRow("earlier than the window") << shown << kRunMs << qint64(8000) << false;
}

void TestTerrainMatch::findsTheTime()
{
    QFETCH(QImage, picture);
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, earliestMs);
    QFETCH(bool, matches);
    const TerrainMatch match = bestTerrainMatch(picture, elapsedMs, earliestMs);
    QVERIFY2(match.difference.withinTolerance() == matches, qPrintable(match.difference.describe()));
    QCOMPARE(terrainMismatch(picture, QStringLiteral("picture"), elapsedMs, earliestMs).isEmpty(), matches);
    if (matches) {
        QVERIFY2(qAbs(match.time - kShownTime) <= kFineStep, qPrintable(QString::number(match.time)));
        QCOMPARE(match.difference.pixels, kPicture.width() * kPicture.height());
    }
}

QTEST_GUILESS_MAIN(TestTerrainMatch)
#include "tst_terrainmatch.moc"
