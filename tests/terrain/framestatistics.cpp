// SPDX-License-Identifier: MIT
#include "framestatistics.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kGreyTolerance = 1; // 8-bit steps between channels that still count as grey
constexpr int kWhite = 255;
constexpr int kHazeRed = 166; // the sky's red at fog 0.5: 0.3 + 0.5 * 0.7 of 255

bool isGrey(QRgb pixel)
{
    return std::abs(qRed(pixel) - qGreen(pixel)) <= kGreyTolerance
        && std::abs(qGreen(pixel) - qBlue(pixel)) <= kGreyTolerance;
}

double &member(FrameStatistics &s, int k)
{
    double *members[] = {&s.sky, &s.haze, &s.whiteGround, &s.rock, &s.rockMean, &s.rockSpread, &s.texture};
    return *members[k];
}

} // namespace

FrameStatistics FrameStatistics::of(const QImage &image)
{
    const QImage frame = image.convertToFormat(QImage::Format_RGB32);
    FrameStatistics s;
    const double pixels = double(frame.width()) * frame.height();
    double rockSum = 0;
    double rockSquares = 0;
    double steps = 0;
    int pairs = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = line[x];
            if (!isGrey(pixel)) {
                (qRed(pixel) >= kHazeRed ? s.haze : s.sky) += 1;
                continue;
            }
            const int level = qGreen(pixel);
            if (level >= kWhite) {
                s.whiteGround += 1;
            } else {
                s.rock += 1;
                rockSum += level;
                rockSquares += double(level) * level;
            }
            if (x > 0 && isGrey(line[x - 1])) {
                steps += std::abs(level - qGreen(line[x - 1]));
                ++pairs;
            }
        }
    }
    if (s.rock > 0) {
        s.rockMean = rockSum / s.rock;
        s.rockSpread = std::sqrt(std::max(0.0, rockSquares / s.rock - s.rockMean * s.rockMean));
    }
    s.texture = pairs ? steps / pairs : 0;
    s.sky /= pixels;
    s.haze /= pixels;
    s.whiteGround /= pixels;
    s.rock /= pixels;
    return s;
}

FrameStatistics FrameStatistics::mean(const QVector<FrameStatistics> &frames)
{
    FrameStatistics sum;
    for (const FrameStatistics &frame : frames) {
        for (int k = 0; k < count(); ++k)
            member(sum, k) += frame.at(k);
    }
    for (int k = 0; k < count(); ++k)
        member(sum, k) /= frames.isEmpty() ? 1 : frames.size();
    return sum;
}

double FrameStatistics::at(int k) const
{
    return member(const_cast<FrameStatistics &>(*this), k);
}

QString FrameStatistics::name(int k)
{
    static const char *names[] = {"sky", "haze", "white ground", "rock", "rock level", "rock spread", "texture"};
    return QString::fromLatin1(names[k]);
}

QString FrameStatistics::describe() const
{
    QStringList parts;
    for (int k = 0; k < count(); ++k)
        parts.append(QStringLiteral("%1 %2").arg(name(k)).arg(at(k), 0, 'f', 3));
    return parts.join(QStringLiteral(", "));
}

StatisticsRange StatisticsRange::over(const QVector<FrameStatistics> &frames)
{
    StatisticsRange range;
    if (frames.isEmpty())
        return range;
    range.low = range.high = frames.first();
    for (const FrameStatistics &frame : frames) {
        for (int k = 0; k < FrameStatistics::count(); ++k) {
            member(range.low, k) = std::min(range.low.at(k), frame.at(k));
            member(range.high, k) = std::max(range.high.at(k), frame.at(k));
        }
    }
    return range;
}

QString StatisticsRange::outside(const FrameStatistics &frame, double margin) const
{
    QStringList faults;
    for (int k = 0; k < FrameStatistics::count(); ++k) {
        const double width = high.at(k) - low.at(k);
        const double from = low.at(k) - margin * width;
        const double to = high.at(k) + margin * width;
        if (frame.at(k) < from || frame.at(k) > to) {
            faults.append(QStringLiteral("%1 %2 outside %3 to %4")
                              .arg(FrameStatistics::name(k))
                              .arg(frame.at(k), 0, 'f', 3)
                              .arg(from, 0, 'f', 3)
                              .arg(to, 0, 'f', 3));
        }
    }
    return faults.join(QStringLiteral("; "));
}
