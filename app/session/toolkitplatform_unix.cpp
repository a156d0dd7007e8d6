// SPDX-License-Identifier: MIT
#include "toolkitplatform.h"

// Reads the environment afresh on each call, so a QT_QPA_PLATFORM that preferWaylandSession() has
// set counts here as the request.
QString toolkitPlatform(const QString &platformOption)
{
    PlatformEnvironment environment;
    environment.option = platformOption;
    environment.requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    environment.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    environment.hasWaylandDisplay = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    return toolkitPlatformFor(environment, QT_VERSION_MAJOR);
}
