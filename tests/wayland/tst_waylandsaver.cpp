// SPDX-License-Identifier: MIT
// The saver in a Wayland session, on a headless sway of the test's own with
// two outputs of different sizes: every output covered with the terrain,
// whichever has focus and above another program's full-screen window, the
// pointer not drawn over it, the end on input, the start on idle, an output
// added and one removed while it runs, the background behind a lock screen,
// and no frames while an output is off. DISPLAY stays set throughout: a
// Wayland session takes the program whatever it says.
#include "drawingwatch.h"
#include "programrun.h"
#include "swaysession.h"
#include "stillmatch.h"
#include "waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QList<QSize> kOutputs{QSize(160, 100), QSize(128, 80)};
const QStringList kOutputNames{QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2")};
const QPoint kOverTheSky(70, 8); // on the first output, where the picture is plain sky
constexpr int kPointerSize = 24; // px, the default cursor's picture fits in this square
constexpr int kSpanMs = 3000;    // ms, each span the CPU is measured over

QString flatExecutable()
{
    return qEnvironmentVariable("CORVALE_FLAT");
}

// A pixel of the sky at the top of the picture: blue well above red, never
// the black or white of a pointer's picture.
bool isSky(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 30 && qBlue(pixel) > 120 && qBlue(pixel) < 240;
}

// Whether sway's tree holds a full-screen window of the process `pid`.
bool hasFullScreenWindow(const QJsonValue &node, qint64 pid)
{
    const QJsonObject object = node.toObject();
    if (qint64(object.value(QStringLiteral("pid")).toDouble()) == pid
        && object.value(QStringLiteral("fullscreen_mode")).toInt() == 1)
        return true;
    for (const QJsonValue &child : object.value(QStringLiteral("nodes")).toArray()) {
        if (hasFullScreenWindow(child, pid))
            return true;
    }
    return false;
}

} // namespace

class TestWaylandSaver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void coversEveryOutput_data();
    void coversEveryOutput();
    void endsOnInput_data();
    void endsOnInput();
    void startsWhenIdle();
    void coversAnAddedOutput();
    void keepsCoveringWhenAnOutputGoes();
    void drawsBehindALockScreen();
    void drawsNothingWhileTheOutputIsOff_data();
    void drawsNothingWhileTheOutputIsOff();

private:
    ProgramRun *start(const QString &program, const QStringList &arguments,
                      const QStringList &environment = QStringList());
    // Waits until each output shows the terrain at a time the clock of a
    // view made after `sinceStart` began can stand at.
    bool waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure);

    QScopedPointer<SwaySession> m_outer; // where a session's outputs are windows
    QScopedPointer<SwaySession> m_session;
    QList<QSharedPointer<ProgramRun>> m_runs;
    QTemporaryDir m_files;
    StillMatch m_terrain;
};

void TestWaylandSaver::init()
{
    m_session.reset(new SwaySession(kOutputs));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
}

void TestWaylandSaver::cleanup()
{
    m_runs.clear();
    m_session.reset();
    m_outer.reset();
}

ProgramRun *TestWaylandSaver::start(const QString &program, const QStringList &arguments,
                                    const QStringList &environment)
{
    RunOptions options;
    options.environment = m_session->clientEnvironment();
    // Pictures are compared at full size, whatever the machine's load.
    options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), QStringLiteral("1"));
    for (const QString &setting : environment)
        options.environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    m_runs.append(QSharedPointer<ProgramRun>(new ProgramRun(program, arguments, options)));
    return m_runs.last().data();
}

