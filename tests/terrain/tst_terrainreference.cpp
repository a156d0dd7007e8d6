// SPDX-License-Identifier: MIT
// The terrain formulas' landmarks, checked on the C++ reference where the GPU
// cannot show them on their own (camera, lift, shading of a given normal).
#include "terrainlandmarks.h"
#include "terrainreference.h"
#include "vectest.h"

#include <QTest>

#include <cmath>

namespace {

// Calls the formulas of TerrainReference one at a time, from hash and noise through height, camera
// and rays to colours, with inputs whose results can be worked out by hand. Some inputs come from
// the TerrainLandmarks tables, the others are written out here with their expected values. The
// tests share no state, since each builds the terrain it needs, and they can run in whatever
// order. When a formula's constant changes, the numbers here have to be worked out again.
constexpr float kPi = 3.14159265358979f;
const float kInvSqrt2 = 1.0f / std::sqrt(2.0f);

// Runs from 0 at f = 0 to 1 at f = 1 with zero slope at both ends, so neighbouring cells join
// without a crease. For f = 0.25 it gives 0.0625 * 2.5 = 0.15625.
float smoothWeight(float f)
{
    return f * f * (3.0f - 2.0f * f);
}

} // namespace

// A macro, because QVERIFY2 must return from the test itself on failure. Its arguments can be
// evaluated more than once, and a braced Vec3 needs parentheses around it or its commas would
// split it.
#define VERIFY_NEAR(actual, expected, tolerance)                                                                       \
    QVERIFY2(near((actual), (expected), (tolerance)), "got (" + text(actual) + "), expected (" + text(expected) + ")")

class TestTerrainReference : public QObject
{
    Q_OBJECT

private slots:
    void hashOfOriginIsZero();
    void noiseInterpolatesLatticeHashes_data();
    void noiseInterpolatesLatticeHashes();
    void terrainIsFlatAlongTheVerticalThroughTheOrigin_data();
    void terrainIsFlatAlongTheVerticalThroughTheOrigin();
    void liftSteepensOnlyHighGround_data();
    void liftSteepensOnlyHighGround();
    void heightmapNeverExceedsTen_data();
    void heightmapNeverExceedsTen();
    void cameraStartsAboveLatticePointEightEight();
    void cameraSwaysToItsWidestAtFivePi();
    void centreRayAimsAtTheOrigin_data();
    void centreRayAimsAtTheOrigin();
    void skyWhitensJustBeyondTheCap_data();
    void skyWhitensJustBeyondTheCap();
    void levelGroundIsWhite();
    void rockShading_data();
    void rockShading();
};

void TestTerrainReference::hashOfOriginIsZero()
{
    // QCOMPARE allows floats a relative error, which is nothing at all next to 0, so the hash must
    // be exactly 0.
    QCOMPARE(TerrainReference().rand({0.0f, 0.0f}), 0.0f);
}

void TestTerrainReference::noiseInterpolatesLatticeHashes_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    for (const TerrainLandmarks::NoisePoint &point : TerrainLandmarks::noisePoints())
        QTest::newRow(point.name) << point.a << point.b;
}

void TestTerrainReference::noiseInterpolatesLatticeHashes()
{
    QFETCH(float, a);
    QFETCH(float, b);
    const TerrainReference terrain;
    // The bilinear blend of the four corner hashes with smooth weights,
    // written independently of the reference's own order of operations.
    const float i = std::floor(a);
    // Rounding down, not towards zero, keeps the fraction in [0, 1) for negative coordinates:
    // -0.25 lies in cell -1 at fraction 0.75.
    const float j = std::floor(b);
    const float wa = smoothWeight(a - i);
    const float wb = smoothWeight(b - j);
    const float corners[4] = {terrain.rand({i, j}), terrain.rand({i + 1, j}), terrain.rand({i, j + 1}),
                              terrain.rand({i + 1, j + 1})};
    // The four weights add up to 1. On a lattice point both wa and wb are 0 and the first corner's
    // hash is all that remains.
    const float expected = corners[0] * (1 - wa) * (1 - wb) + corners[1] * wa * (1 - wb) + corners[2] * (1 - wa) * wb
        + corners[3] * wa * wb;
    const float actual = terrain.noise({a, b});
    QVERIFY2(std::fabs(actual - expected) < 1e-6f,
             qPrintable(QStringLiteral("noise %1, blend of corners %2").arg(actual).arg(expected)));
    // A weighted average of hashes in [0, 1) cannot leave that range.
    QVERIFY(actual >= 0.0f && actual < 1.0f);
}

void TestTerrainReference::terrainIsFlatAlongTheVerticalThroughTheOrigin_data()
{
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("expected");
    for (const TerrainLandmarks::VerticalHeight &height : TerrainLandmarks::heightsThroughTheOrigin())
        QTest::newRow(height.name) << height.y << height.heightmap;
}

