// SPDX-License-Identifier: MIT
#include "hostprocesses.h"
#include "previewpicture.h"
#include "programrun.h"
#include "scratchinstall.h"
#include "waitfor.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <csignal>

constexpr uid_t kUnprivileged = 65534; // nobody: XScreenSaver runs no display program as root
constexpr int kEndPollMs = 10;         // ms: a window query and a process file, cheap enough to ask often

// XScreenSaver as the real host of an install of the build: the daemon runs
// the installed program line until deactivated, and its settings read the
// installed description.
class TestXScreenSaverHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xscreensaverRunsPreviewUntilDeactivated();
    void xscreensaverSettingsReadConfig_data();
    void xscreensaverSettingsReadConfig();

private:
    XWindowProbe m_x;
};

static QByteArray shippedFile(const char *path)
{
    QFile file(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/linux/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The daemon ends with the test, whatever happens in between: asked first,
// then killed with its run.
struct DaemonExit
{
    ProgramRun &daemon;

    ~DaemonExit()
    {
        runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-exit")});
        daemon.waitForEnd(kStopMs);
    }
};

void TestXScreenSaverHost::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
}

static void giveTo(const QString &root, uid_t user)
{
    if (::lchown(QFile::encodeName(root).constData(), user, user) != 0)
        return;
    QDirIterator entries(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        [[maybe_unused]] const int ignored = ::lchown(QFile::encodeName(entries.next()).constData(), user, user);
}

void TestXScreenSaverHost::xscreensaverRunsPreviewUntilDeactivated()
{
    const QString xscreensaver = QStandardPaths::findExecutable(QStringLiteral("xscreensaver"));
    QVERIFY2(!xscreensaver.isEmpty(), "xscreensaver is not installed; scripts/setup.sh installs it");
    const QByteArray programLine = shippedFile("xscreensaver/program-line");
    QVERIFY2(programLine.contains("corvale --root"), "the shipped XScreenSaver program line is missing");

    // Installed into the user's own prefix: the unprivileged user may not
    // reach the build folder.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ScratchInstall install(home.filePath(QStringLiteral(".local")));
    QVERIFY2(install.succeeded(), qPrintable(install.log()));
    QFile settings(home.filePath(QStringLiteral(".xscreensaver")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Display programs run at normal priority here: XScreenSaver's default
    // lowers it, which on a busy test machine measures the load, not Corvale.
    settings.write("mode: one\nselected: 0\nlock: False\nfade: False\nunfade: False\nsplash: False\n"
                   "nice: 0\ntimeout: 0:30:00\nprograms: \\\n"
                   + programLine);
    settings.close();
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    RunOptions options;
    options.environment.clear();
    options.environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    options.environment.insert(QStringLiteral("HOME"), home.path());
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // The daemon finds display programs on PATH, where it adds the folder of
    // the system's own; this install's folder stands in for that.
    options.environment.insert(QStringLiteral("PATH"),
                               install.pathOf(QStringLiteral("libexec/xscreensaver"))
                                   + QStringLiteral(":/usr/bin:/bin"));
    QScopedPointer<ProgramRun> daemon;
    if (::geteuid() == 0) {
        giveTo(home.path(), kUnprivileged);
        const QString user = QString::number(kUnprivileged);
        daemon.reset(new ProgramRun(QStringLiteral("setpriv"),
                                    {"--reuid=" + user, "--regid=" + user, "--clear-groups", xscreensaver, "-verbose"},
                                    options));
    } else {
        daemon.reset(new ProgramRun(xscreensaver, {"-verbose"}, options));
    }
    DaemonExit daemonExit{*daemon};

    QElapsedTimer sinceStart;
    sinceStart.start();
    const bool up = waitFor(
        [&] {
            return runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-time")}).exitCode == 0
                || !daemon->isRunning();
        },
        kWindowMs, kToolPollMs);
    QVERIFY2(up && daemon->isRunning(),
             qPrintable(QStringLiteral("the XScreenSaver daemon did not come up: ") + daemon->describe()));
    QElapsedTimer sinceActivation;
    sinceActivation.start();
    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-activate")}).exitCode, 0);

    QList<qint64> programs;
    QVERIFY2(waitFor(
                 [&] {
                     programs = processesOnThisDisplay(install.pathOf(QStringLiteral("bin/Corvale.scr")));
                     return !programs.isEmpty();
                 },
                 int(qMax<qint64>(0, kWindowMs - sinceStart.elapsed()))),
             qPrintable(QStringLiteral("XScreenSaver did not start the program: ") + daemon->describe()));
    QCOMPARE(programs.size(), 1);
    const qint64 program = programs.first();
    const QStringList arguments = argumentsOf(program);
    QVERIFY2(arguments.size() == 3 && arguments.at(1) == QLatin1String("/p"),
             qPrintable(QStringLiteral("started as: ") + arguments.join(QLatin1Char(' '))));

    // Inside the window XScreenSaver made for it, and filling the screen with the landscape.
    const xcb_window_t saverWindow = arguments.at(2).toUInt();
    waitFor([&] { return m_x.viewableChildOf(saverWindow, program) != XCB_NONE || hasEnded(program); },
            int(qMax<qint64>(0, kWindowMs - sinceStart.elapsed())));
    QVERIFY2(m_x.viewableChildOf(saverWindow, program) != XCB_NONE,
             qPrintable(QStringLiteral("no window of the program inside XScreenSaver's: ") + daemon->describe()));
    QString failure;
    QVERIFY2(
        PreviewPicture::waitFor(m_x, m_x.geometry(m_x.root()), std::nullopt, QStringLiteral("xscreensaver"), &failure),
        qPrintable(failure));
    // The reference for the end: the daemon's start of its display program
    // and the first picture, since on a loaded machine a frame in hand when
    // the host ends the program takes as long as the frames before it.
    const qint64 startUpMs = sinceActivation.elapsed();

    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-deactivate")}).exitCode, 0);
    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    // The daemon's display process sends SIGTERM and exits at once, which
    // takes its window away: the program's time runs from there. That
    // process notices the daemon's own SIGTERM only on its next wake-up,
    // now and then seconds later, so its delay is measured apart, as a hang.
    qint64 hostActedMs = -1;
    waitFor(
        [&] {
            if (hostActedMs < 0 && !m_x.exists(saverWindow))
                hostActedMs = sinceDeactivation.elapsed();
            return hasEnded(program);
        },
        kCleanEndMs, kEndPollMs);
    const qint64 goneMs = sinceDeactivation.elapsed();
    QVERIFY2(hasEnded(program),
             qPrintable(QStringLiteral("the program was still there %1 ms after deactivation (host window %2): %3")
                            .arg(goneMs)
                            .arg(hostActedMs < 0 ? QStringLiteral("still there") : QStringLiteral("gone"))
                            .arg(daemon->describe())));
    // Gone before its window was seen to go: SIGTERM came first.
    if (hostActedMs < 0)
        hostActedMs = goneMs;
    const int boundMs = endAfterHostMs(startUpMs);
    const qint64 tookMs = goneMs - hostActedMs;
    qInfo("drawn %lld ms after activation; the host acted %lld ms after deactivation, the program was gone %lld ms "
          "later (bound %d ms)",
          startUpMs, hostActedMs, tookMs, boundMs);
    QVERIFY2(tookMs <= boundMs,
             qPrintable(QStringLiteral("the program was still there %1 ms after its host window went, more than %2 ms")
                            .arg(tookMs)
                            .arg(boundMs)));
}

void TestXScreenSaverHost::xscreensaverSettingsReadConfig_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("warns");

    // The command as installed, and as it was before, which the settings
    // warned about: this row shows that a warning would be seen.
    QTest::newRow("installed") << QByteArray() << false;
    QTest::newRow("a switch without hyphen") << QByteArray("/p $((XSCREENSAVER_WINDOW))") << true;
}

void TestXScreenSaverHost::xscreensaverSettingsReadConfig()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, warns);
    const QByteArray warning = "switch does not begin with hyphen";
    const QString settingsProgram = QStandardPaths::findExecutable(QStringLiteral("xscreensaver-settings"));
    QVERIFY2(!settingsProgram.isEmpty(), "xscreensaver-settings is not installed; scripts/setup.sh installs it");
    // The settings read descriptions only from the system's folder: a private
    // mount namespace puts the installed one there, for the settings alone.
    if (runCommand(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}).exitCode != 0)
        QSKIP("this machine lets no user namespace mount a folder (unshare -rm)");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ScratchInstall install(home.filePath(QStringLiteral(".local")));
    QVERIFY2(install.succeeded(), qPrintable(install.log()));
    QString configFolder = install.pathOf(QStringLiteral("share/xscreensaver/config"));
    if (!command.isEmpty()) {
        configFolder = home.filePath(QStringLiteral("config"));
        QDir().mkpath(configFolder);
        QByteArray config = shippedFile("xscreensaver/corvale.xml");
        QVERIFY(config.contains("arg=\"--root\""));
        config.replace("arg=\"--root\"", "arg=\"" + command + '"');
        QFile file(configFolder + QStringLiteral("/corvale.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(config) == config.size());
    }
    QFile settings(home.filePath(QStringLiteral(".xscreensaver")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("mode: one\nselected: 0\nprograms: \\\n" + shippedFile("xscreensaver/program-line"));
    settings.close();

    RunOptions options;
    options.environment.clear();
    options.environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    options.environment.insert(QStringLiteral("HOME"), home.path());
    options.environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    options.environment.insert(QStringLiteral("PATH"),
                               install.pathOf(QStringLiteral("libexec/xscreensaver"))
                                   + QStringLiteral(":/usr/bin:/bin"));
    // Mounted as root of the namespace, then run as an ordinary user: the
    // settings start no preview as root.
    ProgramRun settingsRun(QStringLiteral("unshare"),
                           {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind \"$1\" /usr/share/xscreensaver/config && exec unshare "
                                           "--map-user=%1 --map-group=%1 \"$2\"")
                                .arg(kUnprivileged),
                            QStringLiteral("sh"), configFolder, settingsProgram},
                           options);
    auto log = [&] { return settingsRun.standardOutput() + settingsRun.errorOutput(); };

    const QString program = install.pathOf(QStringLiteral("bin/Corvale.scr"));
    if (warns) {
        QVERIFY2(waitFor([&] { return log().contains(warning) || !settingsRun.isRunning(); }, kWindowMs)
                     && log().contains(warning),
                 qPrintable(QStringLiteral("no warning from the settings: ") + settingsRun.describe()));
    } else {
        // The preview runs the installed command line, built after the
        // description was read. A refusal of the display program
        // ("corvale: ...") ends the wait too.
        QList<qint64> previews;
        waitFor(
            [&] {
                previews = processesOnThisDisplay(program);
                return !previews.isEmpty() || !settingsRun.isRunning() || log().contains("corvale: ");
            },
            kWindowMs);
        QVERIFY2(!previews.isEmpty(),
                 qPrintable(QStringLiteral("the settings started no preview: ") + settingsRun.describe()));
        const QStringList arguments = argumentsOf(previews.first());
        QVERIFY2(arguments.size() == 3 && arguments.at(1) == QLatin1String("/p"),
                 qPrintable(QStringLiteral("started as: ") + arguments.join(QLatin1Char(' '))));
        QVERIFY2(!log().contains(warning), log().constData());
    }

    // The preview ends with the settings' window, its host.
    QVERIFY2(settingsRun.sendSignal(SIGTERM), qPrintable(settingsRun.describe()));
    QVERIFY2(settingsRun.waitForEnd(kCleanEndMs), qPrintable(settingsRun.describe()));
    // The preview may still be building its first frame, and looks for its
    // host only after that: under a sanitizer on a busy machine that takes
    // as long as a start-up.
    QVERIFY2(waitFor([&] { return processesOnThisDisplay(program).isEmpty(); }, kWindowMs),
             "the preview outlived the settings");
}

QTEST_GUILESS_MAIN(TestXScreenSaverHost)
#include "tst_xscreensaverhost.moc"