bool TestWaylandSaver::waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure)
{
    // A cheap look first, until every output shows a sky at its top and
    // rock at its bottom, then the picture itself, which takes a search over
    // the views' clocks.
    QString shotFailure;
    const bool skies = waitFor(
        [&] {
            for (const QString &output : outputs) {
                const QImage shot = m_session->screenshot(output, false, &shotFailure);
                // Sky above, rock below: no one-colour window, no desktop.
                if (shot.isNull() || !isSky(shot.pixel(shot.width() / 2, 1))
                    || isSky(shot.pixel(shot.width() / 2, shot.height() - 2)))
                    return false;
            }
            return true;
        },
        kPictureMs, kToolPollMs);
    if (!skies) {
        *failure = QStringLiteral("no sky over rock on every output %1").arg(shotFailure);
        return false;
    }
    // The views' clocks started before their first frames were seen.
    const qint64 seenMs = sinceStart.elapsed();
    QStringList mismatches;
    const bool shown = waitFor(
        [&] {
            mismatches.clear();
            for (const QString &output : outputs) {
                const qint64 shotMs = sinceStart.elapsed();
                const QImage shot = m_session->screenshot(output, false, &shotFailure);
                if (shot.isNull()) {
                    mismatches << shotFailure;
                    continue;
                }
                const QString savedAs = m_files.filePath(QStringLiteral("%1.png").arg(output));
                shot.save(savedAs);
                const QString mismatch = m_terrain.mismatch(shot, shotMs - seenMs, shotMs + kPollMs, savedAs);
                if (!mismatch.isEmpty())
                    mismatches << QStringLiteral("%1: %2").arg(output, mismatch);
            }
            return mismatches.isEmpty();
        },
        kPictureMs, kToolPollMs);
    if (!shown)
        *failure = QStringLiteral("no terrain on every output: %1").arg(mismatches.join(QStringLiteral("; ")));
    return shown;
}

void TestWaylandSaver::coversEveryOutput_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("fullScreenWindow");
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("focus on the first output") << kOutputNames.at(0) << false << QStringList();
    QTest::newRow("focus on the second output") << kOutputNames.at(1) << false << QStringList();
    QTest::newRow("over a full-screen window") << kOutputNames.at(0) << true << QStringList();
    // Where the compositor offers no layer shell: full-screen windows.
    QTest::newRow("without the layer shell")
        << kOutputNames.at(1) << false << QStringList{QStringLiteral("QT_WAYLAND_SHELL_INTEGRATION=xdg-shell")};
}

