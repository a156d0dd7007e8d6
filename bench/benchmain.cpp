// SPDX-License-Identifier: MIT
// corvale-bench: what the terrain shader costs per frame on this machine's
// OpenGL, against a one-colour shader drawn through the same view and path,
// and beside it the same terrain with single-precision positions, which needs
// no anchor. The three alternate frame by frame, so all see the same load.
#include "benchstats.h"
#include "qtbenchview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScopedPointer>

#include <cstdio>
#include <vector>

namespace {

constexpr float kBenchTime = 10.0f;      // animation time of every frame
constexpr int kDefaultRounds = 9;        // frames of each shader per size
constexpr QRgb kFlatColour = 0xff4c6699; // flat.glsl's (0.3, 0.4, 0.6) in 8 bits
const QSize kSizes[] = {{160, 90}, {320, 180}, {640, 360}};

} // namespace

enum class Shader { Flat, Terrain, SinglePrecision };

// Every view builds its program from ":/fragment.glsl" when it is first
// shown, so the bundle registered at that moment picks the shader.
static void registerOnly(Shader shader)
{
    Q_CLEANUP_RESOURCE(shaders);
    Q_CLEANUP_RESOURCE(benchflat);
    Q_CLEANUP_RESOURCE(benchsingle);
    if (shader == Shader::Flat)
        Q_INIT_RESOURCE(benchflat);
    else if (shader == Shader::SinglePrecision)
        Q_INIT_RESOURCE(benchsingle);
    else
        Q_INIT_RESOURCE(shaders);
}

static QtBenchView *createView(Shader shader, QSize size)
{
    registerOnly(shader);
    auto *view = new QtBenchView;
    view->setTime(kBenchTime);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    // The first frame also builds the program and compiles the shader.
    view->grabFramebuffer();
    return view;
}

static QString rendererName(QtBenchView *view)
{
    view->makeCurrent();
    const auto *name = view->context()->functions()->glGetString(GL_RENDERER);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(name));
    view->doneCurrent();
    return text;
}

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvale-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times frames of the terrain shader against a one-colour shader and against the "
                       "terrain with single-precision positions, drawn alternately through the same view "
                       "at 160x90, 320x180 and 640x360."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Frames of each shader per size."),
                                          QStringLiteral("n"), QString::number(kDefaultRounds));
    parser.addOption(roundsOption);
    parser.process(application);
    bool ok = false;
    const int rounds = parser.value(roundsOption).toInt(&ok);
    if (!ok || rounds < 1) {
        std::fprintf(stderr, "corvale-bench: --rounds needs a whole number above 0\n");
        return 2;
    }

    bool printedHeader = false;
    for (const QSize size : kSizes) {
        QScopedPointer<QtBenchView> flat(createView(Shader::Flat, size));
        QScopedPointer<QtBenchView> terrain(createView(Shader::Terrain, size));
        QScopedPointer<QtBenchView> single(createView(Shader::SinglePrecision, size));
        if (!printedHeader) {
            std::printf("# renderer: %s, animation time %g, %d frames each\n", qPrintable(rendererName(terrain.data())),
                        double(kBenchTime), rounds);
            std::printf("%-9s %7s  %-22s %-22s %-22s %-10s %-10s %s\n", "size", "pixels", "flat ms", "terrain ms",
                        "single-precision ms", "terrain", "single", "terrain / single");
            std::printf("%-9s %7s  %-22s %-22s %-22s %-10s %-10s %s\n", "", "", "median (min-max)", "median (min-max)",
                        "median (min-max)", "us/pixel", "us/pixel", "per pixel, median (min-max) of rounds");
            printedHeader = true;
        }
        // Guard against timing the wrong shader: the flat view is one colour,
        // the two terrains are not, and at this time they show the same picture.
        const QImage flatFrame = flat->grabFramebuffer();
        const QImage terrainFrame = terrain->grabFramebuffer();
        const QImage singleFrame = single->grabFramebuffer();
        if (flatFrame.pixel(0, 0) != kFlatColour || terrainFrame == flatFrame || singleFrame == flatFrame) {
            std::fprintf(stderr, "corvale-bench: the views did not get the expected shaders\n");
            return 1;
        }

        std::vector<double> flatMs;
        std::vector<double> terrainMs;
        std::vector<double> singleMs;
        std::vector<double> ratios; // of the two terrains' costs within one round
        for (int round = 0; round < rounds; ++round) {
            // The two terrains take turns at going first, so neither always
            // follows the cheap flat frame.
            const double f = flat->timeFrame() / 1e6;
            const double first = (round % 2 ? single : terrain)->timeFrame() / 1e6;
            const double second = (round % 2 ? terrain : single)->timeFrame() / 1e6;
            const double t = round % 2 ? second : first;
            const double s = round % 2 ? first : second;
            flatMs.push_back(f);
            terrainMs.push_back(t);
            singleMs.push_back(s);
            ratios.push_back((t - f) / (s - f));
        }
        const Spread f = spreadOf(flatMs);
        const Spread t = spreadOf(terrainMs);
        const Spread s = spreadOf(singleMs);
        const Spread r = spreadOf(ratios);
        const int pixels = size.width() * size.height();
        std::printf("%-9s %7d  %7.2f (%5.2f-%6.2f)  %7.1f (%5.1f-%6.1f)  %7.1f (%5.1f-%6.1f)  %-10.3f %-10.3f "
                    "%.3f (%.3f-%.3f)\n",
                    qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())), pixels, f.median, f.low,
                    f.high, t.median, t.low, t.high, s.median, s.low, s.high, (t.median - f.median) * 1000.0 / pixels,
                    (s.median - f.median) * 1000.0 / pixels, r.median, r.low, r.high);
        std::fflush(stdout);
    }
    registerOnly(Shader::Terrain);
    return 0;
}
