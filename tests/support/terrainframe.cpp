// SPDX-License-Identifier: MIT
#include "terrainframe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Renders the reference picture on the CPU and measures how far another picture is from it.
// referenceFrame asks referencePixel for every pixel, which takes a colour from the terrain model
// and packs it through toByte; compareFrames then works on finished images alone. No state is kept
// between calls, so one pixel computed by itself equals that pixel of the whole frame. toByte
// clamps before it rounds: 1.2 becomes 255, and 0.5 becomes 127.5 and then 128.
int toByte(float channel)
{
    return int(std::lround(std::min(std::max(channel, 0.0f), 1.0f) * 255.0f));
}

} // namespace

template<typename T>
QRgb referencePixel(const TerrainModel<T> &terrain, QSize pixels, int column, int row, T time, QSize uniforms)
{
    // Another size here changes only the resolution the formulas see; the fragment centres still
    // follow `pixels`.
    if (uniforms.isEmpty())
        uniforms = pixels;
    const Vector2<T> resolution = {T(uniforms.width()), T(uniforms.height())};
    // Image rows count from the top and fragments from the bottom: in a picture 100 high, row 0
    // has y = 99.5 and row 99 has y = 0.5.
    const Vector2<T> centre = {T(column) + T(0.5), T(pixels.height() - 1 - row) + T(0.5)};
    const Vector3<T> c = terrain.fragment(centre, resolution, time);
    return qRgb(toByte(float(c.x)), toByte(float(c.y)), toByte(float(c.z)));
}

template<typename T>
QImage referenceFrame(const TerrainModel<T> &terrain, QSize pixels, T time, QSize uniforms)
{
    QImage image(pixels, QImage::Format_RGB32);
    for (int row = 0; row < pixels.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int column = 0; column < pixels.width(); ++column)
            line[column] = referencePixel(terrain, pixels, column, row, time, uniforms);
    }
    return image;
}

// The template bodies are in this file, so other files can link only against the types
// instantiated here.
template QRgb referencePixel(const TerrainModel<float> &, QSize, int, int, float, QSize);
template QRgb referencePixel(const TerrainModel<double> &, QSize, int, int, double, QSize);
template QImage referenceFrame(const TerrainModel<float> &, QSize, float, QSize);
template QImage referenceFrame(const TerrainModel<double> &, QSize, double, QSize);

QString FrameDifference::describe() const
{
    return QStringLiteral("%1 of %2 pixels (%3%) off by more than the tolerance; "
                          "largest difference %4, mean %5 (8-bit steps)")
        .arg(badPixels)
        .arg(pixels)
        .arg(100.0 * badFraction(), 0, 'f', 2)
        .arg(largestDifference)
        .arg(meanDifference, 0, 'f', 2);
}

FrameDifference compareFrames(const QImage &actual, const QImage &expected, int channelTolerance)
{
    FrameDifference difference;
    if (actual.size() != expected.size())
        return difference; // no pixels compared: badFraction() is 1
    // Reading scan lines as QRgb needs 32 bits per pixel, whatever format the images came in.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < a.height(); ++row) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(row));
        const auto *lineE = reinterpret_cast<const QRgb *>(e.constScanLine(row));
        for (int column = 0; column < a.width(); ++column) {
            const int dr = std::abs(qRed(lineA[column]) - qRed(lineE[column]));
            const int dg = std::abs(qGreen(lineA[column]) - qGreen(lineE[column]));
            const int db = std::abs(qBlue(lineA[column]) - qBlue(lineE[column]));
            // The worst channel decides: with a tolerance of 4, differences of 5, 0, 0 make a bad
            // pixel, while 4, 4, 4 do not.
            const int worst = std::max({dr, dg, db});
            difference.largestDifference = std::max(difference.largestDifference, worst);
            if (worst > channelTolerance)
                ++difference.badPixels;
            sum += dr + dg + db;
        }
    }
    difference.pixels = a.width() * a.height();
    // The sum holds three channels per pixel, so a single pixel off by 3, 4 and 5 has a mean of 4.
    difference.meanDifference = sum / (3.0 * difference.pixels);
    return difference;
}
