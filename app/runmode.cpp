// SPDX-License-Identifier: MIT
#include "runmode.h"

RunMode runModeFor(const QStringList &arguments)
{
    if (arguments.size() < 2 || arguments.at(1).size() < 2)
        return RunMode::Settings;

    // Characters above U+00FF narrow to 0 and so fall through to the settings.
    switch (arguments.at(1).at(1).toLower().toLatin1()) {
    case 's':
        return RunMode::Saver;
    case 'p':
        return RunMode::Preview;
    default:
        return RunMode::Settings;
    }
}

bool drawsAsBackground(const QStringList &arguments)
{
    return runModeFor(arguments) == RunMode::Saver && arguments.indexOf(QStringLiteral("--background"), 2) != -1;
}
