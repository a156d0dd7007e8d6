// SPDX-License-Identifier: MIT
// corvale-bench: what the terrain shader costs per pixel on this machine's
// OpenGL, with the early stop of its rays and marching every ray to its last
// sample, each against a one-colour shader drawn through the same view. The
// three take turns frame by frame, so all see the same load.
#include "benchstats.h"
#include "qtbenchview.h"
#include "shaderbundle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScopedPointer>

#include <cstdio>

namespace {

constexpr float kBenchTime = 10.0f;      // animation time of every frame
constexpr int kDefaultRounds = 9;        // frames of each shader per size
constexpr QRgb kFlatColour = 0xff4c6699; // flat.glsl's (0.3, 0.4, 0.6) in 8 bits
constexpr double kCostTarget = 0.65;     // early stop over full march per pixel, at most, on llvmpipe
const QSize kSizes[] = {{160, 90}, {320, 180}, {640, 360}};

enum class Shader { Flat, Terrain, FullMarch };

QtBenchView *createView(Shader shader, QSize size)
{
    useShaderBundle(shader == Shader::Flat);
    auto *view = new QtBenchView;
    view->setFullMarch(shader == Shader::FullMarch);
    view->setTime(kBenchTime);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(size);
    view->show();
    // The first frame also builds the program and compiles the shader.
    view->grabFramebuffer();
    return view;
}

QString rendererName(QtBenchView *view)
{
    view->makeCurrent();
    const auto *name = view->context()->functions()->glGetString(GL_RENDERER);
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(name));
    view->doneCurrent();
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvale-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times frames of the terrain shader with its early stop and marching every ray in full, "
                       "against a one-colour shader, drawn in turn through the same view at 160x90, 320x180 "
                       "and 640x360; prints a Markdown table."));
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

    for (const QSize size : kSizes) {
        QScopedPointer<QtBenchView> flat(createView(Shader::Flat, size));
        QScopedPointer<QtBenchView> terrain(createView(Shader::Terrain, size));
        QScopedPointer<QtBenchView> full(createView(Shader::FullMarch, size));
        if (size == kSizes[0]) {
            std::printf("Renderer %s; animation time %g; %d frames of each shader per size.\n\n",
                        qPrintable(rendererName(terrain.data())), double(kBenchTime), rounds);
            std::printf("| size | one colour, ms: median (min–max) | full march, ms | early stop, ms | µs per pixel "
                        "over one colour: full march; early stop | early stop / full march per pixel, rounds: "
                        "median (min–max) | target | result |\n|---|---|---|---|---|---|---|---|\n");
        }
        // Guard against timing the wrong shader: the flat view is one colour,
        // the terrains are not.
        const QImage flatFrame = flat->grabFramebuffer();
        if (flatFrame.pixel(0, 0) != kFlatColour || terrain->grabFramebuffer() == flatFrame
            || full->grabFramebuffer() == flatFrame) {
            std::fprintf(stderr, "corvale-bench: the views did not get the expected shaders\n");
            return 1;
        }

        QVector<double> flatMs, terrainMs, fullMs, ratios;
        for (int round = 0; round < rounds; ++round) {
            // The two terrains take turns at going first, so neither always
            // follows the cheap flat frame.
            const double f = flat->timeFrame();
            const double first = (round % 2 ? full : terrain)->timeFrame();
            const double second = (round % 2 ? terrain : full)->timeFrame();
            const double t = round % 2 ? second : first;
            const double m = round % 2 ? first : second;
            flatMs << f;
            terrainMs << t;
            fullMs << m;
            ratios << (t - f) / (m - f);
        }
        const double pixels = size.width() * size.height();
        const double flatMedian = spreadOf(flatMs).median;
        const double ratio = spreadOf(ratios).median;
        std::printf("| %dx%d | %s | %s | %s | %.3f; %.3f | %s | ≤ %.2f | %s |\n", size.width(), size.height(),
                    qPrintable(spreadText(flatMs, 2)), qPrintable(spreadText(fullMs, 1)),
                    qPrintable(spreadText(terrainMs, 1)), (spreadOf(fullMs).median - flatMedian) * 1000.0 / pixels,
                    (spreadOf(terrainMs).median - flatMedian) * 1000.0 / pixels, qPrintable(spreadText(ratios, 3)),
                    kCostTarget, metText(ratio <= kCostTarget));
        std::fflush(stdout);
    }
    useShaderBundle(false);
    return 0;
}
