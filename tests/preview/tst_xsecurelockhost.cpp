// SPDX-License-Identifier: MIT
#include "hosthelper.h"
#include "previewpicture.h"
#include "programrun.h"
#include "scratchinstall.h"
#include "waitfor.h"
#include "xwindowprobe.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

const QRect kHostGeometry(20, 20, 120, 90);

// The xsecurelock saver script of an install of the build, run as
// xsecurelock runs it: it hands its process to the installed program, which
// fills the window it is given and ends on SIGTERM.
class TestXSecureLockHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xsecurelockSaverEmbedsAndEndsOnSigterm();

private:
    QTemporaryDir m_folder;
    XWindowProbe m_x;
};

void TestXSecureLockHost::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY(m_folder.isValid());
}

void TestXSecureLockHost::xsecurelockSaverEmbedsAndEndsOnSigterm()
{
    HostHelper host(kHostGeometry);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    const ScratchInstall install(m_folder.filePath(QStringLiteral("prefix")));
    QVERIFY2(install.succeeded(), qPrintable(install.log()));

    // xsecurelock names its window in decimal, and its PATH need not lead
    // to the program.
    RunOptions options;
    options.environment.insert(QStringLiteral("XSCREENSAVER_WINDOW"), host.handle());
    options.environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    ProgramRun saver(install.pathOf(QStringLiteral("libexec/xsecurelock/saver_corvale")), {}, options);

    // The script hands its process over to the installed program.
    waitFor([&] { return m_x.viewableChildOf(host.window(), saver.pid()) != XCB_NONE || !saver.isRunning(); },
            kWindowMs);
    QVERIFY2(m_x.viewableChildOf(host.window(), saver.pid()) != XCB_NONE,
             qPrintable(QStringLiteral("no window of the program in the host: ") + saver.describe()));
    saver.noteStartedUp();
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(saver.pid())).symLinkTarget(),
             QFileInfo(install.pathOf(QStringLiteral("bin/Corvale.scr"))).canonicalFilePath());
    QString failure;
    QVERIFY2(
        PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground, QStringLiteral("xsecurelock"), &failure),
        qPrintable(failure));

    QVERIFY2(saver.sendSignal(SIGTERM), qPrintable(saver.describe()));
    QVERIFY2(saver.expectExit(0, signalEndMs(saver.startUpMs()), &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestXSecureLockHost)
#include "tst_xsecurelockhost.moc"
