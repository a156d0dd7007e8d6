// SPDX-License-Identifier: MIT
#pragma once

#include <QSize>

// The smallest useful view is one and a half inches wide and one inch high.
constexpr QSize minimumViewSize(int logicalDpiX, int logicalDpiY)
{
    return QSize(logicalDpiX * 3 / 2, logicalDpiY);
}

constexpr qreal kPreferredViewScale = 2.0; // preferred size over minimum size
