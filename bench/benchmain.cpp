// SPDX-License-Identifier: MIT
// corvale-bench: what the terrain shader costs per frame on this machine's
// OpenGL, against a one-colour shader drawn through the same view and path.
// The two alternate frame by frame, so both see the same machine load.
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

constexpr float kBenchTime = 10.0f;     // animation time of every frame
constexpr int kDefaultRounds = 9;       // frames of each shader per size
constexpr QRgb kFlatColour = 0xff4c6699; // flat.glsl's (0.3, 0.4, 0.6) in 8 bits
const QSize kSizes[] = {{160, 90}, {320, 180}, {640, 360}};

} // namespace

enum class Shader { Flat, Terrain };

// Every view builds its program from ":/fragment.glsl" when it is first
// shown, so the bundle registered at that moment picks the shader.
static void registerOnly(Shader shader)
{
    Q_CLEANUP_RESOURCE(shaders);
    Q_CLEANUP_RESOURCE(benchflat);
    if (shader == Shader::Flat)
        Q_INIT_RESOURCE(benchflat);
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
    parser.setApplicationDescription(QStringLiteral(
        "Times frames of the terrain shader against a one-colour shader, drawn alternately "
        "through the same view at 160x90, 320x180 and 640x360."));
    parser.addHelpOption();
    const QCommandLineOption roundsOption(QStringLiteral("rounds"),
                                          QStringLiteral("Frames of each shader per size."),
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
        if (!printedHeader) {
            std::printf("# renderer: %s, animation time %g, %d frames each\n",
                        qPrintable(rendererName(terrain.data())), double(kBenchTime), rounds);
            std::printf("%-9s %7s  %-26s %-28s %s\n", "size", "pixels", "flat ms: median (min-max)",
                        "terrain ms: median (min-max)", "terrain cost per pixel");
            printedHeader = true;
        }
        // Guard against timing the wrong shader: the two views must differ.
        const QImage flatFrame = flat->grabFramebuffer();
        const QImage terrainFrame = terrain->grabFramebuffer();
        if (flatFrame.pixel(0, 0) != kFlatColour || terrainFrame == flatFrame) {
            std::fprintf(stderr, "corvale-bench: the views did not get the expected shaders\n");
            return 1;
        }

        std::vector<double> flatMs;
        std::vector<double> terrainMs;
        for (int round = 0; round < rounds; ++round) {
            flatMs.push_back(flat->timeFrame() / 1e6);
            terrainMs.push_back(terrain->timeFrame() / 1e6);
        }
        const Spread f = spreadOf(flatMs);
        const Spread t = spreadOf(terrainMs);
        const int pixels = size.width() * size.height();
        std::printf("%-9s %7d  %7.2f (%6.2f-%7.2f)   %7.1f (%6.1f-%7.1f)    %.2f us\n",
                    qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())), pixels,
                    f.median, f.low, f.high, t.median, t.low, t.high,
                    (t.median - f.median) * 1000.0 / pixels);
        std::fflush(stdout);
    }
    registerOnly(Shader::Terrain);
    return 0;
}
