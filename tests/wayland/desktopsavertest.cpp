// SPDX-License-Identifier: MIT
#include "desktopsavertest.h"

#include "timebounds.h"
#include "waitfor.h"

#include <QColor>
#include <QtTest>

#include <csignal>

const QPoint DesktopSaverTest::kOverTheSky(70, 8);
const QPoint DesktopSaverTest::kOverTheProbe(40, 40);
constexpr int kMovesAtMost = 60;     // moves before giving up on sustained movement ending the saver
constexpr int kBetweenMovesMs = 250; // ms, more than a frame apart: the toolkit merges closer moves

static QString probeExecutable()
{
    return qEnvironmentVariable("CORVALE_FOCUS_PROBE");
}

DesktopSaverTest::DesktopSaverTest(const QString &firstOutput, const QString &secondOutput)
    : m_firstOutput(firstOutput)
    , m_secondOutput(secondOutput)
{
}

void DesktopSaverTest::cleanup()
{
    // A companion ends its saver on the way out; a killed one would leave
    // it covering the outputs for the next case.
    if (m_companion && m_companion->run().isRunning()) {
        m_companion->run().sendSignal(SIGTERM);
        m_companion->run().waitForEnd(kStopMs);
    }
    m_companion.reset();
    m_runs.clear();
}

void DesktopSaverTest::coversEveryOutput_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("overAWindow");
    QTest::newRow("focus on the first output") << m_firstOutput << false;
    QTest::newRow("focus on the second output") << m_secondOutput << false;
    QTest::newRow("over a focused window") << m_firstOutput << true;
}

