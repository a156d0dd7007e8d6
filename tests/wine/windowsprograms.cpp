// SPDX-License-Identifier: MIT
#include "windowsprograms.h"

#include <QDir>

// Looks up the programs, the runner and the prefix in environment variables, afresh at each call,
// so a WINEPREFIX changed during a test shows in the next wineSystemDir().
QString windowsDeployDir()
{
    return qEnvironmentVariable("CORVALE_WINDOWS_DEPLOY");
}

QString windowsProgram()
{
    return qEnvironmentVariable("CORVALE_WINDOWS_PROGRAM");
}

QString windowsHelper(const QString &name)
{
    return QDir(qEnvironmentVariable("CORVALE_WINDOWS_HELPERS")).filePath(name);
}

QString wineRunner()
{
    return qEnvironmentVariable("CORVALE_RUN_WINDOWS_PROGRAM");
}

QString wineSystemDir()
{
    return QDir(qEnvironmentVariable("WINEPREFIX")).filePath(QStringLiteral("drive_c/windows/system32"));
}
