// SPDX-License-Identifier: MIT
// The terrain shader's own functions on the GPU after hours and days of
// running, against the precise reference: the formulas with positions,
// camera and clock in double precision, hashing the same lattice points
// with the driver's sine (which is its own for large arguments).
#include "animationclock.h"
#include "frameclock.h"
#include "longrunprobe.h"
#include "terrainreference.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

using Input = ShaderProbe::Input;

// Neighbouring floats just below 1.0 are about 6e-8 apart and just above it 1.2e-7, so this leaves
// the shader's arithmetic a margin of some sixteen of the wider steps.
constexpr double kDirectionTolerance = 2e-6; // of a unit vector
constexpr double kDistanceTolerance = 2e-3;  // two stopping steps: float and double may stop a sample apart
constexpr double kNormalTolerance = 2e-3;    // of the unit normal
// A fraction of a cell at frequency f and positions up to kReach units from
// the anchor rounds to f * kReach * 2^-23; twice that is allowed.
constexpr double kReach = 64.0; // world units
constexpr double kFractionUlps = 2.0 / 8388608.0;

// Packs a ray as raymarch's test expression reads it: the origin in probeA.xyz, the direction in
// probeB.xyz. The origin must already be relative to the camera's anchor.
Input ray(const Vec3 &origin, const Vec3 &direction)
{
    return {QVector4D(origin.x, origin.y, origin.z, 0.0f), QVector4D(direction.x, direction.y, direction.z, 0.0f)};
}

} // namespace

// The tests share one pattern: set the probe's clock for the row, evaluate a GLSL expression over
// a list of inputs, compute the same values in double through precisely, and compare. An
// expression yields one float per input, so a vector is asked for one component at a time and put
// together again from neighbouring results.
class TestLongRunShader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs the _data slot first and then the test of the same name once per row. The rows
    // must carry the qint64 column elapsedMs, which each of these tests fetches.
    void cameraFollowsItsPath_data() { addRunningTimes(); }
    void cameraFollowsItsPath();
    void octaveCellsAreExact_data() { addRunningTimes(); }
    void octaveCellsAreExact();
    void marchDistancesMatch_data() { addRunningTimes(); }
    void marchDistancesMatch();
    void normalsMatch_data() { addRunningTimes(); }
    void normalsMatch();

private:
    // Returns one float per input, in the order of the inputs. A failed run shows as another
    // length, so callers compare the sizes before they index.
    QVector<float> evaluate(const QString &expression, const QVector<Input> &inputs);
    // The precise reference's result, with the GPU's hashes.
    template<typename Compute>
    auto precisely(Compute compute);

    // Null until initTestCase has run. If a check fails there, Qt Test runs none of the test
    // functions, so they may dereference it freely.
    std::unique_ptr<ShaderProbe> m_probe;
    // Declared before m_precise, which keeps a pointer to it, so it is destroyed after its user.
    LatticeHashes m_hashes; // lattice points hash alike at any time: shared by all
    PreciseTerrainReference m_precise;
};

void TestLongRunShader::initTestCase()
{
    m_probe = std::make_unique<ShaderProbe>();
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
    // precisely passes this same table to withGpuHashes. Without the pointer the reference would
    // not see the hashes gathered there.
    m_precise.hashes = &m_hashes;
}

QVector<float> TestLongRunShader::evaluate(const QString &expression, const QVector<Input> &inputs)
{
    const QVector<float> values = m_probe->evaluate(expression, inputs);
    // QVERIFY and QCOMPARE leave a function with a plain return, so they cannot be used in one
    // that returns a value. The warning gives the reason here, and the caller's size check fails
    // the test.
    if (values.size() != inputs.size())
        qWarning("probe failed: %s", qPrintable(m_probe->error()));
    return values;
}

