// SPDX-License-Identifier: MIT
#include "outputpictures.h"

#include "stillmatch.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>

constexpr int kPointerSize = 24; // px, the default cursor's picture fits in this square

bool isSky(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 30 && qBlue(pixel) > 120 && qBlue(pixel) < 240;
}

bool waitForSkyOverRock(const OutputShot &shoot, const QStringList &outputs, QString *failure)
{
    QString shotFailure;
    const bool skies = waitFor(
        [&] {
            for (const QString &output : outputs) {
                const QImage shot = shoot(output, false, &shotFailure);
                if (shot.isNull() || !isSky(shot.pixel(shot.width() / 2, 1))
                    || isSky(shot.pixel(shot.width() / 2, shot.height() - 2)))
                    return false;
            }
            return true;
        },
        kPictureMs, kToolPollMs);
    if (!skies)
        *failure = QStringLiteral("no sky over rock on every output %1").arg(shotFailure);
    return skies;
}

bool waitForTerrain(const OutputShot &shoot, const QStringList &outputs, const QElapsedTimer &sinceStart,
                    StillMatch *terrain, const QString &folder, QString *failure, qint64 startedBeforeMs)
{
    if (!waitForSkyOverRock(shoot, outputs, failure))
        return false;
    QString shotFailure;
    // The views' clocks started before their first frames were seen.
    const qint64 seenMs = sinceStart.elapsed();
    QStringList mismatches;
    const bool shown = waitFor(
        [&] {
            mismatches.clear();
            for (const QString &output : outputs) {
                const qint64 shotMs = sinceStart.elapsed();
                const QImage shot = shoot(output, false, &shotFailure);
                if (shot.isNull()) {
                    mismatches << shotFailure;
                    continue;
                }
                const QString savedAs = QDir(folder).filePath(QStringLiteral("%1.png").arg(output));
                shot.save(savedAs);
                const QString mismatch =
                    terrain->mismatch(shot, shotMs - seenMs, shotMs + startedBeforeMs + kPollMs, savedAs);
                if (!mismatch.isEmpty())
                    mismatches << QStringLiteral("%1: %2").arg(output, mismatch);
            }
            return mismatches.isEmpty();
        },
        kPictureMs, kToolPollMs);
    if (!shown)
        *failure = QStringLiteral("no terrain on every output: %1").arg(mismatches.join(QStringLiteral("; ")));
    return shown;
}

int pointerPixels(const OutputShot &shoot, const QString &output, QPoint at,
                  const std::function<bool(QRgb)> &isBackground, const QString &folder, QString *failure)
{
    QImage shot;
    int most = 0;
    QImage mostShown;
    waitFor(
        [&] {
            shot = shoot(output, true, failure);
            if (shot.isNull())
                return true;
            int pixels = 0;
            for (int y = at.y(); y < qMin(shot.height(), at.y() + kPointerSize); ++y) {
                for (int x = qMax(0, at.x() - 4); x < qMin(shot.width(), at.x() + kPointerSize); ++x)
                    pixels += isBackground(shot.pixel(x, y)) ? 0 : 1;
            }
            if (pixels >= most) {
                most = pixels;
                mostShown = shot;
            }
            return pixels > 0;
        },
        kOvertimeMs, kToolPollMs);
    mostShown.save(QDir(folder).filePath(QStringLiteral("pointer-%1.png").arg(output)));
    return shot.isNull() ? -1 : most;
}
