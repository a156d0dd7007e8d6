// SPDX-License-Identifier: MIT
#include "displayaccess.h"
#include "exitcodes.h"
#include "hostwindow.h"
#include "openglprobe.h"
#include "qtmain.h"
#include "qtpreview.h"
#include "qtsettings.h"
#include "runmode.h"
#include "terminationsignals.h"
#include "toolkitoptions.h"

#include <QApplication>
#include <QList>
#include <QScopedPointer>
#include <QScreen>
#include <QSharedPointer>

#include <cstdio>

static int runSaver(QApplication &app, QList<QSharedPointer<QtMain>> &savers)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Nothing could ever end the event loop without a window to take input.
    if (screens.isEmpty())
        return kExitNoScreen;

    for (QScreen *screen : screens) {
        QSharedPointer<QtMain> saver(new QtMain);
        savers.append(saver);
        saver->setGeometry(screen->geometry());
        saver->showFullScreen();
    }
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

// The mode decides what the windowing system must offer, and that has to be
// known before the toolkit starts: without a display it aborts.
static QStringList commandLineOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int main(int argc, char *argv[])
{
    QString displayProblem;
    const RunMode mode = runModeFor(withoutToolkitOptions(commandLineOf(argc, argv), toolkitPlatform()));
    const DisplayNeed need = mode == RunMode::Preview ? DisplayNeed::X11Display : DisplayNeed::AnyDisplay;
    if (!prepareDisplay(need, platformArgumentOf(argc, argv), &displayProblem)) {
        std::fprintf(stderr, "Corvale: %s\n", qPrintable(displayProblem));
        return kExitNoDisplay;
    }

    catchTerminationSignals();
    QApplication app(argc, argv);
    if (!viewsCanBeShown()) {
        std::fprintf(stderr, "Corvale: no OpenGL to draw the landscape with\n");
        return kExitNoOpenGl;
    }
    quitOnTerminationSignals();
    const QStringList arguments = QCoreApplication::arguments();
    QList<QSharedPointer<QtMain>> savers;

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

    // Last created, first deleted.
    while (!savers.isEmpty())
        savers.removeLast();
    return exitCode;
}
