// SPDX-License-Identifier: MIT
#include "previewrun.h"
#include "hosthelper.h"
#include "hostprocesses.h"
#include "previewpicture.h"
#include "scratchinstall.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <unistd.h>

constexpr uid_t kUnprivileged = 65534; // nobody: XScreenSaver runs no display program as root
constexpr int kStartTimeoutMs = 60000; // ms, for the daemon and the program on a busy machine
constexpr int kPollMs = 20;            // ms, between looks at the program
// ms from -deactivate to the program's end: the daemon and its helper act
// first (unblank, then signal), and on a busy machine they wait for a core.
constexpr int kDeactivatedEndMs = 10000;
const QRect kHostGeometry(20, 20, 120, 90);

// The installed integration files, used as they stand by the Linux
// screensaver hosts that hand their display programs a window id.
class TestLinuxHosts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xscreensaverRunsPreviewUntilDeactivated();
    void xscreensaverSettingsReadConfig_data();
    void xscreensaverSettingsReadConfig();
    void xsecurelockSaverEmbedsAndEndsOnSigterm();

private:
    QTemporaryDir m_folder;
    XWindowProbe m_x;
};

static QByteArray shippedFile(const char *path)
{
    QFile file(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/linux/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The daemon ends with the test, whatever happens in between.
struct Daemon
{
    QProcess process;
    QString logFile;

    QString log()
    {
        QFile file(logFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

    ~Daemon()
    {
        runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-exit")});
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(10000);
    }
};

void TestLinuxHosts::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY(m_folder.isValid());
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

void TestLinuxHosts::xscreensaverRunsPreviewUntilDeactivated()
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

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // The daemon finds display programs on PATH, where it adds the folder of
    // the system's own; this install's folder stands in for that.
    environment.insert(QStringLiteral("PATH"),
                       install.pathOf(QStringLiteral("libexec/xscreensaver")) + QStringLiteral(":/usr/bin:/bin"));
    Daemon daemon;
    daemon.process.setProcessEnvironment(environment);
    daemon.process.setProcessChannelMode(QProcess::MergedChannels);
    daemon.logFile = m_folder.filePath(QStringLiteral("xscreensaver.log"));
    daemon.process.setStandardOutputFile(daemon.logFile);
    if (::geteuid() == 0) {
        giveTo(home.path(), kUnprivileged);
        const QString user = QString::number(kUnprivileged);
        daemon.process.start(QStringLiteral("setpriv"),
                             {"--reuid=" + user, "--regid=" + user, "--clear-groups", xscreensaver, "-verbose"});
    } else {
        daemon.process.start(xscreensaver, {"-verbose"});
    }
    QVERIFY2(daemon.process.waitForStarted(kStartTimeoutMs), qPrintable(daemon.process.errorString()));

    QDeadlineTimer deadline(kStartTimeoutMs);
    while (runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-time")}).exitCode != 0) {
        QVERIFY2(!deadline.hasExpired() && daemon.process.state() == QProcess::Running,
                 qPrintable(QStringLiteral("the XScreenSaver daemon did not come up: ") + daemon.log()));
        QThread::msleep(kPollMs);
    }
    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-activate")}).exitCode, 0);

    QList<qint64> programs;
    while ((programs = processesOnThisDisplay(install.pathOf(QStringLiteral("bin/Corvale.scr")))).isEmpty()) {
        QVERIFY2(!deadline.hasExpired(),
                 qPrintable(QStringLiteral("XScreenSaver did not start the program: ") + daemon.log()));
        QThread::msleep(kPollMs);
    }
    QCOMPARE(programs.size(), 1);
    const qint64 program = programs.first();
    const QStringList arguments = argumentsOf(program);
    QVERIFY2(arguments.size() == 3 && arguments.at(1) == QLatin1String("/p"),
             qPrintable(QStringLiteral("started as: ") + arguments.join(QLatin1Char(' '))));

    // Inside the window XScreenSaver made for it, and filling the screen with the landscape.
    const xcb_window_t saverWindow = arguments.at(2).toUInt();
    while (m_x.viewableChildOf(saverWindow, program) == XCB_NONE) {
        QVERIFY2(!deadline.hasExpired() && !hasEnded(program),
                 qPrintable(QStringLiteral("no window of the program inside XScreenSaver's: ") + daemon.log()));
        QThread::msleep(kPollMs);
    }
    QString failure;
    QVERIFY2(
        PreviewPicture::waitFor(m_x, m_x.geometry(m_x.root()), std::nullopt, QStringLiteral("xscreensaver"), &failure),
        qPrintable(failure));

    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-deactivate")}).exitCode, 0);
    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    while (!hasEnded(program) && sinceDeactivation.elapsed() < 3 * kDeactivatedEndMs)
        QThread::msleep(kPollMs);
    const qint64 tookMs = sinceDeactivation.elapsed();
    qInfo("program gone %lld ms after deactivation", tookMs);
    QVERIFY2(hasEnded(program) && tookMs <= kDeactivatedEndMs,
             qPrintable(QStringLiteral("the program was still there %1 ms after deactivation").arg(tookMs)));
}

void TestLinuxHosts::xscreensaverSettingsReadConfig_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("warns");

    // The command as installed, and as it was before, which the settings
    // warned about: this row shows that a warning would be seen.
    QTest::newRow("installed") << QByteArray() << false;
    QTest::newRow("a switch without hyphen") << QByteArray("/p $((XSCREENSAVER_WINDOW))") << true;
}

void TestLinuxHosts::xscreensaverSettingsReadConfig()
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

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("DISPLAY"), qEnvironmentVariable("DISPLAY"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("PATH"),
                       install.pathOf(QStringLiteral("libexec/xscreensaver")) + QStringLiteral(":/usr/bin:/bin"));
    QProcess settingsProcess;
    settingsProcess.setProcessEnvironment(environment);
    settingsProcess.setProcessChannelMode(QProcess::MergedChannels);
    // Mounted as root of the namespace, then run as an ordinary user: the
    // settings start no preview as root.
    settingsProcess.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount --bind \"$1\" /usr/share/xscreensaver/config && exec unshare --map-user=%1 "
                        "--map-group=%1 \"$2\"")
             .arg(kUnprivileged),
         QStringLiteral("sh"), configFolder, settingsProgram});
    QVERIFY2(settingsProcess.waitForStarted(kStartTimeoutMs), qPrintable(settingsProcess.errorString()));
    QByteArray log;
    auto readLog = [&] {
        log += settingsProcess.readAll();
        return log;
    };

    QDeadlineTimer deadline(kStartTimeoutMs);
    const QString program = install.pathOf(QStringLiteral("bin/Corvale.scr"));
    if (warns) {
        while (!readLog().contains(warning)) {
            QVERIFY2(!deadline.hasExpired() && settingsProcess.state() == QProcess::Running,
                     qPrintable(QStringLiteral("no warning from the settings: ") + QString::fromLocal8Bit(log)));
            settingsProcess.waitForReadyRead(kPollMs);
        }
    } else {
        // The preview runs the installed command line, built after the
        // description was read.
        QList<qint64> previews;
        while ((previews = processesOnThisDisplay(program)).isEmpty()) {
            // A refusal of the display program ("corvale: ...") ends the wait too.
            QVERIFY2(!deadline.hasExpired() && settingsProcess.state() == QProcess::Running
                         && !readLog().contains("corvale: "),
                     qPrintable(QStringLiteral("the settings started no preview: ") + QString::fromLocal8Bit(log)));
            settingsProcess.waitForReadyRead(kPollMs);
        }
        const QStringList arguments = argumentsOf(previews.first());
        QVERIFY2(arguments.size() == 3 && arguments.at(1) == QLatin1String("/p"),
                 qPrintable(QStringLiteral("started as: ") + arguments.join(QLatin1Char(' '))));
        QVERIFY2(!readLog().contains(warning), log.constData());
    }

    // The preview ends with the settings' window, its host.
    settingsProcess.terminate();
    QVERIFY(settingsProcess.waitForFinished(kStartTimeoutMs));
    QDeadlineTimer previewDeadline(kDeactivatedEndMs);
    while (!processesOnThisDisplay(program).isEmpty()) {
        QVERIFY2(!previewDeadline.hasExpired(), "the preview outlived the settings");
        QThread::msleep(kPollMs);
    }
}

