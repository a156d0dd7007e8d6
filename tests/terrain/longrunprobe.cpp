// SPDX-License-Identifier: MIT
#include "longrunprobe.h"

#include <QTest>

#include <algorithm>
#include <cmath>

void addRunningTimes()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::newRow("1 min") << qint64(60000) + kPastTheHourMs;
    QTest::newRow("8 h") << 8 * kMsPerHour + kPastTheHourMs;
    QTest::newRow("24 h") << 24 * kMsPerHour + kPastTheHourMs;
    QTest::newRow("72 h") << 72 * kMsPerHour + kPastTheHourMs;
    QTest::newRow("7 days") << 7 * 24 * kMsPerHour + kPastTheHourMs;
}

WorldCamera gpuCamera(ShaderProbe &probe)
{
    const QVector<float> v = probe.evaluate(QStringLiteral("probeA.x < 0.0 ? lap() : cameraPosition()[int(probeA.x)]"),
                                            {probeInput(-1), probeInput(0), probeInput(1), probeInput(2)});
    if (v.size() != 4) {
        qWarning("probe failed: %s", qPrintable(probe.error()));
        return {};
    }
    WorldCamera camera;
    camera.anchor = kLapDistance * double(v[0]);
    camera.position = {camera.anchor + double(v[1]), double(v[2]), double(v[3])};
    return camera;
}

ShaderProbe::Input probeInput(double a, double b, double c, double d)
{
    return {QVector4D(float(a), float(b), float(c), float(d)), QVector4D()};
}

double largestDifference(const DVec3 &a, const DVec3 &b)
{
    return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

QByteArray text(const DVec3 &v)
{
    return QByteArray::number(v.x, 'f', 7) + ", " + QByteArray::number(v.y, 'f', 7) + ", "
        + QByteArray::number(v.z, 'f', 7);
}
