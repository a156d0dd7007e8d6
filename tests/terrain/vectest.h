// SPDX-License-Identifier: MIT
#pragma once

#include "vec.h"

#include <QByteArray>
#include <QMetaType>

#include <cmath>

Q_DECLARE_METATYPE(Vec3)

// For failure messages.
inline QByteArray text(Vec3 v)
{
    return QByteArray::number(double(v.x), 'g', 7) + ", " + QByteArray::number(double(v.y), 'g', 7) + ", "
        + QByteArray::number(double(v.z), 'g', 7);
}

inline bool near(Vec3 a, Vec3 b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
