// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// corvale-idle's command line:
//   corvale-idle [--timeout MINUTES] [--saver PROGRAM]
// MINUTES may have a fraction (0.5: thirty seconds), from one second to a
// day; PROGRAM is run as `PROGRAM /s`, by default the Corvale.scr installed
// beside corvale-idle.
struct IdleOptions
{
    int timeoutMs = 0;
    QString saver;
    QString error; // why the command line cannot be used; empty when it can
    bool helpShown = false;
};

constexpr double kDefaultTimeoutMinutes = 10; // minutes, as the desktops' own blanking defaults go
constexpr int kShortestTimeoutMs = 1000;      // ms: below a second, any key press would start the saver again
constexpr int kLongestTimeoutMs = 86400000;   // ms, a day: beyond that the protocols' 32-bit timeouts wrap soon

IdleOptions parseIdleOptions(const QStringList &arguments, const QString &programFolder);