void TestWaylandSaver::coversEveryOutput()
{
    QFETCH(QString, focus);
    QFETCH(bool, fullScreenWindow);
    QFETCH(QStringList, environment);
    QString failure;
    QVERIFY2(m_session->command({QStringLiteral("focus"), QStringLiteral("output"), focus}, &failure),
             qPrintable(failure));
    if (fullScreenWindow) {
        // Another program's full-screen window: the one-colour program as a
        // plain Wayland window on the focused output.
        ProgramRun *other =
            start(flatExecutable(), {QStringLiteral("/s")}, {QStringLiteral("QT_WAYLAND_SHELL_INTEGRATION=xdg-shell")});
        QVERIFY2(
            waitFor(
                [&] {
                    QByteArray tree;
                    return !other->isRunning()
                        || (m_session->command({QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")},
                                               &failure, &tree)
                            && hasFullScreenWindow(QJsonDocument::fromJson(tree).object(), other->pid()));
                },
                kWindowMs, kToolPollMs),
            qPrintable(QStringLiteral("no full-screen window: %1").arg(other->describe())));
        QVERIFY2(other->isRunning(), qPrintable(other->describe()));
    }

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")}, environment);
    QVERIFY2(waitForTerrain(kOutputNames, sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));

    // The pointer over the saver is not drawn: the sky under it stays sky.
    VncPointer *pointer = m_session->pointer(kOutputNames.at(0), &failure);
    QVERIFY2(pointer, qPrintable(failure));
    QVERIFY2(pointer->moveTo(kOverTheSky - QPoint(2, 0), &failure) && pointer->moveTo(kOverTheSky, &failure),
             qPrintable(failure));
    QImage shot;
    int pointerPixels = 0;
    waitFor(
        [&] {
            shot = m_session->screenshot(kOutputNames.at(0), true, &failure);
            pointerPixels = 0;
            for (int y = kOverTheSky.y(); y < qMin(shot.height() / 3, kOverTheSky.y() + kPointerSize); ++y) {
                for (int x = kOverTheSky.x() - 4; x < kOverTheSky.x() + kPointerSize; ++x)
                    pointerPixels += isSky(shot.pixel(x, y)) ? 0 : 1;
            }
            return pointerPixels > 0;
        },
        kOvertimeMs, kToolPollMs);
    const QString savedAs = m_files.filePath(QStringLiteral("pointer.png"));
    shot.save(savedAs);
    QVERIFY2(pointerPixels == 0,
             qPrintable(QStringLiteral("%1 pixels of a pointer over the sky, in %2").arg(pointerPixels).arg(savedAs)));

    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWaylandSaver::endsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("key") << QStringLiteral("key");
    QTest::newRow("click") << QStringLiteral("click");
    QTest::newRow("sustained movement") << QStringLiteral("movement");
}

void TestWaylandSaver::endsOnInput()
{
    QFETCH(QString, input);
    QString failure;
    VncPointer *pointer = m_session->pointer(kOutputNames.at(1), &failure);
    QVERIFY2(pointer, qPrintable(failure));
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QVERIFY2(waitForTerrain({kOutputNames.at(1)}, sinceStart, &failure), qPrintable(failure));

    if (input == QLatin1String("key")) {
        QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    } else if (input == QLatin1String("click")) {
        QVERIFY2(pointer->clickAt(QPoint(40, 40), &failure), qPrintable(failure));
    } else {
        // Moves the toolkit may merge while a frame is drawn count once, so
        // they come well apart, and as many as it takes.
        constexpr int kMovesAtMost = 60;
        for (int move = 0; move < kMovesAtMost && saver->isRunning(); ++move) {
            QVERIFY2(pointer->moveTo(QPoint(10 + move % 100, 10 + move % 60), &failure), qPrintable(failure));
            waitFor([&] { return !saver->isRunning(); }, 250);
        }
    }
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWaylandSaver::startsWhenIdle()
{
    // swayidle runs its command through the shell; the saver's process id is
    // written on the way.
    const QString pidFile = m_files.filePath(QStringLiteral("idle.pid"));
    QFile::remove(pidFile);
    const QString command = QStringLiteral("echo $$ > '%1'; exec '%2' /s").arg(pidFile, corvaleExecutable());
    ProgramRun *idle = start(QStringLiteral("swayidle"),
                             {QStringLiteral("-w"), QStringLiteral("timeout"), QStringLiteral("1"), command});
    QElapsedTimer sinceStart;
    sinceStart.start();
    QByteArray pid;
    QVERIFY2(waitFor(
                 [&] {
                     QFile file(pidFile);
                     pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
                     return !pid.isEmpty() || !idle->isRunning();
                 },
                 kStartMs),
             qPrintable(QStringLiteral("swayidle started nothing: %1").arg(idle->describe())));
    QString failure;
    QVERIFY2(waitForTerrain(kOutputNames, sinceStart, &failure), qPrintable(failure));

    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    // Its parent is swayidle's, not ours: its end is its process gone.
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
    QVERIFY2(waitFor(
                 [&] {
                     QFile file(stat);
                     return !file.open(QIODevice::ReadOnly) || file.readAll().contains(") Z ");
                 },
                 kEndAfterInputMs),
             "the saver that swayidle started did not end on a key");
}

void TestWaylandSaver::coversAnAddedOutput()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QString failure;
    QVERIFY2(waitForTerrain(kOutputNames, sinceStart, &failure), qPrintable(failure));

    QElapsedTimer sinceAdded;
    sinceAdded.start();
    const QString added = m_session->addOutput(QSize(96, 64), &failure);
    QVERIFY2(!added.isEmpty(), qPrintable(failure));
    // A view made for it, with a clock of its own.
    QVERIFY2(waitForTerrain({added}, sinceAdded, &failure), qPrintable(failure + QLatin1Char(' ') + saver->describe()));
    QVERIFY2(waitForTerrain({kOutputNames.at(0)}, sinceStart, &failure), qPrintable(failure));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWaylandSaver::keepsCoveringWhenAnOutputGoes()
{
    // Outputs that can go: windows of an outer session.
    m_outer.reset(new SwaySession({QSize(400, 200)}));
    QVERIFY2(m_outer->isReady(), qPrintable(m_outer->failure()));
    m_session.reset(new SwaySession(kOutputs, m_outer.data()));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
    const QStringList outputs = m_session->outputNames();
    QCOMPARE(outputs.size(), kOutputs.size());

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QString failure;
    QVERIFY2(waitForTerrain(outputs, sinceStart, &failure), qPrintable(failure));
    QVERIFY2(m_session->removeOutput(outputs.at(1), &failure), qPrintable(failure));
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(waitForTerrain({outputs.at(0)}, sinceStart, &failure), qPrintable(failure));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWaylandSaver::drawsBehindALockScreen()
{
    // Stands in for a lock screen that has another program draw its
    // background: a connection made here, handed over as WAYLAND_SOCKET.
    const QByteArray socketPath =
        QFile::encodeName(m_session->clientEnvironment().value(QStringLiteral("WAYLAND_DISPLAY")));
    const int handed = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(handed >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    qstrcpy(address.sun_path, socketPath.constData());
    QVERIFY2(::connect(handed, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "no connection to sway");

    RunOptions options;
    options.environment = m_session->clientEnvironment();
    options.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    options.environment.insert(QStringLiteral("WAYLAND_SOCKET"), QString::number(handed));
    options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), QStringLiteral("1"));
    QElapsedTimer sinceStart;
    sinceStart.start();
    QScopedPointer<ProgramRun> background(
        new ProgramRun(corvaleExecutable(), {QStringLiteral("/s"), QStringLiteral("--background")}, options));
    ::close(handed); // the program holds the only end now
    QString failure;
    if (!CORVALE_LAYER_SHELL) {
        // A build without LayerShellQt cannot draw a background.
        QVERIFY2(background->expectExit(6, kCleanEndMs, &failure), qPrintable(failure));
        QVERIFY(background->errorOutput().contains("layer shell"));
        return;
    }
    QVERIFY2(waitForTerrain(kOutputNames, sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + background->describe()));

    // The lock screen goes, and its connection with it.
    m_session.reset();
    QVERIFY2(background->expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
    QVERIFY2(!background->errorOutput().contains("Wayland connection"), background->errorOutput().constData());
}

void TestWaylandSaver::drawsNothingWhileTheOutputIsOff_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("saver") << QStringList{QStringLiteral("/s")};
    if (CORVALE_LAYER_SHELL)
        QTest::newRow("background") << QStringList{QStringLiteral("/s"), QStringLiteral("--background")};
}

void TestWaylandSaver::drawsNothingWhileTheOutputIsOff()
{
    QFETCH(QStringList, arguments);
    const QString powerFile = m_files.filePath(QStringLiteral("power"));
    QFile::remove(powerFile);
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(qEnvironmentVariable("CORVALE_OUTPUT_POWER_STANDIN"), arguments,
                              {QStringLiteral("CORVALE_OUTPUT_POWER_FILE=") + powerFile});
    QString failure;
    QVERIFY2(waitForTerrain(kOutputNames, sinceStart, &failure), qPrintable(failure));

    const auto cpuOver = [&](int spanMs) {
        const double before = cpuMsOf(saver->pid());
        waitFor([&] { return !saver->isRunning(); }, spanMs);
        return cpuMsOf(saver->pid()) - before;
    };
    const double seenMs = cpuOver(kSpanMs);
    QFile file(powerFile);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("off\n") == 4);
    file.close();
    cpuOver(kSpanMs / 3); // the frame in hand, and the next look
    const double offMs = cpuOver(kSpanMs);
    QVERIFY(QFile::remove(powerFile));
    cpuOver(kSpanMs / 3);
    const double onAgainMs = cpuOver(kSpanMs);
    qInfo("CPU over %d ms: %.0f ms seen, %.0f ms off, %.0f ms on again", kSpanMs, seenMs, offMs, onAgainMs);
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(offMs * kUnseenTicksPerSeenTick <= seenMs, "the saver drew on while its outputs were off");
    QVERIFY2(offMs * kUnseenTicksPerSeenTick <= onAgainMs, "the saver did not draw again once its outputs were on");
}

QTEST_MAIN(TestWaylandSaver)
#include "tst_waylandsaver.moc"
