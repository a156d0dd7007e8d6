// SPDX-License-Identifier: MIT
// The background behind a lock screen in a Wayland session: the program
// draws the terrain on every output through a connection the lock screen
// hands over, and ends with 0 when that connection closes.
#include "programrun.h"
#include "waylandfixture.h"

#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestWaylandBackground : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void drawsBehindALockScreen();

private:
    WaylandFixture m_wayland;
};

void TestWaylandBackground::init()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
}

void TestWaylandBackground::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandBackground::drawsBehindALockScreen()
{
    // Stands in for a lock screen that has another program draw its
    // background: a connection made here, handed over as WAYLAND_SOCKET.
    const QProcessEnvironment sessionEnvironment = m_wayland.session()->clientEnvironment();
    const QByteArray socketPath = QFile::encodeName(sessionEnvironment.value(QStringLiteral("WAYLAND_DISPLAY")));
    const int handed = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(handed >= 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    qstrcpy(address.sun_path, socketPath.constData());
    QVERIFY2(::connect(handed, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0, "no connection to sway");

    RunOptions options;
    options.environment = sessionEnvironment;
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
    QVERIFY2(m_wayland.waitForTerrain(WaylandFixture::kOutputNames, sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + background->describe()));

    // The lock screen goes, and its connection with it.
    m_wayland.endSession();
    QVERIFY2(background->expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
    QVERIFY2(!background->errorOutput().contains("Wayland connection"), background->errorOutput().constData());
}

QTEST_MAIN(TestWaylandBackground)
#include "tst_waylandbackground.moc"
