// SPDX-License-Identifier: MIT
#include "toolkitplatform.h"

#include <QGuiApplication>

bool isWaylandPlatform(const QString &platform)
{
    return platform.startsWith(QLatin1String("wayland"));
}

bool toolkitOnWayland()
{
    return isWaylandPlatform(QGuiApplication::platformName());
}
