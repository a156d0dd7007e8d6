// SPDX-License-Identifier: MIT
// The terrain fragment shader's height field, evaluated on the GPU through
// the embedded source: its hash, the noise between lattice points and the
// heightmap, against the landmarks of the formulas and the C++ reference.
#include "shaderprobe.h"
#include "terrainlandmarks.h"
#include "terrainreference.h"

#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

using Input = ShaderProbe::Input;

// The hash is the fractional part of a number near 63360, so it has 8
// fractional bits; a sine off by one unit in the last place moves it by
// one such step.
constexpr float kHashStep = 1.0f / 256.0f;

// Distance between two hash values, which wrap around at 1.
float hashDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}

} // namespace

class TestTerrainShaderHeights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hashOfOriginIsZero();
    void hashAgreesWithReference();
    void noiseInterpolatesLatticeHashes_data();
    void noiseInterpolatesLatticeHashes();
    void heightmapAlongTheVerticalThroughTheOrigin();
    void heightmapNeverExceedsTen();

private:
    QVector<float> evaluate(const QString &expression, const QVector<Input> &inputs);

    std::unique_ptr<ShaderProbe> m_probe;
    TerrainReference m_reference;
};

void TestTerrainShaderHeights::initTestCase()
{
    m_probe = std::make_unique<ShaderProbe>();
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
}

QVector<float> TestTerrainShaderHeights::evaluate(const QString &expression, const QVector<Input> &inputs)
{
    const QVector<float> values = m_probe->evaluate(expression, inputs);
    if (values.size() != inputs.size())
        qWarning("probe failed: %s", qPrintable(m_probe->error()));
    return values;
}

void TestTerrainShaderHeights::hashOfOriginIsZero()
{
    const QVector<float> values = evaluate(QStringLiteral("rand(probeA.xy)"), {probeInput({0, 0, 0})});
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0), 0.0f);
}

void TestTerrainShaderHeights::hashAgreesWithReference()
{
    // Lattice points and points between them, over the range a frame samples
    // (frequencies up to 102.4 times positions up to a few tens) and beyond.
    std::mt19937 generator(20240);
    std::uniform_real_distribution<float> coordinate(-3000.0f, 3000.0f);
    QVector<Vec2> points = {{1.0f, 0.0f}, {0.0f, 1.0f}, {8.0f, 8.0f}, {-17.0f, 4.0f}, {0.25f, 0.5f}};
    while (points.size() < ShaderProbe::kMaxInputs) {
        const Vec2 p = {coordinate(generator), coordinate(generator)};
        points.append(points.size() % 2 ? Vec2{std::round(p.x), std::round(p.y)} : p);
    }
    QVector<Input> inputs;
    for (const Vec2 &p : points)
        inputs.append(probeInput({p.x, p.y, 0.0f}));
    const QVector<float> values = evaluate(QStringLiteral("rand(probeA.xy)"), inputs);
    QCOMPARE(values.size(), points.size());
    for (int k = 0; k < points.size(); ++k) {
        const float expected = m_reference.rand(points.at(k));
        QVERIFY2(hashDistance(values.at(k), expected) <= kHashStep,
                 qPrintable(QStringLiteral("rand(%1, %2): shader %3, reference %4")
                                .arg(double(points.at(k).x), 0, 'g', 9)
                                .arg(double(points.at(k).y), 0, 'g', 9)
                                .arg(double(values.at(k)), 0, 'g', 9)
                                .arg(double(expected), 0, 'g', 9)));
    }
}

void TestTerrainShaderHeights::noiseInterpolatesLatticeHashes_data()
{
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    for (const TerrainLandmarks::NoisePoint &point : TerrainLandmarks::noisePoints())
        QTest::newRow(point.name) << point.a << point.b;
}

void TestTerrainShaderHeights::noiseInterpolatesLatticeHashes()
{
    QFETCH(float, a);
    QFETCH(float, b);
    const float i = std::floor(a);
    const float j = std::floor(b);
    // Pixel 0 is the noise, pixels 1 to 4 the shader's own corner hashes.
    const QVector<float> values =
        evaluate(QStringLiteral("probeA.z == 0.0 ? noise(latticeCell(vec2(0.0), probeA.xy)) : rand(probeA.xy)"),
                 {probeInput({a, b, 0}), probeInput({i, j, 1}), probeInput({i + 1, j, 1}), probeInput({i, j + 1, 1}),
                  probeInput({i + 1, j + 1, 1})});
    QCOMPARE(values.size(), 5);
    // Smooth weights, first along a on both rows, then along b.
    const float fa = a - i;
    const float fb = b - j;
    const float wa = fa * fa * (3 - 2 * fa);
    const float wb = fb * fb * (3 - 2 * fb);
    const float expected =
        values[1] * (1 - wa) * (1 - wb) + values[2] * wa * (1 - wb) + values[3] * (1 - wa) * wb + values[4] * wa * wb;
    QVERIFY2(
        std::fabs(values[0] - expected) < 1e-6f,
        qPrintable(QStringLiteral("noise %1, blend of the shader's corner hashes %2").arg(values[0]).arg(expected)));
}

void TestTerrainShaderHeights::heightmapAlongTheVerticalThroughTheOrigin()
{
    const QVector<TerrainLandmarks::VerticalHeight> heights = TerrainLandmarks::heightsThroughTheOrigin();
    QVector<Input> inputs;
    for (const TerrainLandmarks::VerticalHeight &height : heights)
        inputs.append(probeInput({0.0f, height.y, 0.0f}));
    const QVector<float> values = evaluate(QStringLiteral("heightmap(probeA.xyz)"), inputs);
    QCOMPARE(values.size(), heights.size());
    for (int k = 0; k < heights.size(); ++k) {
        QVERIFY2(values.at(k) == heights.at(k).heightmap,
                 qPrintable(QStringLiteral("%1: heightmap %2, expected %3")
                                .arg(QLatin1String(heights.at(k).name))
                                .arg(values.at(k))
                                .arg(heights.at(k).heightmap)));
    }
}

void TestTerrainShaderHeights::heightmapNeverExceedsTen()
{
    const QVector<TerrainLandmarks::CappedPoint> capped = TerrainLandmarks::pointsAboveTheCap();
    QVector<Input> inputs;
    for (const TerrainLandmarks::CappedPoint &p : capped)
        inputs.append(probeInput(p.point));
    const QVector<float> values = evaluate(QStringLiteral("heightmap(probeA.xyz)"), inputs);
    QCOMPARE(values.size(), inputs.size());
    for (int k = 0; k < capped.size(); ++k) {
        QVERIFY2(
            values.at(k) == 10.0f,
            qPrintable(QStringLiteral("%1: heightmap %2").arg(QLatin1String(capped.at(k).name)).arg(values.at(k))));
    }
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    TestTerrainShaderHeights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terrainshaderheights.moc"
