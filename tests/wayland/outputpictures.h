// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class StillMatch;

// One output's picture from a compositor, the pointer drawn where asked; a
// null picture and `failure` set where there is none.
using OutputShot = std::function<QImage(const QString &output, bool withPointer, QString *failure)>;

// A pixel of the sky at the top of the picture: blue well above red, never
// the black or white of a pointer's picture.
bool isSky(QRgb pixel);

// Waits until each output shows a sky above and rock below, as the saver's
// picture does and no one-colour window or desktop: a cheap look.
bool waitForSkyOverRock(const OutputShot &shoot, const QStringList &outputs, QString *failure);

// When each output's view started its clock, in the time of the caller's
// timer, as narrowed by the pictures matched so far. A later look at the
// same views then searches a few seconds of their clocks instead of all
// the time since the start, which on a busy machine is minutes of frames.
class ViewClocks
{
public:
    // The earliest and latest clock times a picture shot between
    // `shotBeginMs` and `shotEndMs` can show; false for an output not seen.
    bool span(const QString &output, qint64 shotBeginMs, qint64 shotEndMs, qint64 *earliestMs, qint64 *latestMs) const;
    // Narrows the output's clock start after its picture, shot between
    // those times, matched the clock at `matchedMs`.
    void learn(const QString &output, qint64 shotBeginMs, qint64 shotEndMs, qint64 matchedMs);

private:
    struct Start
    {
        qint64 earliestMs;
        qint64 latestMs;
    };
    QHash<QString, Start> m_starts;
};

// Waits until each output shows the terrain at a time the clock of a view
// made after `sinceStart` began can stand at: first a cheap look for sky
// over rock, then the picture itself, saved into `folder`, which takes a
// search over the views' clocks. `startedBeforeMs` moves that beginning
// earlier, for a program seen only after its start. With `clocks`, views
// matched before are searched only around their known clocks, and the
// clocks matched now are learned; a view made again since fails there.
bool waitForTerrain(const OutputShot &shoot, const QStringList &outputs, const QElapsedTimer &sinceStart,
                    StillMatch *terrain, const QString &folder, QString *failure, qint64 startedBeforeMs = 0,
                    ViewClocks *clocks = nullptr);

// Pixels unlike the background in a pointer's square at `at` on `output`,
// looked at for a while, since a compositor may draw a pointer a frame late;
// the picture with the most is saved into `folder`. -1 without a picture.
int pointerPixels(const OutputShot &shoot, const QString &output, QPoint at,
                  const std::function<bool(QRgb)> &isBackground, const QString &folder, QString *failure);
