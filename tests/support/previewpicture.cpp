// SPDX-License-Identifier: MIT
#include "previewpicture.h"

#include "waitfor.h"
#include "xwindowprobe.h"

#include <QDir>
#include <QRegularExpression>

// Judges a grabbed picture of the preview by broad features and waits for a good one. fault() goes
// from the plainest trouble to the subtlest: no picture, host colour showing, too little spread
// between channels, a top row that is not sky blue. waitFor() grabs and judges again until fault()
// has nothing to say, and on a timeout hands the last picture to save().
constexpr int kSkyBlueOverRed = 30;  // the sky is a clear blue, not a grey
constexpr int kSkyBlueMinimum = 100; // nor a dark one
constexpr int kDistinctColours = 60; // channel spread of a picture that is not one flat fill

QString PreviewPicture::fault(const QImage &picture, std::optional<QRgb> hostColour)
{
    if (picture.isNull())
        return QStringLiteral("no picture could be read from the screen");

    int hostPixels = 0;
    int lowest = 255;
    int highest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            // Both colours are rebuilt without their alpha, so a difference in alpha alone does
            // not hide a host pixel.
            if (hostColour
                && qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel))
                    == qRgb(qRed(*hostColour), qGreen(*hostColour), qBlue(*hostColour)))
                ++hostPixels;
            lowest = qMin(lowest, qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel))));
            highest = qMax(highest, qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))));
        }
    }
    // One such pixel is enough to fail the picture.
    if (hostPixels > 0)
        return QStringLiteral("%1 pixels show the host's own colour").arg(hostPixels);
    if (highest - lowest < kDistinctColours)
        return QStringLiteral("a flat picture: channels only from %1 to %2").arg(lowest).arg(highest);

    qint64 red = 0, green = 0, blue = 0;
    for (int x = 0; x < picture.width(); ++x) {
        const QRgb pixel = picture.pixel(x, 0);
        red += qRed(pixel);
        green += qGreen(pixel);
        blue += qBlue(pixel);
    }
    // A picture that is not null has at least one column, so n is not zero.
    const int n = picture.width();
    const int r = int(red / n), g = int(green / n), b = int(blue / n);
    // An average of (90, 130, 180) passes; (120, 140, 145) fails, because blue would need to reach
    // 150.
    if (b < r + kSkyBlueOverRed || b < g || b < kSkyBlueMinimum)
        return QStringLiteral("the top row averages rgb(%1, %2, %3), not sky blue").arg(r).arg(g).arg(b);
    return {};
}

bool PreviewPicture::waitFor(XWindowProbe &x, const QRect &area, std::optional<QRgb> hostColour, const QString &name,
                             QString *failure)
{
    QImage picture;
    QString problem;
    // The leading :: picks the free function; the member of the same name would hide it.
    if (::waitFor(
            [&] {
                // Picture and problem live outside the lambda, so after a timeout they still hold
                // the last try for the message.
                picture = x.grab(area);
                problem = fault(picture, hostColour);
                return problem.isEmpty();
            },
            kPictureMs))
        return true;
    *failure = QStringLiteral("%1 (picture saved to %2)").arg(problem, save(picture, name));
    return false;
}

QString PreviewPicture::save(const QImage &picture, const QString &name)
{
    QString file = name;
    // Each run of other characters becomes one dash: "two screens: left" is saved as
    // two-screens-left-actual.png.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-"));
    const QString path = QDir::current().absoluteFilePath(file + QStringLiteral("-actual.png"));
    picture.save(path);
    return path;
}
