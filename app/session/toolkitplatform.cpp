// SPDX-License-Identifier: MIT
#include "toolkitplatform.h"

#include <QGuiApplication>

// Turns plain values into the list of platforms Qt will try, and takes such a list apart into
// plugin names. The first non-empty of option and request wins whole; the session is looked at
// only when both are empty.
QString toolkitPlatformFor(const PlatformEnvironment &environment, int qtMajorVersion)
{
    if (!environment.option.isEmpty())
        return environment.option;
    if (!environment.requested.isEmpty())
        return environment.requested;
    const bool waylandSession =
        environment.sessionType == QLatin1String("wayland") || (qtMajorVersion >= 6 && environment.hasWaylandDisplay);
    return waylandSession ? QLatin1String(kWaylandThenX11) : QStringLiteral("xcb");
}

QStringList platformPluginNames(const QString &platforms)
{
    QStringList names;
    // "wayland;;xcb:a=b" gives "wayland" and "xcb": empty entries are dropped.
    for (const QString &entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
    return names;
}

bool isWaylandPlatform(const QString &platform)
{
    return platform.startsWith(QLatin1String("wayland"));
}

bool toolkitOnWayland()
{
    return isWaylandPlatform(QGuiApplication::platformName());
}
