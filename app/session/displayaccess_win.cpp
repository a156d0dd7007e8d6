// SPDX-License-Identifier: MIT
#include "displayaccess.h"

// A Windows session always has its desktop; there is nothing to connect to.
bool prepareDisplay(DisplayNeed, const QString &, QString *)
{
    return true;
}

QString toolkitPlatform()
{
    const QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    return asked.isEmpty() ? QStringLiteral("windows") : asked;
}
