// SPDX-License-Identifier: MIT
#include "renderscalesetting.h"

#include <cmath>
#include <cstdio>

static const char kVariable[] = "CORVALE_RENDER_SCALE";
constexpr int kShownBytes = 40; // of a refused value, enough to recognise it

// The value comes from outside: only printable ASCII reaches the terminal,
// so the refusal stays one line and cannot steer it.
static QString printable(const QByteArray &value)
{
    QString text;
    for (const char byte : value.left(kShownBytes))
        text += (byte >= 0x20 && byte < 0x7f) ? QChar(byte) : QChar('?');
    if (value.size() > kShownBytes)
        text += QStringLiteral("...");
    return text;
}

RenderScaleSetting renderScaleSettingOf(const QByteArray &value)
{
    RenderScaleSetting setting;
    if (value.isEmpty())
        return setting;
    bool ok = false;
    const double scale = value.toDouble(&ok);
    if (ok && std::isfinite(scale) && scale > 0.0 && scale <= 1.0) {
        setting.pinnedScale = scale;
        return setting;
    }
    setting.problem = QStringLiteral("%1 must be a number above 0 and at most 1, not \"%2\"; the render size adapts")
                          .arg(QLatin1String(kVariable), printable(value));
    return setting;
}

const RenderScaleSetting &renderScaleSetting()
{
    static const RenderScaleSetting setting = [] {
        const RenderScaleSetting read = renderScaleSettingOf(qgetenv(kVariable));
        if (!read.problem.isEmpty())
            std::fprintf(stderr, "Corvale: %s\n", qPrintable(read.problem));
        return read;
    }();
    return setting;
}