// The return type is deduced, so this definition has to stand above the tests that call it. Pass a
// compute that can be run again from the start: the callers' lambdas build their results in fresh
// local vectors and change nothing outside.
template<typename Compute>
auto TestLongRunShader::precisely(Compute compute)
{
    bool complete = false;
    auto result = withGpuHashes(*m_probe, m_hashes, compute, &complete);
    // The result is returned even when hashes were still wanted, so this warning is the clue if
    // the comparison that follows fails.
    if (!complete)
        qWarning("the reference kept asking for new lattice points: %s", qPrintable(m_probe->error()));
    return result;
}

void TestLongRunShader::cameraFollowsItsPath()
{
    QFETCH(qint64, elapsedMs);
    // The probe is shared by all rows and tests, so the clock has to be set before anything is
    // evaluated, gpuCamera included.
    m_probe->setClock(frameClockAfter(elapsedMs));
    const double time = preciseAnimationTime(elapsedMs);
    const WorldCamera gpu = gpuCamera(*m_probe);
    const PreciseTerrainReference::Camera camera = precisely([&] { return m_precise.camera(time); });
    QVERIFY2(largestDifference(gpu.position, camera.rayOrigin) <= kPositionTolerance,
             "camera at (" + text(gpu.position) + "), its path at (" + text(camera.rayOrigin) + ")");

    // The view's rays: straight ahead, to the right, up, and to a corner.
    const QVector<DVec2> uvs = {{0, 0}, {1, 0}, {0, 1}, {-1.7, -1}};
    // Three inputs per view position, one for each component of its ray, so position k has its ray
    // in results 3k to 3k + 2. The third one, straight up, is read from 6, 7 and 8.
    QVector<Input> inputs;
    for (const DVec2 &uv : uvs) {
        for (int axis = 0; axis < 3; ++axis)
            inputs.append(probeInput(axis, uv.x, uv.y));
    }
    // probeA.x carries the component's index as a float and probeA.yz the view position.
    const QVector<float> v = evaluate(QStringLiteral("viewRay(cameraPosition(), probeA.yz)[int(probeA.x)]"), inputs);
    QCOMPARE(v.size(), inputs.size());
    for (int k = 0; k < uvs.size(); ++k) {
        const DVec3 actual = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
        // Built from the reference's camera, not the GPU's, so an error in the shader's
        // orientation counts here as well.
        const DVec3 expected = PreciseTerrainReference::rayDirection(camera, uvs.at(k));
        QVERIFY2(largestDifference(actual, expected) <= kDirectionTolerance,
                 "ray through (" + QByteArray::number(uvs.at(k).x) + ", " + QByteArray::number(uvs.at(k).y) + ") is ("
                     + text(actual) + "), expected (" + text(expected) + ")");
    }
}