void TestTerrainReference::terrainIsFlatAlongTheVerticalThroughTheOrigin()
{
    QFETCH(float, y);
    QFETCH(float, expected);
    const TerrainReference terrain;
    QCOMPARE(terrain.fractalSum({0.0f, 0.0f}), 0.0f);
    // With no ground height to subtract, the heightmap is y itself until the cap of 10 takes over.
    QCOMPARE(terrain.heightmap({0.0f, y, 0.0f}), expected);
}

void TestTerrainReference::liftSteepensOnlyHighGround_data()
{
    QTest::addColumn<float>("sum");
    QTest::addColumn<float>("height");
    QTest::newRow("nothing") << 0.0f << 0.0f;
    QTest::newRow("low ground stays") << 0.2f << 0.2f;
    QTest::newRow("lower edge") << 0.3f << 0.3f;
    // The expected height is the sum plus a ramp that climbs from 0 at 0.3 to 1 at 1.0. Here the
    // ramp is at (0.65 - 0.3) / 0.7 = 0.5, halfway, which makes 0.65 + 0.5 = 1.15.
    QTest::newRow("midway is lifted by half") << 0.65f << 1.15f;
    QTest::newRow("upper edge lifted by one") << 1.0f << 2.0f;
}

void TestTerrainReference::liftSteepensOnlyHighGround()
{
    QFETCH(float, sum);
    QFETCH(float, height);
    QVERIFY2(
        std::fabs(TerrainReference::lift(sum) - height) < 1e-6f,
        qPrintable(QStringLiteral("lift(%1) = %2, expected %3").arg(sum).arg(TerrainReference::lift(sum)).arg(height)));
}

void TestTerrainReference::heightmapNeverExceedsTen_data()
{
    QTest::addColumn<Vec3>("point");
    for (const TerrainLandmarks::CappedPoint &capped : TerrainLandmarks::pointsAboveTheCap())
        QTest::newRow(capped.name) << capped.point;
}

void TestTerrainReference::heightmapNeverExceedsTen()
{
    QFETCH(Vec3, point);
    const TerrainReference terrain;
    const float height = terrain.lift(terrain.fractalSum({point.x, point.z}));
    // A sum below 1 lifts to less than 2. The check further down relies on this: from y = 5 the
    // distance is then more than 3 and at most 5, clear of the cap.
    QVERIFY2(height >= 0.0f && height < 2.0f, qPrintable(QString::number(height)));
    QCOMPARE(terrain.heightmap(point), 10.0f);
    // Lower points keep their true distance to the surface.
    const Vec3 low = {point.x, 5.0f, point.z};
    QCOMPARE(terrain.heightmap(low), 5.0f - height);
}

void TestTerrainReference::cameraStartsAboveLatticePointEightEight()
{
    const TerrainReference terrain;
    const TerrainReference::Camera camera = terrain.camera(0.0f);
    // At ground position (16, 16) the camera is over lattice point (8, 8), where the noise equals
    // a single hash, so its height can be written without calling noise.
    const Vec3 expected = {16.0f, 1.5f + 0.4f * terrain.rand({8.0f, 8.0f}), 16.0f};
    VERIFY_NEAR(camera.rayOrigin, expected, 1e-6f);
    // Seen from (16, 16) the origin lies along (-1, -1) on the ground, and the level direction to
    // the right of that is (1, -1), scaled to length 1.
    VERIFY_NEAR(camera.cameraRight, (Vec3{kInvSqrt2, 0.0f, -kInvSqrt2}), 1e-6f);
    // Looking down at the origin, the up vector leans back towards the camera.
    QVERIFY(camera.cameraUp.y > 0.99f);
    QVERIFY(std::fabs(dot(camera.cameraUp, camera.cameraForward)) < 1e-6f);
    QVERIFY(std::fabs(dot(camera.cameraUp, camera.cameraRight)) < 1e-6f);
}

void TestTerrainReference::cameraSwaysToItsWidestAtFivePi()
{
    const TerrainReference terrain;
    // 5 pi is about 15.708. By then z has swung from 16 to 17, while x has advanced by half the
    // time: 16 + 7.854 = 23.854.
    const TerrainReference::Camera camera = terrain.camera(5.0f * kPi);
    QVERIFY2(std::fabs(camera.rayOrigin.z - 17.0f) < 1e-5f, qPrintable(QString::number(camera.rayOrigin.z)));
    // Looser than the check on z, because 23.854 is itself rounded to three decimals.
    QVERIFY2(std::fabs(camera.rayOrigin.x - 23.854f) < 1e-3f, qPrintable(QString::number(camera.rayOrigin.x)));
    // Between lattice points only the range is known: 1.5 plus 0.4 times a noise value in [0, 1).
    QVERIFY(camera.rayOrigin.y >= 1.5f && camera.rayOrigin.y < 1.9f);
}

