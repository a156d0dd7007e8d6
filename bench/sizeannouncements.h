// SPDX-License-Identifier: MIT
#pragma once

#include "childlog.h"

#include <QByteArray>
#include <QSize>

#include <vector>

// What the saver says on standard error about its render size with its render
// category's debug output on: each view's probe of the shader's cost, and
// each change of a view's render size, the first frame's included.
struct SizeAnnouncements
{
    struct Change
    {
        qint64 ns = 0;
        QSize render;
        QSize full;
    };
    std::vector<Change> changes;
    std::vector<double> probesMsPerMegapixel;
    std::vector<QByteArray> otherLines; // anything else the program said
};

SizeAnnouncements sizeAnnouncementsIn(const std::vector<ChildLog::Line> &lines);

// The render sizes of `views` views at a time: the last change of each. The
// lines do not say which view changed, so this takes the last `views`
// changes, which is exact for one view and for views that change in step.
std::vector<SizeAnnouncements::Change> sizesAt(const SizeAnnouncements &announcements, qint64 ns, int views);
