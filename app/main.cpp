// SPDX-License-Identifier: MIT
#include "displayaccess.h"
#include "exitcodes.h"
#include "handedconnection.h"
#include "hostwindow.h"
#include "openglprobe.h"
#include "qtmain.h"
#include "qtpreview.h"
#include "qtsettings.h"
#include "runmode.h"
#include "saverlayer.h"
#include "saverscreens.h"
#include "terminationsignals.h"
#include "toolkitoptions.h"
#include "toolkitplatform.h"

#include <QApplication>
#include <QScopedPointer>

#include <cstdio>

static int runSaver(QApplication &app, SaverScreens &savers)
{
    // Nothing could ever end the event loop without a window to take input.
    if (!savers.coverScreens())
        return kExitNoScreen;
    return app.exec();
}

static int runPreview(QApplication &app, const QStringList &arguments)
{
    if (arguments.size() < 3)
        return kExitMissingHandle;

    // Declared first, so it runs once the preview is gone.
    struct HostRelease
    {
        ~HostRelease() { releaseHost(); }
    } hostRelease;
    QScopedPointer<QtPreview> preview(new QtPreview(arguments.at(2)));
    preview->show();
    // Showing gave up waiting for the host: quit() would be lost before the
    // loop runs, so the code is returned here instead.
    if (!preview->isEmbedded())
        return terminationRequested() ? 0 : int(kExitNoHost);
    return app.exec();
}

static int runSettings(QApplication &app)
{
    QScopedPointer<QtSettings> settings(new QtSettings);
    settings->show();
    return app.exec();
}

// The saver's windows, or behind a lock screen views that take no input.
static SaverScreens::MakeView viewMakerFor(SaverLayer layer)
{
    if (layer == SaverLayer::Background)
        return [] { return new QtCorvale; };
    return [] { return new QtMain; };
}

int main(int argc, char *argv[])
{
    QString displayProblem;
    preferWaylandSession();
    const QStringList fullCommandLine = commandLineOf(argc, argv);
    const QString platformOption = platformOptionOf(fullCommandLine, toolkitPlatform());
    const QStringList commandLine = withoutToolkitOptions(fullCommandLine, toolkitPlatform());
    const RunMode mode = runModeFor(commandLine);
    const DisplayNeed need = mode == RunMode::Preview ? DisplayNeed::X11Display : DisplayNeed::AnyDisplay;
    if (!prepareDisplay(need, platformOption, &displayProblem)) {
        std::fprintf(stderr, "Corvale: %s\n", qPrintable(displayProblem));
        return kExitNoDisplay;
    }
    const SaverLayer layer = drawsAsBackground(commandLine) ? SaverLayer::Background : SaverLayer::AboveAll;
    if (mode == RunMode::Saver) {
        if (!prepareSaverSurfaces(layer, isWaylandPlatform(toolkitPlatform(platformOption)))) {
            std::fprintf(stderr, "Corvale: a background needs a Wayland compositor with the layer shell\n");
            return kExitNoBackground;
        }
        if (layer == SaverLayer::Background) {
            const int supervisorCode = superviseHandedConnection();
            if (supervisorCode >= 0)
                return supervisorCode;
        }
    }

    catchTerminationSignals();
    QApplication app(argc, argv);
    if (!viewsCanBeShown()) {
        std::fprintf(stderr, "Corvale: no OpenGL to draw the landscape with\n");
        return kExitNoOpenGl;
    }
    quitOnTerminationSignals();
    const QStringList arguments = QCoreApplication::arguments();
    SaverScreens savers(viewMakerFor(layer), layer);

    int exitCode = 0;
    switch (runModeFor(arguments)) {
    case RunMode::Saver:
        exitCode = runSaver(app, savers);
        break;
    case RunMode::Preview:
        exitCode = runPreview(app, arguments);
        break;
    case RunMode::Settings:
        exitCode = runSettings(app);
        break;
    }
    return exitCode;
}