void TestTerrainReference::centreRayAimsAtTheOrigin_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("time");
    QTest::newRow("16:9 at 0") << QSize(160, 90) << 0.0f;
    QTest::newRow("odd size at 10") << QSize(97, 61) << 10.0f;
    QTest::newRow("portrait at 1000") << QSize(90, 160) << 1000.0f;
}

void TestTerrainReference::centreRayAimsAtTheOrigin()
{
    QFETCH(QSize, size);
    QFETCH(float, time);
    const TerrainReference terrain;
    const Vec2 resolution = {float(size.width()), float(size.height())};
    // The middle is half the size even when that falls inside a pixel, as (48.5, 30.5) does for
    // 97x61.
    const Vec2 uv = terrain.pixelUv({resolution.x / 2, resolution.y / 2}, resolution);
    QCOMPARE(uv.x, 0.0f);
    QCOMPARE(uv.y, 0.0f);
    const TerrainReference::Camera camera = terrain.camera(time);
    const Vec3 ray = TerrainReference::rayDirection(camera, uv);
    VERIFY_NEAR(ray, normalize(Vec3{0, 0, 0} - camera.rayOrigin), 1e-6f);
    // The top edge is 45 degrees above the centre ray: a 90-degree vertical field.
    const Vec3 top =
        TerrainReference::rayDirection(camera, terrain.pixelUv({resolution.x / 2, resolution.y}, resolution));
    // Equal parts of forward and up give a cosine of 1 / sqrt(2). The portrait row must give the
    // same, so the field is set by the height even where the width is smaller.
    QVERIFY2(std::fabs(dot(top, camera.cameraForward) - kInvSqrt2) < 1e-5f, "top edge ray " + text(top));
}

void TestTerrainReference::skyWhitensJustBeyondTheCap_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<Vec3>("colour");
    for (const TerrainLandmarks::SkyAt &sky : TerrainLandmarks::skyColours())
        QTest::newRow(sky.name) << sky.distance << sky.colour;
    QTest::newRow("far away: plain sky again") << 350.0f << Vec3{0.3f, 0.4f, 0.6f};
}

void TestTerrainReference::skyWhitensJustBeyondTheCap()
{
    QFETCH(float, distance);
    QFETCH(Vec3, colour);
    VERIFY_NEAR(TerrainReference().skyAt(distance), colour, TerrainLandmarks::kSkyTolerance);
}

void TestTerrainReference::levelGroundIsWhite()
{
    const TerrainReference terrain;
    const Vec3 level = terrain.terrainColour({0.0f, 1.0f, 0.0f});
    // With the light along (1, 1, 0), n.L is 0.7071 and the colour is 0.91 * (0.4 + 2.25 * 0.7071)
    // = 1.812. Values above 1 are not clipped here.
    VERIFY_NEAR(level, (Vec3{1.812f, 1.812f, 1.812f}), 0.001f);
    // The least bright normal that still passes the level-ground test
    // (slope just under 0.05, tilted away from the light) still saturates.
    const float y = 0.9501f;
    const Vec3 tilted = {-std::sqrt(1.0f - y * y), y, 0.0f};
    const Vec3 edge = terrain.terrainColour(tilted);
    // The normal is about (-0.312, 0.950, 0), so n.L is 0.451 and the colour 0.91 * (0.4 + 2.25 *
    // 0.451) = 1.288, just above the limit.
    QVERIFY2(edge.x > 1.28f, "level ground at the slope limit " + text(edge));
}

void TestTerrainReference::rockShading_data()
{
    QTest::addColumn<Vec3>("normal");
    QTest::addColumn<float>("channel");
    // A steep face turned so that n.L = 14/15, where rock first saturates:
    // 0.4 * (0.4 + 2.25 * 14/15) = 1.
    const float theta = kPi / 4 - std::acos(14.0f / 15.0f);
    // n.L is negative here and counts as 0, which leaves the ambient part alone: 0.4 * 0.4 = 0.16.
    QTest::newRow("facing away from the light") << Vec3{-1.0f, 0.0f, 0.0f} << 0.16f;
    QTest::newRow("n.L = 14/15") << Vec3{std::cos(theta), std::sin(theta), 0.0f} << 1.0f;
    // The brightest rock can be, with n.L = 1: 0.4 * (0.4 + 2.25) = 1.06. Its slope, 1 - 0.707, is
    // far above the 0.05 where level ground ends.
    QTest::newRow("facing the light") << normalize(Vec3{1.0f, 1.0f, 0.0f}) << 1.06f;
}

void TestTerrainReference::rockShading()
{
    QFETCH(Vec3, normal);
    QFETCH(float, channel);
    const Vec3 colour = TerrainReference().terrainColour(normal);
    VERIFY_NEAR(colour, (Vec3{channel, channel, channel}), 1e-5f);
}

// These tests only calculate, so they run without an application object.
QTEST_APPLESS_MAIN(TestTerrainReference)
#include "tst_terrainreference.moc"
