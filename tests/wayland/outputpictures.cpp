// SPDX-License-Identifier: MIT
#include "outputpictures.h"

#include "stillmatch.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QDir>

// Tells from screenshots what the outputs show. waitForTerrain first waits for sky over rock,
// which two pixels an output settle, then hands each picture and a range of clock times to
// StillMatch for the costly comparison. With ViewClocks, a match bounds when that view's clock
// began, so a later look can search a shorter range. pointerPixels stands apart and counts pixels
// unlike the background. Times are milliseconds on the caller's timer.
constexpr int kPointerSize = 24; // px, the default cursor's picture fits in this square
// How long before a screenshot began the frame it shows may have been drawn,
// and how far the matched time may stray from the frame's: a starved saver
// or compositor shows a frame late, and neighbouring frames both match.
constexpr qint64 kFrameAgeMs = 2000;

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
                // A null picture has no pixels to read, so it is ruled out first. One colour over
                // the whole output fails one of the two samples.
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

bool ViewClocks::span(const QString &output, qint64 shotBeginMs, qint64 shotEndMs, qint64 *earliestMs,
                      qint64 *latestMs) const
{
    // For an unknown output the caller's bounds stay as they were, and waitForTerrain relies on
    // that. With a start known to lie between 0 and 2100, a shot from 10000 to 10100 can show
    // clock times 5900 to 10100: the latest start gives the earliest time.
    const auto start = m_starts.constFind(output);
    if (start == m_starts.constEnd())
        return false;
    *earliestMs = shotBeginMs - kFrameAgeMs - start->latestMs;
    *latestMs = shotEndMs - start->earliestMs;
    return true;
}

// The new range replaces the one held before. A shot from 5000 to 5100 that matched 3000 puts the
// clock's start between 0 and 2100.
void ViewClocks::learn(const QString &output, qint64 shotBeginMs, qint64 shotEndMs, qint64 matchedMs)
{
    // The frame was drawn at most kFrameAgeMs before the shot began and no
    // later than it ended.
    m_starts.insert(output, Start{shotBeginMs - kFrameAgeMs - matchedMs, shotEndMs - matchedMs});
}

bool waitForTerrain(const OutputShot &shoot, const QStringList &outputs, const QElapsedTimer &sinceStart,
                    StillMatch *terrain, const QString &folder, QString *failure, qint64 startedBeforeMs,
                    ViewClocks *clocks)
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
                const qint64 shotEndMs = sinceStart.elapsed();
                // A failed shot is noted and the loop goes on, so the message covers the other
                // outputs too.
                if (shot.isNull()) {
                    mismatches << shotFailure;
                    continue;
                }
                const QString savedAs = QDir(folder).filePath(QStringLiteral("%1.png").arg(output));
                shot.save(savedAs);
                // A clock begun by seenMs reads at least the time gone since then.
                qint64 earliestMs = shotMs - seenMs;
                qint64 latestMs = shotMs + startedBeforeMs + kPollMs;
                if (clocks)
                    clocks->span(output, shotMs, shotEndMs, &earliestMs, &latestMs);
                qint64 matchedMs = 0;
                const QString mismatch = terrain->mismatch(shot, earliestMs, latestMs, savedAs, &matchedMs);
                // A match is learned even if another output fails this look, which shortens its
                // own next search.
                if (!mismatch.isEmpty())
                    mismatches << QStringLiteral("%1: %2").arg(output, mismatch);
                else if (clocks)
                    clocks->learn(output, shotMs, shotEndMs, matchedMs);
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
            // Ends the wait at once; the result is then -1.
            if (shot.isNull())
                return true;
            int pixels = 0;
            for (int y = at.y(); y < qMin(shot.height(), at.y() + kPointerSize); ++y) {
                // For 100, 50 this covers columns 96 to 123 and rows 50 to 73, less what lies past
                // the left, right or bottom edge.
                for (int x = qMax(0, at.x() - 4); x < qMin(shot.width(), at.x() + kPointerSize); ++x)
                    pixels += isBackground(shot.pixel(x, y)) ? 0 : 1;
            }
            // With >= a picture is kept even at a count of 0, so there is one to save when no
            // pointer appears.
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
