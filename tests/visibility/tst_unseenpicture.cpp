// SPDX-License-Identifier: MIT
// The real program draws nothing while nobody can see its picture, and
// draws again at once when somebody can: the saver covered by a window or
// under the X server's own screen saver, the preview's host or its frame
// unmapped, the preview covered. While paused it still ends the usual way.
#include "drawingwatch.h"
#include "hosthelper.h"
#include "previewwatch.h"
#include "unseenscene.h"
#include "xtools.h"

#include <QtTest>

#include <csignal>

namespace {

enum class Mode { Saver, Preview };
enum class Hiding { Cover, ServerSaver, UnmapHost, UnmapHostFrame };
enum class Ending { Key, Signal, HostGone };

const QRect kHostGeometry(0, 0, 320, 240); // the whole screen: a preview as costly as the saver

} // namespace

Q_DECLARE_METATYPE(Mode)
Q_DECLARE_METATYPE(Hiding)
Q_DECLARE_METATYPE(Ending)

class TestUnseenPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void pausesWhileUnseen_data();
    void pausesWhileUnseen();
};

void TestUnseenPicture::initTestCase()
{
    // Each row below adds its figures to this table, for docs/benchmark.md.
    qInfo("%s", qPrintable(PauseFigures::tableHeader()));
}

void TestUnseenPicture::cleanup()
{
    // A row that failed may leave the server's saver on for the next.
    QString ignored;
    UnseenScene::serverSaver(false, &ignored);
}

void TestUnseenPicture::pausesWhileUnseen_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<Hiding>("hiding");
    QTest::addColumn<Ending>("ending");

    QTest::newRow("saver covered by a window, then a key") << Mode::Saver << Hiding::Cover << Ending::Key;
    QTest::newRow("saver under the server's screen saver, then a key")
        << Mode::Saver << Hiding::ServerSaver << Ending::Key;
    QTest::newRow("saver under the server's screen saver, then SIGTERM")
        << Mode::Saver << Hiding::ServerSaver << Ending::Signal;
    QTest::newRow("preview, host unmapped, then the host destroyed")
        << Mode::Preview << Hiding::UnmapHost << Ending::HostGone;
    QTest::newRow("preview, host moved into a frame, frame unmapped, then SIGTERM")
        << Mode::Preview << Hiding::UnmapHostFrame << Ending::Signal;
    QTest::newRow("preview covered by a window, then the host destroyed")
        << Mode::Preview << Hiding::Cover << Ending::HostGone;
}

void TestUnseenPicture::pausesWhileUnseen()
{
    QFETCH(Mode, mode);
    QFETCH(Hiding, hiding);
    QFETCH(Ending, ending);

    UnseenScene scene;
    QVERIFY(scene.isValid());
    QString failure;
    QScopedPointer<HostHelper> host;
    QScopedPointer<ProgramRun> run;
    quint64 window = 0;
    if (mode == Mode::Preview) {
        host.reset(new HostHelper(kHostGeometry));
        QVERIFY2(host->window() != 0, qPrintable(host->describe()));
        run.reset(new ProgramRun({QStringLiteral("/p"), host->handle()}));
        XWindowProbe x;
        window = waitForEmbedding(*run, x, host->window(), &failure);
        QVERIFY2(window != 0, qPrintable(failure));
    } else {
        run.reset(new ProgramRun({QStringLiteral("/s")}));
        QVERIFY2(run->waitForPaintingWindows(1, &failure), qPrintable(failure));
        window = run->windows().first().toULongLong();
    }
    DrawingWatch watch(*run, window);
    qint64 firstFrameMs = -1;
    const DrawingWatch::Step nothing = [](QString *) { return true; };
    QVERIFY2(watch.frameAfter(nothing, kPictureMs, &firstFrameMs, &failure), qPrintable(failure));

    quint64 hidden = host ? host->window() : 0;
    if (hiding == Hiding::UnmapHostFrame) {
        // As a window manager does after the host was made: the preview
        // must follow the new ancestors.
        hidden = scene.frame(host->window(), kHostGeometry);
        QVERIFY(hidden != 0);
        QVERIFY2(watch.frameAfter(nothing, kFramesMs, &firstFrameMs, &failure), qPrintable(failure));
    }

    DrawingWatch::Step hide;
    DrawingWatch::Step show;
    switch (hiding) {
    case Hiding::Cover:
        hide = [&](QString *) { return scene.cover(); };
        show = [&](QString *) { return scene.uncover(); };
        break;
    case Hiding::ServerSaver:
        hide = [](QString *why) { return UnseenScene::serverSaver(true, why); };
        show = [](QString *why) { return UnseenScene::serverSaver(false, why); };
        break;
    case Hiding::UnmapHost:
    case Hiding::UnmapHostFrame:
        hide = [&](QString *) { return scene.unmap(hidden); };
        show = [&](QString *) { return scene.map(hidden); };
        break;
    }

    PauseFigures figures;
    const bool paused = watch.pauseAndResume(hide, show, kResumeMs, &figures, &failure);
    qInfo("%s", qPrintable(figures.describe()));
    qInfo("%s", qPrintable(figures.tableRow(QString::fromUtf8(QTest::currentDataTag()), kDrawingSpanMs)));
    QVERIFY2(paused, qPrintable(failure));

    // Hidden again, it still ends the way it always does.
    QVERIFY2(hide(&failure) && watch.waitUntilStopped(&failure), qPrintable(failure));
    switch (ending) {
    case Ending::Key:
        QVERIFY2(pressKey(QString::number(window), QStringLiteral("a")), qPrintable(run->describe()));
        QVERIFY2(run->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
        break;
    case Ending::Signal:
        QVERIFY2(run->sendSignal(SIGTERM), qPrintable(run->describe()));
        QVERIFY2(run->expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
        break;
    case Ending::HostGone:
        QVERIFY2(host->destroy(), qPrintable(host->describe()));
        QVERIFY2(expectEndAfterHost(*run, &failure), qPrintable(failure));
        break;
    }
}

QTEST_GUILESS_MAIN(TestUnseenPicture)
#include "tst_unseenpicture.moc"
