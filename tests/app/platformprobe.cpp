// SPDX-License-Identifier: MIT
// corvale-platformprobe: the program's answer to which platforms the toolkit
// tries, beside what the toolkit then does, in one environment. Run where
// no display answers, so that each platform but an off-screen one fails and
// Qt names it. Prints "answer LIST", then "tried NAME" for each plugin Qt
// could not load or find, in its order, and "started NAME" for the one it
// started. Qt's own options are read as the program reads them.
#include "toolkitoptions.h"
#include "toolkitplatform.h"

#include <QGuiApplication>
#include <QRegularExpression>

#include <cstdio>
#include <cstdlib>

constexpr int kExitNoPlatform = 3; // Qt's fatal end: no plugin started

static void reportPlugin(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    static const QRegularExpression plugin(QStringLiteral("Qt platform plugin \"([^\"]*)\""));
    const QRegularExpressionMatch match = plugin.match(message);
    if (match.hasMatch())
        std::printf("tried %s\n", qPrintable(match.captured(1)));
    if (type == QtFatalMsg) {
        std::fflush(stdout);
        std::_Exit(kExitNoPlatform);
    }
}

int main(int argc, char *argv[])
{
    const QString platformOption = platformOptionOf(commandLineOf(argc, argv), toolkitPlatform());
    std::printf("answer %s\n", qPrintable(toolkitPlatform(platformOption)));
    qInstallMessageHandler(reportPlugin);
    QGuiApplication application(argc, argv);
    std::printf("started %s\n", qPrintable(QGuiApplication::platformName()));
    return 0;
}
