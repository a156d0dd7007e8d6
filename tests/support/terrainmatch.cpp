// SPDX-License-Identifier: MIT
#include "terrainmatch.h"

#include "animationclock.h"

#include <QPoint>
#include <QVector>

#include <algorithm>
#include <cstdlib>

constexpr double kCoarseStep = 0.05; // units: 100 ms of flight, a first look over the whole span
constexpr double kFineStep = 0.0025; // units: 5 ms, well under a frame
constexpr double kSpan = 1.0;        // units: the search goes on span by span
// The search looks at one pixel in each kSampleSpacing by kSampleSpacing
// square and renders the whole reference only where it settles: a span
// costs about two frames, not sixty, which keeps a search over a long
// start-up short on a busy machine. A few hundred samples tell a match (5 to 10% off) from a wrong
// time (over 20% off) with room to spare.
constexpr int kSampleSpacing = 8; // pixels, both ways

namespace {

// The picture's pixels on a sparse grid, and how many of them the reference
// at a given time gets wrong.
class SampledPicture
{
public:
    explicit SampledPicture(const QImage &picture)
        : m_size(picture.size())
    {
        const QImage image = picture.convertToFormat(QImage::Format_RGB32);
        for (int row = std::min(kSampleSpacing / 2, m_size.height() - 1); row < m_size.height();
             row += kSampleSpacing) {
            for (int column = std::min(kSampleSpacing / 2, m_size.width() - 1); column < m_size.width();
                 column += kSampleSpacing) {
                m_points.append(QPoint(column, row));
                m_colours.append(image.pixel(column, row));
            }
        }
    }

    double badFraction(const TerrainReference &terrain, double time) const
    {
        if (m_points.isEmpty())
            return 1.0;
        int bad = 0;
        for (int i = 0; i < m_points.size(); ++i) {
            const QRgb expected = referencePixel(terrain, m_size, m_points[i].x(), m_points[i].y(), float(time));
            const QRgb actual = m_colours[i];
            const int worst =
                std::max({std::abs(qRed(actual) - qRed(expected)), std::abs(qGreen(actual) - qGreen(expected)),
                          std::abs(qBlue(actual) - qBlue(expected))});
            if (worst > kFrameChannelTolerance)
                ++bad;
        }
        return double(bad) / m_points.size();
    }

private:
    QSize m_size;
    QVector<QPoint> m_points;
    QVector<QRgb> m_colours;
};

struct SampledBest
{
    double time = 0;
    double badFraction = 2.0; // worse than any
};

void search(const SampledPicture &samples, const TerrainReference &terrain, double from, double to, double step,
            SampledBest *best)
{
    for (double time = qMax(0.0, from); time <= to + step / 2; time += step) {
        const double bad = samples.badFraction(terrain, time);
        if (bad < best->badFraction) {
            best->time = time;
            best->badFraction = bad;
        }
    }
}

} // namespace

TerrainMatch bestTerrainMatch(const QImage &picture, qint64 elapsedMs, qint64 earliestMs)
{
    const TerrainReference terrain;
    const SampledPicture samples(picture);
    const double latestTime = preciseAnimationTime(elapsedMs);
    TerrainMatch best;
    best.difference.pixels = picture.width() * picture.height();
    best.difference.badPixels = best.difference.pixels + 1;
    // Span by span from the earliest time, which is where the clock most
    // likely stands: a span whose best time matches in full ends the search.
    for (double from = preciseAnimationTime(qMax<qint64>(0, earliestMs)); from <= latestTime; from += kSpan) {
        SampledBest inSpan;
        inSpan.time = from;
        search(samples, terrain, from, qMin(latestTime, from + kSpan), kCoarseStep, &inSpan);
        const double around = inSpan.time;
        search(samples, terrain, around - kCoarseStep, qMin(latestTime, around + kCoarseStep), kFineStep, &inSpan);
        const FrameDifference difference =
            compareFrames(picture, referenceFrame(terrain, picture.size(), float(inSpan.time)));
        if (difference.badPixels < best.difference.badPixels) {
            best.time = inSpan.time;
            best.difference = difference;
        }
        if (best.difference.withinTolerance())
            break;
    }
    return best;
}

QString terrainMismatch(const QImage &picture, const QString &savedAs, qint64 elapsedMs, qint64 earliestMs)
{
    const TerrainMatch match = bestTerrainMatch(picture, elapsedMs, earliestMs);
    if (match.difference.withinTolerance())
        return {};
    return QStringLiteral("%1: closest reference at time %2: %3")
        .arg(savedAs)
        .arg(match.time)
        .arg(match.difference.describe());
}
