// SPDX-License-Identifier: MIT
// corvale-baseline: a bare full-screen shader view on every screen, ended by
// any key or mouse button. Like the saver it takes "/s"; its options pick the
// shader and how much of the saver's GL state it copies.
#include "baselineview.h"
#include "shaderbundle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>

#include <cstdio>
#include <memory>
#include <vector>

constexpr int kSaverSamples = 4; // samples per pixel of the saver's view, to set its GL state beside it

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A bare full-screen shader view on every screen."));
    parser.addHelpOption();
    const QCommandLineOption flatOption(QStringLiteral("flat"), QStringLiteral("The one-colour shader."));
    const QCommandLineOption samplesOption(QStringLiteral("samples"),
                                           QStringLiteral("Samples per pixel (the saver's: 4)."), QStringLiteral("n"),
                                           QStringLiteral("0"));
    const QCommandLineOption saverStateOption(
        QStringLiteral("saver-gl"), QStringLiteral("The saver's fixed GL state: 4 samples, blending and smoothing."));
    parser.addOptions({flatOption, samplesOption, saverStateOption});
    parser.addPositionalArgument(QStringLiteral("/s"), QStringLiteral("Run full screen, as the saver does."));
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    bool ok = false;
    const bool saverState = parser.isSet(saverStateOption);
    const int samples = saverState ? kSaverSamples : parser.value(samplesOption).toInt(&ok);
    if (arguments.size() != 1 || arguments.first().compare(QLatin1String("/s"), Qt::CaseInsensitive) != 0
        || (!saverState && (!ok || samples < 0))) {
        std::fprintf(stderr, "usage: corvale-baseline [--flat] [--samples N | --saver-gl] /s\n");
        return 2;
    }
    useShaderBundle(parser.isSet(flatOption));

    std::vector<std::unique_ptr<BaselineView>> views;
    for (QScreen *screen : QGuiApplication::screens()) {
        views.emplace_back(new BaselineView(samples, saverState));
        views.back()->setGeometry(screen->geometry());
        views.back()->showFullScreen();
    }
    return application.exec();
}