void TestLongRunShader::octaveCellsAreExact()
{
    QFETCH(qint64, elapsedMs);
    m_probe->setClock(frameClockAfter(elapsedMs));
    const WorldCamera gpu = gpuCamera(*m_probe);
    // Ground around the camera and ahead of it, up to 40 units away.
    const QVector<DVec2> offsets = {{0.0, 0.0},    {-0.37, 0.21}, {-3.3, -1.7}, {-9.1, 2.9},
                                    {-21.7, -6.2}, {-38.3, 11.1}, {1.9, -4.4},  {-14.2, 17.3}};
    QVector<Input> inputs;
    QVector<DVec2> places; // world x and z, exactly as the shader gets them
    for (const DVec2 &offset : offsets) {
        // The anchor is subtracted while still in double; only the small remainder is rounded to
        // float. World x itself, after days of flight, would lose its fine digits in a float.
        const float x = float(gpu.position.x + offset.x - gpu.anchor);
        const float z = float(gpu.position.z + offset.y);
        // Adds the rounded float back to the anchor in double, so the reference starts from the
        // very place the shader was given and the rounding of the input is not counted as the
        // shader's error.
        places.append({gpu.anchor + x, double(z)});
        for (int octave = 0; octave < m_precise.octaves; ++octave) {
            // Parts 0 and 1 are the cell's lattice coordinates along x and z, parts 2 and 3 the
            // fractions within the cell.
            for (int part = 0; part < 4; ++part)
                inputs.append(probeInput(x, z, std::ldexp(1.0, octave), part));
        }
    }
    const QVector<float> v = evaluate(QStringLiteral("octaveCell(probeA.xy, probeA.z)[int(probeA.w)]"), inputs);
    QCOMPARE(v.size(), inputs.size());
    double worstFraction = 0;
    for (int p = 0; p < places.size(); ++p) {
        for (int octave = 0; octave < m_precise.octaves; ++octave) {
            // Follows the nesting of the input loops: place, octave, part. With n octaves the
            // second place starts at 4n.
            const int at = 4 * (p * m_precise.octaves + octave);
            // The shader was given only the power of two, so the first frequency is multiplied in
            // here to get the same octave.
            const double frequency = m_precise.firstFrequency * std::ldexp(1.0, octave);
            // Grows with the frequency: at frequency 1 it is 64 * 2 / 2^23, about 1.5e-5 of a
            // cell, and it doubles with each octave.
            const double tolerance = frequency * kReach * kFractionUlps;
            for (int axis = 0; axis < 2; ++axis) {
                const double exact = frequency * (axis == 0 ? places[p].x : places[p].y);
                // floor, not truncation, keeps the fraction in 0 to 1 below zero too: -0.25 is
                // cell -1 plus 0.75.
                const double lattice = std::floor(exact);
                const double fraction = exact - lattice;
                const double gpuLattice = v[at + axis];
                const double gpuFraction = v[at + 2 + axis];
                worstFraction = std::max(worstFraction, std::fabs(gpuLattice + gpuFraction - exact) / tolerance);
                // At a cell's edge either neighbour is right, if the sum is.
                const bool onEdge = fraction < tolerance || fraction > 1.0 - tolerance;
                // With a tolerance of 1.5e-5, an exact 6.99999 may come back as 7 + 0, since the
                // sum is off by only 1e-5. At 6.5 the answer 7 - 0.5 fails although its sum is
                // exact: the wrong cell would hash the wrong lattice points.
                QVERIFY2((onEdge || gpuLattice == lattice) && std::fabs(gpuLattice + gpuFraction - exact) <= tolerance,
                         qPrintable(QStringLiteral("octave %1 at %2 units from the camera, axis %3: cell %4 + %5, "
                                                   "expected %6 + %7")
                                        .arg(octave)
                                        .arg(offsets[p].x)
                                        .arg(axis ? 'z' : 'x')
                                        .arg(gpuLattice, 0, 'f', 1)
                                        .arg(gpuFraction, 0, 'f', 7)
                                        .arg(lattice, 0, 'f', 1)
                                        .arg(fraction, 0, 'f', 7)));
            }
        }
    }
    qInfo("worst fraction error: %.2f of the tolerance", worstFraction);
}

