// SPDX-License-Identifier: MIT
#include "companionrun.h"
#include "waitfor.h"
#include "xtools.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>

// corvale-idle on the test's X server (Xvfb, with MIT-SCREEN-SAVER): it
// starts the real saver once the server's idle time passes the timeout, and
// leaves the job to XScreenSaver where that daemon runs.
class TestIdleX11 : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first, and a failure here keeps the tests below from running.
    void initTestCase();
    void startsSaverAfterTimeoutWithoutDaemon();
    void refusesWhereXScreenSaverRuns();

private:
    static QProcessEnvironment x11Environment();
};

namespace {

constexpr uid_t kUnprivileged = 65534; // nobody: XScreenSaver refuses to run as root

} // namespace

void TestIdleX11::initTestCase()
{
    QVERIFY2(!companionExecutable().isEmpty(), "CORVALE_IDLE names no companion");
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "no X server for the test");
}

QProcessEnvironment TestIdleX11::x11Environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With this variable left in, a run from a Wayland desktop could reach that desktop's
    // compositor instead of the test's X server.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

void TestIdleX11::startsSaverAfterTimeoutWithoutDaemon()
{
    CompanionRun companion(
        {QStringLiteral("--timeout"), timeoutMinutes(kIdleTimeoutS), QStringLiteral("--saver"), corvaleExecutable()},
        x11Environment());
    QString failure;
    // The limit is the whole timeout in milliseconds plus the time to start, since the server's
    // idle time may begin at zero.
    QVERIFY2(companion.waitForStarts(1, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    // The companion can take idle time from several sources; this makes sure that the run tested
    // the X server's.
    QVERIFY2(companion.run().errorOutput().contains("from the X server's MIT-SCREEN-SAVER idle time"),
             companion.run().errorOutput().constData());
    const qint64 saver = companion.saverPids().constFirst();
    QVERIFY2(runsSaverMode(saver), "the companion's child is not Corvale.scr /s");

    QStringList windows;
    QVERIFY2(waitFor(
                 [&] {
                     // Kept outside the lambda because the key presses below need the window found
                     // here.
                     windows = visibleWindowsOf(saver);
                     return !windows.isEmpty();
                 },
                 kWindowMs, kToolPollMs),
             qPrintable(companion.run().describe()));
    // A key ends the saver once its window takes input; until then keys are lost.
    QVERIFY2(waitFor(
                 [&] {
                     pressKey(windows.constFirst(), QStringLiteral("space"));
                     // Each poll sends another key before it looks. Only an end with exit code 0
                     // counts, so a saver that crashes on the key runs into the time limit.
                     return companion.saverEnds(0) == 1;
                 },
                 kEndAfterInputMs, kHostCheckMs),
             qPrintable(companion.run().describe()));
    // The saver's end must not have set off another one at once.
    QCOMPARE(companion.saverPids().size(), 1);

    QVERIFY(companion.run().sendSignal(SIGTERM));
    QVERIFY2(companion.run().expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

void TestIdleX11::refusesWhereXScreenSaverRuns()
{
    const QString xscreensaver = QStandardPaths::findExecutable(QStringLiteral("xscreensaver"));
    QVERIFY2(!xscreensaver.isEmpty(), "xscreensaver is not installed; scripts/setup.sh installs it");
    // Declared before the daemon, so it is destroyed after it and the directory outlasts the
    // process that uses it.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    RunOptions options;
    // Starts from nothing, so that no setting from the caller's session reaches the daemon beyond
    // the three variables below.
    options.environment.clear();
    options.environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    options.environment.insert(QStringLiteral("HOME"), home.path());
    options.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    std::unique_ptr<ProgramRun> daemon;
    if (::geteuid() == 0) {
        // QTemporaryDir makes the directory for its owner alone, here root; the daemon could not
        // use its home after giving up that user.
        QVERIFY(::chown(QFile::encodeName(home.path()).constData(), kUnprivileged, kUnprivileged) == 0);
        const QString user = QString::number(kUnprivileged);
        // setpriv replaces itself with the program it is given, so the process watched here is the
        // daemon itself. Clearing the groups drops root's supplementary ones as well.
        daemon.reset(new ProgramRun(
            QStringLiteral("setpriv"),
            {"--reuid=" + user, "--regid=" + user, "--clear-groups", xscreensaver, "-no-splash"}, options));
    } else {
        daemon.reset(new ProgramRun(xscreensaver, {QStringLiteral("-no-splash")}, options));
    }
    const bool up = waitFor(
        [&] {
            // Exit code 0 is taken as the daemon's answer. The other condition ends the wait early
            // if the daemon dies, which is why it is checked again below.
            return runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-time")}).exitCode == 0
                || !daemon->isRunning();
        },
        kWindowMs, kToolPollMs);
    QVERIFY2(up && daemon->isRunning(),
             qPrintable(QStringLiteral("XScreenSaver did not come up: ") + daemon->describe()));

    // Runs without --saver, as no saver should be started here.
    CompanionRun companion({QStringLiteral("--timeout"), timeoutMinutes(kIdleTimeoutS)}, x11Environment());
    QString failure;
    // The result is only stored at first: QVERIFY2 returns from the function when it fails, which
    // would skip the orderly end of the daemon below.
    const bool refused = companion.run().expectExit(3, kStartMs, &failure);
    runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-exit")});
    daemon->waitForEnd(kStopMs);
    QVERIFY2(refused, qPrintable(failure));
    const QByteArray said = companion.run().errorOutput();
    // The one newline means that the refusal is all the companion said.
    QVERIFY2(said.contains("XScreenSaver already starts screensavers in this session") && said.count('\n') == 1,
             said.constData());
    QVERIFY(companion.saverPids().isEmpty());
}

QTEST_MAIN(TestIdleX11)
#include "tst_idlex11.moc"
