// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QImage>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class QtStill;

// Whether a screenshot is the terrain at some time of a view's clock,
// judged against frames this process draws through the view's own path at
// times a repaint period apart, from the latest time back, then finer around
// the closest: on llvmpipe a frame costs far less than the double-precision
// reference of the same size. Needs a QApplication with OpenGL.
class StillMatch
{
public:
    StillMatch();
    ~StillMatch();

    // Empty when `shot` is the terrain at a time between earliestMs and
    // latestMs of the clock, that time then in `matchedMs` where given; else
    // how it differs at the closest time, naming where it was saved.
    QString mismatch(const QImage &shot, qint64 earliestMs, qint64 latestMs, const QString &savedAs,
                     qint64 *matchedMs = nullptr);

private:
    QImage frame(QSize size, double time);

    QHash<quint64, QSharedPointer<QtStill>> m_views; // by size
};