void TestLinuxHosts::xsecurelockSaverEmbedsAndEndsOnSigterm()
{
    HostHelper host(kHostGeometry);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    const ScratchInstall install(m_folder.filePath(QStringLiteral("prefix")));
    QVERIFY2(install.succeeded(), qPrintable(install.log()));

    // xsecurelock names its window in decimal, and its PATH need not lead
    // to the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), host.handle());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    QProcess saver;
    saver.setProcessEnvironment(environment);
    saver.setProcessChannelMode(QProcess::MergedChannels);
    saver.start(install.pathOf(QStringLiteral("libexec/xsecurelock/saver_corvale")), QStringList());
    QVERIFY2(saver.waitForStarted(kStartTimeoutMs), qPrintable(saver.errorString()));

    // The script hands its process over to the installed program.
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (m_x.viewableChildOf(host.window(), saver.processId()) == XCB_NONE) {
        QVERIFY2(!deadline.hasExpired() && saver.state() == QProcess::Running,
                 qPrintable(QStringLiteral("no window of the program in the host: ") + saver.readAll()));
        QThread::msleep(kPollMs);
    }
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(saver.processId())).symLinkTarget(),
             QFileInfo(install.pathOf(QStringLiteral("bin/Corvale.scr"))).canonicalFilePath());
    QString failure;
    QVERIFY2(
        PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground, QStringLiteral("xsecurelock"), &failure),
        qPrintable(failure));

    saver.terminate();
    QVERIFY2(saver.waitForFinished(kStartTimeoutMs), "the program did not end on SIGTERM");
    QCOMPARE(saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saver.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLinuxHosts)
#include "tst_linuxhosts.moc"
