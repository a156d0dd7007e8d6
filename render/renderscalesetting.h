// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// CORVALE_RENDER_SCALE: unset or empty, each view chooses its render size as
// it goes; a number in (0, 1] fixes the scale of every view (1: always full
// size). Anything else is refused with one line and the views adapt.
struct RenderScaleSetting
{
    qreal pinnedScale = 0.0; // 0: adaptive
    QString problem;         // why the value was refused; empty when it was not

    bool isPinned() const { return pinnedScale > 0.0; }
};

RenderScaleSetting renderScaleSettingOf(const QByteArray &value);

// The environment's setting, read once; a refusal is written to standard
// error the first time, as one line.
const RenderScaleSetting &renderScaleSetting();
