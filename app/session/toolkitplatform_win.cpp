// SPDX-License-Identifier: MIT
#include "toolkitplatform.h"

// Windows has one platform of its own; only the user chooses another.
QString toolkitPlatform(const QString &platformOption)
{
    if (!platformOption.isEmpty())
        return platformOption;
    const QString requested = qEnvironmentVariable("QT_QPA_PLATFORM");
    return requested.isEmpty() ? QStringLiteral("windows") : requested;
}