void TestLongRunShader::marchDistancesMatch()
{
    QFETCH(qint64, elapsedMs);
    m_probe->setClock(frameClockAfter(elapsedMs));
    const double time = preciseAnimationTime(elapsedMs);
    const WorldCamera gpu = gpuCamera(*m_probe);
    const PreciseTerrainReference::Camera camera = precisely([&] { return m_precise.camera(time); });
    // Rays through a grid over the lower two thirds of a 16:9 view.
    QVector<DVec3> directions;
    // Five columns by four rows, 20 rays.
    for (double u : {-1.6, -0.8, 0.0, 0.8, 1.6}) {
        for (double v : {-0.9, -0.5, -0.2, 0.1})
            directions.append(PreciseTerrainReference::rayDirection(camera, {u, v}));
    }
    // The shader marches from its own camera, relative to its anchor.
    const Vec3 origin = {float(gpu.position.x - gpu.anchor), float(gpu.position.y), float(gpu.position.z)};
    // The start is put together from the same rounded floats that the shader marches from, so both
    // marches begin at one point.
    const DVec3 start = {gpu.anchor + origin.x, double(origin.y), double(origin.z)};
    QVector<Input> inputs;
    for (const DVec3 &d : directions)
        inputs.append(ray(origin, {float(d.x), float(d.y), float(d.z)}));
    const QVector<float> distances = evaluate(QStringLiteral("raymarch(probeA.xyz, probeB.xyz)"), inputs);
    QCOMPARE(distances.size(), directions.size());
    const QVector<double> expected = precisely([&] {
        QVector<double> d;
        for (int k = 0; k < directions.size(); ++k) {
            const DVec3 &r = directions[k];
            // The round trip through float gives the reference the direction the shader received.
            // With the unrounded one the two would follow slightly different rays, further apart
            // with every unit marched.
            d.append(m_precise.raymarch(start, {double(float(r.x)), double(float(r.y)), double(float(r.z))}));
        }
        return d;
    });
    double worst = 0;
    for (int k = 0; k < directions.size(); ++k) {
        worst = std::max(worst, std::fabs(distances[k] - expected[k]));
        QVERIFY2(std::fabs(distances[k] - expected[k]) <= kDistanceTolerance,
                 qPrintable(QStringLiteral("ray %1 marched %2, the reference %3")
                                .arg(k)
                                .arg(distances[k], 0, 'f', 6)
                                .arg(expected[k], 0, 'f', 6)));
    }
    // Reached only when all rays passed; it shows how much of the tolerance was used.
    qInfo("worst march difference %.3g", worst);
}

void TestLongRunShader::normalsMatch()
{
    QFETCH(qint64, elapsedMs);
    m_probe->setClock(frameClockAfter(elapsedMs));
    const WorldCamera gpu = gpuCamera(*m_probe);
    // Points on the surface in front of the camera, where the picture is.
    QVector<DVec3> points;
    QVector<Input> inputs;
    // Thirty points, from 0.5 to 7.35 units towards smaller x and from -2.9 to 1.62 in z, counted
    // from the camera.
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 5; ++j) {
            const float x = float(gpu.position.x - gpu.anchor - 0.5 - 1.37 * i);
            const float z = float(gpu.position.z - 2.9 + 1.13 * j);
            points.append({gpu.anchor + x, 0.0, double(z)});
        }
    }
    // The heights come from the reference, so the points do not depend on the shader's own height
    // function. Until they are known, y holds 0.
    const QVector<double> heights = precisely([&] {
        QVector<double> h;
        for (const DVec3 &p : points)
            h.append(m_precise.lift(m_precise.fractalSum({p.x, p.z})));
        return h;
    });
    for (int k = 0; k < points.size(); ++k) {
        // Rounded to float before either side uses it, so the shader and the reference take the
        // normal at the same height.
        points[k].y = double(float(heights[k]));
        for (int axis = 0; axis < 3; ++axis)
            inputs.append(probeInput(points[k].x - gpu.anchor, points[k].y, points[k].z, axis));
    }
    const QVector<float> v = evaluate(QStringLiteral("calcNormal(probeA.xyz)[int(probeA.w)]"), inputs);
    QCOMPARE(v.size(), inputs.size());
    const QVector<DVec3> expected = precisely([&] {
        QVector<DVec3> n;
        for (const DVec3 &p : points)
            n.append(m_precise.calcNormal(p));
        return n;
    });
    double worst = 0;
    for (int k = 0; k < points.size(); ++k) {
        const DVec3 actual = {v[3 * k], v[3 * k + 1], v[3 * k + 2]};
        worst = std::max(worst, largestDifference(actual, expected[k]));
        QVERIFY2(largestDifference(actual, expected[k]) <= kNormalTolerance,
                 "normal at (" + text(points[k]) + ") is (" + text(actual) + "), expected (" + text(expected[k]) + ")");
    }
    qInfo("worst normal difference %.3g", worst);
}

int main(int argc, char *argv[])
{
    // Must exist before initTestCase creates the probe, because Qt's OpenGL classes need a running
    // QGuiApplication.
    QGuiApplication application(argc, argv);
    TestLongRunShader test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longrunshader.moc"
