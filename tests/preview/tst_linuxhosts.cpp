// SPDX-License-Identifier: MIT
#include "hosthelper.h"
#include "hostprocesses.h"
#include "previewpicture.h"
#include "programrun.h"
#include "waitfor.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

constexpr uid_t kUnprivileged = 65534; // nobody: XScreenSaver runs no display program as root
const QRect kHostGeometry(20, 20, 120, 90);

// The shipped integration files, used as they stand by the Linux
// screensaver hosts that hand their display programs a window id.
class TestLinuxHosts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xscreensaverRunsPreviewUntilDeactivated();
    void xsecurelockSaverEmbedsAndEndsOnSigterm();

private:
    // A folder to put first on PATH, holding the program under its installed name.
    static QString installedProgramFolder(const QString &parent);

    QTemporaryDir m_folder;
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

void TestLinuxHosts::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
    QVERIFY(m_folder.isValid());
}

QString TestLinuxHosts::installedProgramFolder(const QString &parent)
{
    // A copy, not a link: the unprivileged user may not reach the build folder.
    const QString folder = parent + QStringLiteral("/bin");
    QDir().mkpath(folder);
    QFile::copy(corvaleExecutable(), folder + QStringLiteral("/Corvale.scr"));
    return folder;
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
    QVERIFY2(programLine.contains("Corvale.scr"), "the shipped XScreenSaver program line is missing");

    QTemporaryDir home;
    QVERIFY(home.isValid());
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
    const QString programFolder = installedProgramFolder(home.path());
    options.environment.insert(QStringLiteral("PATH"), programFolder + QStringLiteral(":/usr/bin:/bin"));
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
    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-activate")}).exitCode, 0);

    QList<qint64> programs;
    QVERIFY2(waitFor(
                 [&] {
                     programs = processesOnThisDisplay(programFolder + QStringLiteral("/Corvale.scr"));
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

    QCOMPARE(runTool(QStringLiteral("xscreensaver-command"), {QStringLiteral("-deactivate")}).exitCode, 0);
    QElapsedTimer sinceDeactivation;
    sinceDeactivation.start();
    waitFor([&] { return hasEnded(program); }, kDeactivatedEndMs + kOvertimeMs);
    const qint64 tookMs = sinceDeactivation.elapsed();
    qInfo("program gone %lld ms after deactivation", tookMs);
    QVERIFY2(hasEnded(program) && tookMs <= kDeactivatedEndMs,
             qPrintable(QStringLiteral("the program was still there %1 ms after deactivation").arg(tookMs)));
}

void TestLinuxHosts::xsecurelockSaverEmbedsAndEndsOnSigterm()
{
    HostHelper host(kHostGeometry);
    QVERIFY2(host.window() != 0, "the host helper did not start");

    // xsecurelock names its window in hexadecimal.
    RunOptions options;
    options.environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), QStringLiteral("0x%1").arg(host.window(), 0, 16));
    options.environment.insert(QStringLiteral("PATH"),
                               installedProgramFolder(m_folder.path()) + QLatin1Char(':')
                                   + options.environment.value("PATH"));
    ProgramRun saver(QStringLiteral(CORVALE_SOURCE_DIR "/packaging/linux/xsecurelock/saver_corvale"), {}, options);

    // The script hands its process over to the program.
    waitFor([&] { return m_x.viewableChildOf(host.window(), saver.pid()) != XCB_NONE || !saver.isRunning(); },
            kWindowMs);
    QVERIFY2(m_x.viewableChildOf(host.window(), saver.pid()) != XCB_NONE,
             qPrintable(QStringLiteral("no window of the program in the host: ") + saver.describe()));
    QString failure;
    QVERIFY2(
        PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground, QStringLiteral("xsecurelock"), &failure),
        qPrintable(failure));

    QVERIFY2(saver.sendSignal(SIGTERM), qPrintable(saver.describe()));
    QVERIFY2(saver.expectExit(0, kWindowMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestLinuxHosts)
#include "tst_linuxhosts.moc"
