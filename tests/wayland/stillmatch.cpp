// SPDX-License-Identifier: MIT
#include "stillmatch.h"

#include "animationclock.h"
#include "qtstill.h"
#include "repaintperiod.h"
#include "terrainframe.h"

// Searches for the clock time whose terrain frame fits a screenshot. mismatch() turns the
// millisecond range into animation time and tries candidates until compareFrames finds one within
// tolerance; frame() draws each of them in a hidden view kept for that picture size, so a search
// does not make a new view for every time.
constexpr double kCoarseStep = 0.0125; // units: one repaint period
constexpr double kFineStep = 0.00125;  // units: a tenth of one

StillMatch::StillMatch() = default;
StillMatch::~StillMatch() = default;

QImage StillMatch::frame(QSize size, double time)
{
    // Width in the high half and height in the low half give each size a key of its own.
    const quint64 key = (quint64(size.width()) << 32) | quint64(size.height());
    QSharedPointer<QtStill> &view = m_views[key];
    if (!view) {
        view.reset(new QtStill);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
    }
    view->setTime(time);
    return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
}

QString StillMatch::mismatch(const QImage &shot, qint64 earliestMs, qint64 latestMs, const QString &savedAs,
                             qint64 *matchedMs)
{
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    // Callers may pass a start below zero, which no clock shows.
    const double earliest = preciseAnimationTime(qMax<qint64>(0, earliestMs));
    const double latest = preciseAnimationTime(latestMs);
    double bestTime = latest;
    FrameDifference best;
    best.pixels = picture.width() * picture.height();
    // One more than a frame can have, so the first candidate always becomes the best.
    best.badPixels = best.pixels + 1;
    const auto look = [&](double time) {
        const FrameDifference difference = compareFrames(picture, frame(picture.size(), time));
        if (difference.badPixels < best.badPixels) {
            best = difference;
            bestTime = time;
        }
        if (best.withinTolerance() && matchedMs)
            *matchedMs = qRound64(bestTime * kMsPerTimeUnit);
        return best.withinTolerance();
    };
    // A view's clock starts just after its program does, so the picture is
    // most likely near the latest time: the search starts there.
    for (double time = latest; time >= earliest - kCoarseStep / 2; time -= kCoarseStep) {
        if (look(qMax(0.0, time)))
            return QString();
    }
    // Copied, since look() may move bestTime while the loop runs.
    const double around = bestTime;
    // One coarse step to either side, in tenths: about 21 frames.
    for (double time = around - kCoarseStep; time <= around + kCoarseStep; time += kFineStep) {
        if (time >= 0 && look(time))
            return QString();
    }
    return QStringLiteral("%1: closest frame at time %2 of %3 to %4: %5")
        .arg(savedAs)
        .arg(bestTime)
        .arg(earliest)
        .arg(latest)
        .arg(best.describe());
}
