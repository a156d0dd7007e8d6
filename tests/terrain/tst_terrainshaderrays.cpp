// SPDX-License-Identifier: MIT
// The terrain fragment shader's rays, evaluated on the GPU through the
// embedded source: the march and the shading of sky and ground, against the
// landmarks of the formulas and the C++ reference.
#include "shaderprobe.h"
#include "terrainlandmarks.h"
#include "terrainreference.h"
#include "vectest.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <memory>

using Input = ShaderProbe::Input;

class TestTerrainShaderRays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verticalRaysShowSkyOrGround_data();
    void verticalRaysShowSkyOrGround();
    void groundShadingMatchesReference();
    void marchStopsAfterThirtySixSamples();
    void rayFromUnderTheSurfaceShowsLevelGround();

private:
    QVector<float> evaluate(const QString &expression, const QVector<Input> &inputs);
    float marchOnGpu(Vec3 origin, Vec3 direction);
    // render() on the GPU; channels above 1 are kept, as the shader computes them.
    Vec3 renderOnGpu(Vec3 origin, Vec3 direction);

    std::unique_ptr<ShaderProbe> m_probe;
    TerrainReference m_reference;
};

void TestTerrainShaderRays::initTestCase()
{
    m_probe = std::make_unique<ShaderProbe>();
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
}

QVector<float> TestTerrainShaderRays::evaluate(const QString &expression, const QVector<Input> &inputs)
{
    const QVector<float> values = m_probe->evaluate(expression, inputs);
    if (values.size() != inputs.size())
        qWarning("probe failed: %s", qPrintable(m_probe->error()));
    return values;
}

float TestTerrainShaderRays::marchOnGpu(Vec3 origin, Vec3 direction)
{
    const QVector<float> distance =
        evaluate(QStringLiteral("raymarch(probeA.xyz, probeB.xyz)"), {probeInput(origin, direction)});
    return distance.isEmpty() ? std::nanf("") : distance[0];
}

Vec3 TestTerrainShaderRays::renderOnGpu(Vec3 origin, Vec3 direction)
{
    // Three pixels, one per channel, chosen by probeA.w.
    const QVector<float> rgb = evaluate(QStringLiteral("render(probeA.xyz, probeB.xyz)[int(probeA.w)]"),
                                        {probeInput(origin, direction, 0.0f), probeInput(origin, direction, 1.0f),
                                         probeInput(origin, direction, 2.0f)});
    if (rgb.size() != 3)
        return {-1.0f, -1.0f, -1.0f};
    return {rgb[0], rgb[1], rgb[2]};
}

void TestTerrainShaderRays::verticalRaysShowSkyOrGround_data()
{
    // Straight down the vertical through the origin, where the terrain is
    // flat at 0, the march ends exactly at the starting height.
    QTest::addColumn<float>("height");
    QTest::addColumn<Vec3>("colour");
    for (const TerrainLandmarks::SkyAt &sky : TerrainLandmarks::skyColours())
        QTest::newRow(qPrintable(QStringLiteral("from %1").arg(QLatin1String(sky.name)))) << sky.distance << sky.colour;
    QTest::newRow("from 9.99: the ground") << 9.99f << Vec3{-1.0f, -1.0f, -1.0f};
}

void TestTerrainShaderRays::verticalRaysShowSkyOrGround()
{
    QFETCH(float, height);
    QFETCH(Vec3, colour);
    const Vec3 origin = {0.0f, height, 0.0f};
    const Vec3 down = {0.0f, -1.0f, 0.0f};
    QCOMPARE(marchOnGpu(origin, down), height);
    if (colour.x < 0) // ground: whatever the reference shades there
        colour = m_reference.render(origin, down);
    const Vec3 actual = renderOnGpu(origin, down);
    QVERIFY2(near(actual, colour, TerrainLandmarks::kSkyTolerance),
             "shader (" + text(actual) + "), expected (" + text(colour) + ")");
}

