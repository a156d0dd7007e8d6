// SPDX-License-Identifier: MIT
#include "companionrun.h"
#include "swaysession.h"
#include "waitfor.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>

// corvale-idle in a headless sway of the test's own: it starts the real
// saver when the compositor says the seat is idle, a key ends the saver,
// and a window holding an idle inhibitor keeps it from starting.
class TestIdleWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsSaverOnIdleAndAgainAfterActivity();
    void inhibitorKeepsSaverFromStarting();

private:
    QStringList companionArguments() const;
    bool waitForSaverPicture(QString *failure);

    std::unique_ptr<SwaySession> m_session;
};

namespace {

const QString kOutput = QStringLiteral("HEADLESS-1");

// A pixel of the saver's sky: blue well above red.
bool isSky(QRgb pixel)
{
    return qBlue(pixel) > qRed(pixel) + 30 && qBlue(pixel) > 120 && qBlue(pixel) < 240;
}

} // namespace

void TestIdleWayland::initTestCase()
{
    QVERIFY2(!companionExecutable().isEmpty(), "CORVALE_IDLE names no companion");
    m_session.reset(new SwaySession({QSize(320, 240)}));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
}

void TestIdleWayland::cleanupTestCase()
{
    m_session.reset();
}

QStringList TestIdleWayland::companionArguments() const
{
    return {QStringLiteral("--timeout"), timeoutMinutes(kIdleTimeoutS), QStringLiteral("--saver"), corvaleExecutable()};
}

// Sky at the top of the output and none at the bottom: the landscape, not
// the empty desktop.
bool TestIdleWayland::waitForSaverPicture(QString *failure)
{
    QString shotFailure = QStringLiteral("no screenshot");
    const bool shown = waitFor(
        [&] {
            const QImage shot = m_session->screenshot(kOutput, false, &shotFailure);
            return !shot.isNull() && isSky(shot.pixel(shot.width() / 2, 1))
                && !isSky(shot.pixel(shot.width() / 2, shot.height() - 2));
        },
        kPictureMs, kToolPollMs);
    if (!shown)
        *failure = QStringLiteral("no landscape on %1: %2").arg(kOutput, shotFailure);
    return shown;
}

void TestIdleWayland::startsSaverOnIdleAndAgainAfterActivity()
{
    CompanionRun companion(companionArguments(), m_session->clientEnvironment());
    QString failure;
    QVERIFY2(companion.waitForStarts(1, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    QVERIFY2(companion.run().errorOutput().contains("from the Wayland compositor's"),
             companion.run().errorOutput().constData());
    const qint64 first = companion.saverPids().constFirst();
    QVERIFY2(runsSaverMode(first), "the companion's child is not Corvale.scr /s");
    QVERIFY2(waitForSaverPicture(&failure), qPrintable(failure));

    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(companion.waitForSaverEnds(0, 1, kEndAfterInputMs, &failure), qPrintable(failure));
    QCOMPARE(companion.saverPids().size(), 1);

    // The key was activity: after another timeout, the next saver.
    QVERIFY2(companion.waitForStarts(2, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    const qint64 second = companion.saverPids().at(1);
    QVERIFY(runsSaverMode(second));

    // Stopping the companion (systemctl --user stop) ends its saver too.
    QVERIFY(companion.run().sendSignal(SIGTERM));
    QVERIFY2(companion.run().expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
    QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(second)), "the saver outlived the companion");
}

void TestIdleWayland::inhibitorKeepsSaverFromStarting()
{
    RunOptions options;
    options.environment = m_session->clientEnvironment();
    std::unique_ptr<ProgramRun> inhibitor(new ProgramRun(qEnvironmentVariable("CORVALE_IDLE_INHIBITOR"), {}, options));
    QVERIFY2(!inhibitor->takeLine({"inhibiting"}, kHelperMs).isEmpty(), qPrintable(inhibitor->describe()));

    CompanionRun companion(companionArguments(), m_session->clientEnvironment());
    QVERIFY2(waitFor([&] { return companion.run().errorOutput().contains("corvale-idle: starts "); }, kStartMs),
             qPrintable(companion.run().describe()));
    QVERIFY2(!waitFor([&] { return !companion.saverPids().isEmpty() || !companion.run().isRunning(); }, kNoIdleStartMs),
             qPrintable(QStringLiteral("a saver started while a window held an idle inhibitor: ")
                        + companion.run().describe()));

    // Without the inhibitor the same companion starts the saver: it was
    // held back, not broken.
    QVERIFY(inhibitor->sendSignal(SIGTERM));
    QVERIFY(inhibitor->waitForEnd(kStopMs));
    QString failure;
    QVERIFY2(companion.waitForStarts(1, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    QVERIFY(companion.run().sendSignal(SIGTERM));
    QVERIFY2(companion.run().expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestIdleWayland)
#include "tst_idlewayland.moc"
