// SPDX-License-Identifier: MIT
#include "idleoptions.h"

#include <QCommandLineParser>
#include <QDir>

#include <cmath>
#include <cstdio>

// Turns the command line into an IdleOptions. The parser checks the form, then the timeout goes
// from minutes to milliseconds and is held against its range, and last the saver path is filled
// in. A failure returns early with error set and a help request returns with helpShown set, so
// timeoutMs and saver are ready for use only when neither is set.
constexpr double kMsPerMinute = 60000;

IdleOptions parseIdleOptions(const QStringList &arguments, const QString &programFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Starts the Corvale screensaver when the session has been idle for a while."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Minutes without input before the saver starts (default %1; fractions allowed).")
            .arg(kDefaultTimeoutMinutes),
        QStringLiteral("minutes"), QString::number(kDefaultTimeoutMinutes));
    const QCommandLineOption saver(QStringLiteral("saver"),
                                   QStringLiteral("The saver program, run as 'PROGRAM /s' (default: %1).")
                                       .arg(QDir(programFolder).filePath(QStringLiteral("Corvale.scr"))),
                                   QStringLiteral("program"));
    parser.addOption(timeout);
    parser.addOption(saver);

    IdleOptions options;
    // parse() only records a bad option, where process() would print and end the program itself;
    // here the caller chooses the message and the exit code.
    if (!parser.parse(arguments)) {
        options.error = parser.errorText();
        return options;
    }
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        options.helpShown = true;
        return options;
    }
    if (!parser.positionalArguments().isEmpty()) {
        options.error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());
        return options;
    }
    bool isNumber = false;
    const double minutes = parser.value(timeout).toDouble(&isNumber);
    const double ms = minutes * kMsPerMinute;
    // Checked while still a double, so that nan, inf and huge numbers never reach the cast to int.
    // 0.5 gives 30000 ms and passes; 0.01 gives 600 ms, under a second, and is refused.
    if (!isNumber || !std::isfinite(ms) || ms < kShortestTimeoutMs || ms > kLongestTimeoutMs) {
        options.error = QStringLiteral("--timeout takes minutes from %1 to %2, not '%3'")
                            .arg(kShortestTimeoutMs / kMsPerMinute, 0, 'g', 3)
                            .arg(kLongestTimeoutMs / kMsPerMinute)
                            .arg(parser.value(timeout));
        return options;
    }
    options.timeoutMs = int(std::lround(ms));
    options.saver =
        parser.isSet(saver) ? parser.value(saver) : QDir(programFolder).filePath(QStringLiteral("Corvale.scr"));
    return options;
}