void TestTerrainShaderRays::groundShadingMatchesReference()
{
    // A vertical ray lands exactly on the surface, so these pixels isolate
    // the normal and the shading from the march.
    constexpr int kGrid = 10;
    constexpr float kSpacing = 0.37f; // world units; not a fraction of the lattice
    QVector<Vec3> origins;
    int level = 0;
    int gentleRock = 0; // slopes from 0.05 to 0.1, just too steep to count as level
    int steepRock = 0;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            Vec3 origin = {0.11f + kSpacing * i, 0.0f, 0.23f + kSpacing * j};
            origin.y = 3.0f - m_reference.heightmap(origin);
            origins.append(origin);
            const float slope = 1.0f - m_reference.calcNormal({origin.x, origin.y - 3.0f, origin.z}).y;
            (slope < 0.05f ? level : slope < 0.1f ? gentleRock : steepRock)++;
        }
    }
    QVERIFY2(level > 0 && gentleRock > 0 && steepRock > 0,
             "the grid should cover level ground, gentle rock and steep rock");

    QVector<Input> inputs;
    for (const Vec3 &origin : origins)
        inputs.append(probeInput(origin, {0.0f, -1.0f, 0.0f}));
    const QVector<float> values = evaluate(QStringLiteral("render(probeA.xyz, probeB.xyz).r"), inputs);
    QCOMPARE(values.size(), origins.size());
    // Hashes one step apart tilt the normal a little: a fraction of an 8-bit step.
    for (int k = 0; k < origins.size(); ++k) {
        const float expected = m_reference.render(origins.at(k), {0.0f, -1.0f, 0.0f}).x;
        QVERIFY2(std::fabs(values.at(k) - expected) < 0.01f,
                 qPrintable(QStringLiteral("ground at (%1, %2): shader %3, reference %4")
                                .arg(origins.at(k).x)
                                .arg(origins.at(k).z)
                                .arg(values.at(k))
                                .arg(expected)));
    }
}

void TestTerrainShaderRays::marchStopsAfterThirtySixSamples()
{
    // A ray skimming 0.1 above the ground, 0.57 degrees downwards: each step
    // is the vertical distance, so it closes in slowly and is still 0.08
    // short of its converged distance when the samples run out.
    const Vec3 start = {0.5f, 0.0f, 0.3f};
    const Vec3 origin = {start.x, 0.1f - m_reference.heightmap(start), start.z};
    const Vec3 direction = normalize(Vec3{1.0f, -0.01f, 0.7f});
    TerrainReference fewer = m_reference;
    fewer.marchSamples = 35;
    TerrainReference more = m_reference;
    more.marchSamples = 37;
    const float expected = m_reference.raymarch(origin, direction);
    const float margin = std::min(std::fabs(fewer.raymarch(origin, direction) - expected),
                                  std::fabs(more.raymarch(origin, direction) - expected));
    QVERIFY2(margin > 1e-4f, "the chosen ray converges too early to tell sample counts apart");
    QVERIFY(expected < 10.0f);

    const float distance = marchOnGpu(origin, direction);
    QVERIFY2(std::fabs(distance - expected) < margin / 4,
             qPrintable(QStringLiteral("shader marched %1, 36 samples reach %2 (35 or 37 differ by %3)")
                            .arg(distance)
                            .arg(expected)
                            .arg(margin)));
    // Shaded as terrain where the samples ran out: grey, which sky never is.
    const Vec3 colour = renderOnGpu(origin, direction);
    QVERIFY2(colour.x >= 0 && colour.x == colour.y && colour.y == colour.z,
             "colour (" + text(colour) + ") is not ground");
}

void TestTerrainShaderRays::rayFromUnderTheSurfaceShowsLevelGround()
{
    // From below the surface each sample is further under it, so the march
    // runs backwards, doubling, to a large negative distance. Far down the
    // vertical through the origin the height differences of the normal
    // vanish next to the depth, leaving n = (0, 1, 0): level ground, white.
    const Vec3 origin = {0.0f, -1.0f, 0.0f};
    const Vec3 up = {0.0f, 1.0f, 0.0f};
    const float distance = marchOnGpu(origin, up);
    QVERIFY2(distance < -1.0e9f, qPrintable(QString::number(double(distance))));
    QCOMPARE(distance, m_reference.raymarch(origin, up));
    const float level = 0.91f * (0.4f + 2.25f / std::sqrt(2.0f));
    const Vec3 colour = renderOnGpu(origin, up);
    QVERIFY2(near(colour, {level, level, level}, 1e-4f), "shader (" + text(colour) + ")");
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    TestTerrainShaderRays test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_terrainshaderrays.moc"
