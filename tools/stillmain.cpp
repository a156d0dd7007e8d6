// SPDX-License-Identifier: MIT
// corvale-still: one frame of the terrain at a chosen size and animation
// time, written as a PNG (for the icon, the README's picture, the long-run strip and tests).
#include "displayaccess.h"
#include "exitcodes.h"
#include "stillexitcodes.h"
#include "stillframe.h"
#include "stilloptions.h"
#include "toolkitoptions.h"
#include "toolkitplatform.h"

#include <QApplication>
#include <QImageWriter>

#include <cstdio>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "corvale-still: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    QString displayProblem;
    preferWaylandSession();
    if (!prepareDisplay(DisplayNeed::AnyDisplay, platformOptionOf(commandLineOf(argc, argv), toolkitPlatform()),
                        &displayProblem)) {
        printError(displayProblem);
        return kExitNoDisplay;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvale-still"));

    StillOptions options;
    QString error;
    if (!parseStillOptions(QApplication::arguments(), &options, &error)) {
        printError(error);
        std::fprintf(stderr, "Try 'corvale-still --help'.\n");
        return kStillExitBadUsage;
    }

    const QImage frame = renderStillFrame(options.size, options.time, &error);
    if (frame.isNull()) {
        printError(error);
        return kStillExitFailed;
    }

    QImageWriter writer(options.output, "png");
    // The terrain is opaque; an RGB file is what image viewers expect of it.
    if (!writer.write(frame.convertToFormat(QImage::Format_RGB32))) {
        printError(QStringLiteral("cannot write %1: %2").arg(options.output, writer.errorString()));
        return kStillExitFailed;
    }
    return 0;
}
