// SPDX-License-Identifier: MIT
// The flight after a week of running, frame by frame on the GPU: every frame
// moves the camera by its own share of the path, as in the first minute.
#include "animationclock.h"
#include "frameclock.h"
#include "longrunprobe.h"
#include "terrainreference.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

constexpr qint64 kFrameMs = 25;      // the view's repaint period
constexpr int kMotionFrames = 40;    // one second of frames
constexpr double kFlightSpeed = 0.5; // world units along x per time unit
constexpr double kSwayRate = 0.1;    // radians of the sideways sway per time unit

} // namespace

class TestLongRunMotion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void flightAdvancesEvenlyAtSevenDays();

private:
    std::unique_ptr<ShaderProbe> m_probe;
};

void TestLongRunMotion::initTestCase()
{
    m_probe = std::make_unique<ShaderProbe>();
    QVERIFY2(m_probe->error().isNull(), qPrintable(m_probe->error()));
}

void TestLongRunMotion::flightAdvancesEvenlyAtSevenDays()
{
    const qint64 start = 7 * 24 * kMsPerHour;
    const double step = kFlightSpeed * preciseAnimationTime(kFrameMs);
    const TerrainReference singlePrecision; // the same path from the float clock alone
    QVector<DVec3> gpu;
    QVector<DVec3> single;
    QVector<DVec3> exact;
    for (int k = 0; k < kMotionFrames; ++k) {
        const qint64 elapsedMs = start + k * kFrameMs;
        m_probe->setClock(frameClockAfter(elapsedMs));
        gpu.append(gpuCamera(*m_probe).position);
        const Vec3 s = singlePrecision.camera(animationTime(elapsedMs)).rayOrigin;
        single.append({s.x, s.y, s.z});
        const double time = preciseAnimationTime(elapsedMs);
        exact.append({16.0 + kFlightSpeed * time, 0.0, 16.0 + std::sin(kSwayRate * time)});
    }
    // Frames whose step along x and z is the path's own, within a position's tolerance.
    const auto evenSteps = [&](const QVector<DVec3> &positions, QString *first) {
        int even = 0;
        for (int k = 1; k < kMotionFrames; ++k) {
            const double dx = positions[k].x - positions[k - 1].x;
            const double dz = positions[k].z - positions[k - 1].z;
            const double pathDz = exact[k].z - exact[k - 1].z;
            if (std::fabs(dx - step) <= kPositionTolerance && std::fabs(dz - pathDz) <= kPositionTolerance)
                ++even;
            else if (first->isEmpty())
                *first = QStringLiteral("frame %1 moved by (%2, %3), the path by (%4, %5)")
                             .arg(k)
                             .arg(dx, 0, 'g', 6)
                             .arg(dz, 0, 'g', 6)
                             .arg(step)
                             .arg(pathDz, 0, 'g', 6);
        }
        return even;
    };
    QString gpuFault;
    QString singleFault;
    const int gpuEven = evenSteps(gpu, &gpuFault);
    const int singleEven = evenSteps(single, &singleFault);
    int singleMoved = 0;
    for (int k = 1; k < kMotionFrames; ++k)
        singleMoved += single[k].x != single[k - 1].x;
    qInfo("even steps: %d of %d; from the float clock alone %d, and %d moved at all", gpuEven, kMotionFrames - 1,
          singleEven, singleMoved);
    QVERIFY2(gpuEven == kMotionFrames - 1, qPrintable(gpuFault));
    // The float clock alone stutters here, so the check can tell.
    QVERIFY2(singleEven < kMotionFrames / 2, qPrintable(QStringLiteral("the float clock moves evenly too")));
}

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    TestLongRunMotion test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longrunmotion.moc"
