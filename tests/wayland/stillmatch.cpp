// SPDX-License-Identifier: MIT
#include "stillmatch.h"

#include "animationclock.h"
#include "qtstill.h"
#include "repaintperiod.h"
#include "terrainframe.h"

constexpr double kCoarseStep = 0.0125; // units: one repaint period
constexpr double kFineStep = 0.00125;  // units: a tenth of one

StillMatch::StillMatch() = default;
StillMatch::~StillMatch() = default;

QImage StillMatch::frame(QSize size, double time)
{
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

QString StillMatch::mismatch(const QImage &shot, qint64 elapsedMs, const QString &savedAs)
{
    const QImage picture = shot.convertToFormat(QImage::Format_RGB32);
    const double latest = preciseAnimationTime(elapsedMs);
    double bestTime = 0;
    FrameDifference best;
    best.pixels = picture.width() * picture.height();
    best.badPixels = best.pixels + 1;
    const auto search = [&](double from, double to, double step) {
        for (double time = qMax(0.0, from); time <= to + step / 2; time += step) {
            const FrameDifference difference = compareFrames(picture, frame(picture.size(), time));
            if (difference.badPixels < best.badPixels) {
                best = difference;
                bestTime = time;
            }
        }
    };
    search(0, latest, kCoarseStep);
    search(bestTime - kCoarseStep, qMin(latest, bestTime + kCoarseStep), kFineStep);
    if (best.withinTolerance())
        return QString();
    return QStringLiteral("%1: closest frame at time %2: %3").arg(savedAs).arg(bestTime).arg(best.describe());
}
