// SPDX-License-Identifier: MIT
#include "probeframe.h"

#include <QDir>

#include <cmath>
#include <cstdlib>

static int level(double fraction)
{
    return int(std::lround(std::min(1.0, std::max(0.0, fraction)) * 255.0));
}

QImage expectedProbeFrame(const QSize &framebuffer, int blue)
{
    QImage picture(framebuffer, QImage::Format_ARGB32);
    const int w = framebuffer.width();
    const int h = framebuffer.height();
    for (int y = 0; y < h; ++y) {
        // Image rows run down, window coordinates up.
        const double fragY = h - y - 0.5;
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgba(level((x + 0.5) / w), level(fragY / h), qMax(blue, 0), 255));
    }
    return picture;
}

QString probeFrameMismatch(const QImage &frame, const QString &name, int blue, int margin)
{
    if (frame.isNull())
        return QStringLiteral("no frame");
    const QImage actual = frame.convertToFormat(QImage::Format_ARGB32);
    const QImage expected = expectedProbeFrame(actual.size(), blue);

    int wrong = 0;
    QString first;
    for (int y = margin; y < actual.height() - margin; ++y) {
        for (int x = margin; x < actual.width() - margin; ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const bool same = std::abs(qRed(a) - qRed(e)) <= kProbeTolerance
                && std::abs(qGreen(a) - qGreen(e)) <= kProbeTolerance
                && (blue < 0 || std::abs(qBlue(a) - qBlue(e)) <= kProbeTolerance) && qAlpha(a) == 255;
            if (same)
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("pixel (%1, %2) is rgba(%3, %4, %5, %6), expected rgb(%7, %8, %9) opaque")
                            .arg(x)
                            .arg(y)
                            .arg(qRed(a))
                            .arg(qGreen(a))
                            .arg(qBlue(a))
                            .arg(qAlpha(a))
                            .arg(qRed(e))
                            .arg(qGreen(e))
                            .arg(blue < 0 ? QStringLiteral("any") : QString::number(qBlue(e)));
        }
    }
    if (wrong == 0)
        return QString();
    actual.save(name + QLatin1String("-actual.png"));
    expected.save(name + QLatin1String("-expected.png"));
    return QStringLiteral("%1 of %2 pixels of the %3x%4 frame differ; first: %5 (frames saved as %6-*.png in %7)")
        .arg(wrong)
        .arg(actual.width() * actual.height())
        .arg(actual.width())
        .arg(actual.height())
        .arg(first, name, QDir::currentPath());
}