void DesktopSaverTest::coversEveryOutput()
{
    QFETCH(QString, focus);
    QFETCH(bool, overAWindow);
    QString failure;
    if (overAWindow) {
        QVERIFY2(startProbe(focus, &failure), qPrintable(failure));
        // The pictures show a pointer where one is drawn.
        const QRgb probeColour = QColor(Qt::darkGray).rgb();
        const int seen = pointerPixels(
            shoot(), focus, kOverTheProbe, [&](QRgb pixel) { return pixel == probeColour; }, m_files.path(), &failure);
        QVERIFY2(seen > 0, qPrintable(QStringLiteral("no pointer drawn over the probe: %1").arg(failure)));
    } else {
        // New windows go to the output under the pointer.
        QVERIFY2(session()->movePointerTo(focus, kOverTheSky, &failure), qPrintable(failure));
    }

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QVERIFY2(waitForTerrain(session()->outputNames(), sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));
    QVERIFY2(waitForSaverFocus(&failure), qPrintable(failure));

    // The pointer over the saver is not drawn: the sky under it stays sky.
    const QString first = session()->outputNames().first();
    QVERIFY2(bringPointerTo(first, kOverTheSky, &failure), qPrintable(failure));
    const int drawn = pointerPixels(shoot(), first, kOverTheSky, isSky, m_files.path(), &failure);
    QVERIFY2(
        drawn == 0,
        qPrintable(
            QStringLiteral("%1 pixels of a pointer over the sky, in %2 %3").arg(drawn).arg(m_files.path(), failure)));

    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(session()->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void DesktopSaverTest::endsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("overAWindow");
    for (const QString &input : {QStringLiteral("key"), QStringLiteral("click"), QStringLiteral("movement")}) {
        QTest::addRow("%s", qPrintable(input)) << input << false;
        QTest::addRow("%s over a focused window", qPrintable(input)) << input << true;
    }
}

void DesktopSaverTest::endsOnInput()
{
    QFETCH(QString, input);
    QFETCH(bool, overAWindow);
    const QString output = session()->outputNames().last();
    QString failure;
    ProgramRun *probe = nullptr;
    QVERIFY2(prepareOutput(output, overAWindow, &probe, &failure), qPrintable(failure));
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    // The terrain itself is judged above; here the saver showing is enough.
    QVERIFY2(waitForSkyOverRock(shoot(), {output}, &failure), qPrintable(failure));
    QVERIFY2(waitForSaverFocus(&failure), qPrintable(failure));

    if (input == QLatin1String("key")) {
        QVERIFY2(session()->pressKey(&failure), qPrintable(failure));
    } else if (input == QLatin1String("click")) {
        QVERIFY2(click(output, kOverTheProbe, overAWindow, &failure), qPrintable(failure));
    } else {
        for (int step = 0; step < kMovesAtMost && saver->isRunning(); ++step) {
            QVERIFY2(moveOn(output, step, &failure), qPrintable(failure));
            waitFor([&] { return !saver->isRunning(); }, kBetweenMovesMs);
        }
    }
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
    if (probe)
        QVERIFY2(nothingReached(probe, &failure), qPrintable(failure));
}

void DesktopSaverTest::companionStartsSaver_data()
{
    QTest::addColumn<bool>("overAWindow");
    QTest::newRow("over no window") << false;
    QTest::newRow("over a focused window") << true;
}

void DesktopSaverTest::companionStartsSaver()
{
    QFETCH(bool, overAWindow);
    const QString output = session()->outputNames().last();
    QString failure;
    ProgramRun *probe = nullptr;
    QVERIFY2(prepareOutput(output, overAWindow, &probe, &failure), qPrintable(failure));

    CompanionRun *companion = startCompanion(&failure);
    QVERIFY2(companion, qPrintable(failure));
    QVERIFY2(companion->run().errorOutput().contains(" min idle, from " + idleSource()),
             companion->run().errorOutput().constData());
    QVERIFY2(companion->waitForStarts(1, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    QVERIFY2(runsSaverMode(companion->saverPids().constFirst()), "the companion's child is not Corvale.scr /s");
    QVERIFY2(waitForSkyOverRock(shoot(), session()->outputNames(), &failure), qPrintable(failure));
    QVERIFY2(waitForSaverFocus(&failure), qPrintable(failure));

    QVERIFY2(session()->pressKey(&failure), qPrintable(failure));
    QVERIFY2(companion->waitForSaverEnds(0, 1, kEndAfterInputMs, &failure), qPrintable(failure));
    if (probe)
        QVERIFY2(nothingReached(probe, &failure), qPrintable(failure));
}

void DesktopSaverTest::checkInhibitorKeepsSaverFromStarting()
{
    const QString inhibitorExecutable = qEnvironmentVariable("CORVALE_IDLE_INHIBITOR");
    QVERIFY2(!inhibitorExecutable.isEmpty(), "CORVALE_IDLE_INHIBITOR names no inhibitor");
    ProgramRun *inhibitor = start(inhibitorExecutable, {});
    QVERIFY2(!inhibitor->takeLine({"inhibiting"}, kHelperMs).isEmpty(), qPrintable(inhibitor->describe()));

    QString failure;
    CompanionRun *companion = startCompanion(&failure);
    QVERIFY2(companion, qPrintable(failure));
    QVERIFY2(
        !waitFor([&] { return !companion->saverPids().isEmpty() || !companion->run().isRunning(); }, kNoIdleStartMs),
        qPrintable(QStringLiteral("a saver started while a window held an idle inhibitor: ")
                   + companion->run().describe()));

    // Without the inhibitor the same companion starts the saver: it was
    // held back, not broken.
    QVERIFY(inhibitor->sendSignal(SIGTERM));
    QVERIFY(inhibitor->waitForEnd(kStopMs));
    QVERIFY2(companion->waitForStarts(1, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    QVERIFY2(waitForSkyOverRock(shoot(), session()->outputNames(), &failure), qPrintable(failure));
    QVERIFY(companion->run().sendSignal(SIGTERM));
    QVERIFY2(companion->run().expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

RunOptions DesktopSaverTest::runOptions() const
{
    RunOptions options;
    options.environment = session()->clientEnvironment();
    // Pictures are compared at full size, whatever the machine's load.
    options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), QStringLiteral("1"));
    return options;
}

ProgramRun *DesktopSaverTest::start(const QString &program, const QStringList &arguments)
{
    m_runs.append(QSharedPointer<ProgramRun>(new ProgramRun(program, arguments, runOptions())));
    return m_runs.last().data();
}

CompanionRun *DesktopSaverTest::startCompanion(QString *failure)
{
    if (companionExecutable().isEmpty()) {
        *failure = QStringLiteral("CORVALE_IDLE names no companion");
        return nullptr;
    }
    m_companion.reset(new CompanionRun(
        {QStringLiteral("--timeout"), timeoutMinutes(kIdleTimeoutS), QStringLiteral("--saver"), corvaleExecutable()},
        runOptions().environment));
    // Its first line says what it watches, once it watches.
    if (!waitFor([&] { return m_companion->run().errorOutput().contains("corvale-idle: starts "); }, kStartMs)) {
        *failure = QStringLiteral("the companion never began to watch: %1").arg(m_companion->run().describe());
        return nullptr;
    }
    return m_companion.get();
}

bool DesktopSaverTest::prepareOutput(const QString &output, bool overAWindow, ProgramRun **probe, QString *failure)
{
    if (!overAWindow)
        return session()->movePointerTo(output, kOverTheProbe, failure);
    *probe = startProbe(output, failure);
    return *probe != nullptr;
}

ProgramRun *DesktopSaverTest::startProbe(const QString &output, QString *failure)
{
    // New windows go to the output under the pointer.
    if (!session()->movePointerTo(output, kOverTheProbe, failure))
        return nullptr;
    ProgramRun *probe = start(probeExecutable(), {QStringLiteral("-platform"), QStringLiteral("wayland")});
    if (probe->takeLine({"focus in"}, kWindowMs).isEmpty()) {
        *failure = QStringLiteral("the focus probe never had the focus: %1").arg(probe->describe());
        return nullptr;
    }
    return probe;
}

OutputShot DesktopSaverTest::shoot()
{
    return [this](const QString &output, bool withPointer, QString *failure) {
        return session()->screenshot(output, withPointer, failure);
    };
}

bool DesktopSaverTest::waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure)
{
    const bool shown = ::waitForTerrain(shoot(), outputs, sinceStart, &m_terrain, m_files.path(), failure);
    // The failure names the pictures: they outlive the test.
    if (!shown)
        m_files.setAutoRemove(false);
    return shown;
}

bool DesktopSaverTest::nothingReached(ProgramRun *probe, QString *failure)
{
    if (!probe->takeLine({"focus out"}, 0).isEmpty() && probe->takeLine({"focus in"}, kWindowMs).isEmpty()) {
        *failure = QStringLiteral("the probe did not get the focus back: %1").arg(probe->describe());
        return false;
    }
    if (!session()->pressKey(failure))
        return false;
    const QByteArray first = probe->takeLine({"key", "button"}, kFramesMs);
    const QByteArray second = probe->takeLine({"key", "button"}, 0);
    if (first.isEmpty())
        *failure = QStringLiteral("the probe got no key after the saver: %1").arg(probe->describe());
    else if (!second.isEmpty())
        *failure = QStringLiteral("the window beneath the saver got \"%1\" or \"%2\"")
                       .arg(QString::fromLatin1(first), QString::fromLatin1(second));
    return !first.isEmpty() && second.isEmpty();
}
