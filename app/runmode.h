// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

enum class RunMode {
    Saver,
    Preview,
    Settings,
};

// The mode is the second character of the first argument, in either case;
// everything else, or no argument, opens the settings.
RunMode runModeFor(const QStringList &arguments);

// Saver mode drawn behind a lock screen, as the picture of its background,
// with "--background" among the words after the mode argument.
bool drawsAsBackground(const QStringList &arguments);
