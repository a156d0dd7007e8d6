// SPDX-License-Identifier: MIT
#include "corvaleprocess.h"
#include "hardeningenvironment.h"
#include "hardeningxvfb.h"
#include "xtools.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <X11/Xlib.h>

constexpr int kWindowTimeoutMs = 60000; // ms, start-up on a busy machine
constexpr int kExitTimeoutMs = 30000; // ms, from the input to the end: generous, so only a hang fails on a busy machine
constexpr int kPollMs = 100;          // ms, between looks at the X server
const QSize kHostSize(64, 48);        // pixels, the stand-in host's preview area

// What Qt prints when a QOpenGLWidget gets no context: proof that a row
// really took OpenGL away.
static const char kNoContext[] = "QOpenGLWidget: Failed to create context";

// Every run mode on X servers where OpenGL is missing, each in its own way.
// Without a context the views stay blank, but the program must still end
// the way it always does and never crash.
class TestNoOpenGl : public QObject
{
    Q_OBJECT

private slots:
    void saverEndsOnInput_data();
    void saverEndsOnInput();
    void dialogOpensAndClosesWithEscape_data();
    void dialogOpensAndClosesWithEscape();
    void previewEndsWithItsHost_data();
    void previewEndsWithItsHost();

private:
    void addServers(bool withEightBitScreen = true);
};

// Takes OpenGL away as the current row says, for the test's own X server and
// for every program started while it lives.
class DeniedOpenGl
{
public:
    DeniedOpenGl()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, serverArguments);
        QFETCH(bool, withoutEgl);
        // glvnd finds no EGL vendor library in an empty folder: as on a
        // system whose driver offers no EGL.
        if (withoutEgl)
            m_environment.set("__EGL_VENDOR_LIBRARY_DIRS", QFile::encodeName(m_emptyFolder.path()));
        m_server.reset(new HardeningXvfb(screen, serverArguments));
    }

    bool isReady() const { return m_server->isReady() && m_emptyFolder.isValid(); }
    QString failure() const { return m_server->failure(); }
    Display *connection() const { return m_server->connection(); }

private:
    QTemporaryDir m_emptyFolder;
    HardeningEnvironment m_environment;
    QScopedPointer<HardeningXvfb> m_server;
};

static QString describeEnd(CorvaleProcess &program)
{
    if (program.isRunning())
        return QStringLiteral("still running");
    if (program.crashed())
        return QStringLiteral("crashed: %1").arg(program.process().errorString());
    return QStringLiteral("exit code %1").arg(program.exitCode());
}

// The program ended by itself with code 0, and its output shows whether it
// had OpenGL as the row expects.
static void verifyCleanEnd(CorvaleProcess &program)
{
    QFETCH(bool, glAvailable);
    const bool ended = program.waitForExit(kExitTimeoutMs);
    const QString output = QString::fromLocal8Bit(program.output());
    QVERIFY2(ended && !program.crashed() && program.exitCode() == 0,
             qPrintable(QStringLiteral("expected exit code 0, got %1; output: %2").arg(describeEnd(program), output)));
    QVERIFY2(output.contains(QLatin1String(kNoContext)) != glAvailable,
             qPrintable(QStringLiteral("the run %1 OpenGL; output: %2").arg(glAvailable ? "lacked" : "had", output)));
}

static bool waitForFocusOn(const QString &window)
{
    QDeadlineTimer deadline(kWindowTimeoutMs);
    while (!deadline.hasExpired()) {
        if (xdotool({QStringLiteral("getwindowfocus")}).output == window.toLatin1())
            return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

void TestNoOpenGl::addServers(bool withEightBitScreen)
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("serverArguments");
    QTest::addColumn<bool>("withoutEgl");
    QTest::addColumn<bool>("glAvailable");

    const QStringList noGlx{"-extension", "GLX"};
    QTest::newRow("no GLX, no EGL") << "160x120x24" << noGlx << true << false;
    if (withEightBitScreen)
        QTest::newRow("8-bit screen") << "160x120x8" << QStringList() << false << false;
    // Qt falls back to EGL when the server has no GLX.
    QTest::newRow("no GLX, EGL instead") << "160x120x24" << noGlx << false << true;
}

void TestNoOpenGl::saverEndsOnInput_data()
{
    addServers();
}

void TestNoOpenGl::saverEndsOnInput()
{
    DeniedOpenGl denied;
    QVERIFY2(denied.isReady(), qPrintable(denied.failure()));

    CorvaleProcess saver({QStringLiteral("/s")});
    const QStringList windows = waitForVisibleWindows(saver.pid(), 1, kWindowTimeoutMs);
    QVERIFY2(windows.size() == 1,
             qPrintable(QStringLiteral("expected one saver window, found %1; %2; output: %3")
                            .arg(windows.size())
                            .arg(describeEnd(saver), QString::fromLocal8Bit(saver.output()))));
    QVERIFY2(waitForFocusOn(windows.first()),
             qPrintable(QStringLiteral("the saver window never took the keyboard focus; %1; output: %2")
                            .arg(describeEnd(saver), QString::fromLocal8Bit(saver.output()))));
    QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("a")}).exitCode, 0);
    verifyCleanEnd(saver);
}

void TestNoOpenGl::dialogOpensAndClosesWithEscape_data()
{
    // Qt 5.15 itself crashes painting a group box on an 8-bit screen, with or
    // without a GL view in the window: nothing the program could change.
    addServers(false);
}

void TestNoOpenGl::dialogOpensAndClosesWithEscape()
{
    DeniedOpenGl denied;
    QVERIFY2(denied.isReady(), qPrintable(denied.failure()));

    CorvaleProcess dialog({});
    const QStringList windows = waitForVisibleWindows(dialog.pid(), 1, kWindowTimeoutMs);
    QVERIFY2(windows.size() == 1,
             qPrintable(QStringLiteral("expected the settings dialog, found %1 window(s); %2; output: %3")
                            .arg(windows.size())
                            .arg(describeEnd(dialog), QString::fromLocal8Bit(dialog.output()))));
    // No window manager gives the dialog the focus: the test does.
    xdotool({"windowfocus", "--sync", windows.first()});
    QVERIFY2(waitForFocusOn(windows.first()),
             qPrintable(QStringLiteral("the dialog never took the keyboard focus; %1; output: %2")
                            .arg(describeEnd(dialog), QString::fromLocal8Bit(dialog.output()))));
    QCOMPARE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}).exitCode, 0);
    verifyCleanEnd(dialog);
}

void TestNoOpenGl::previewEndsWithItsHost_data()
{
    addServers();
}

void TestNoOpenGl::previewEndsWithItsHost()
{
    DeniedOpenGl denied;
    QVERIFY2(denied.isReady(), qPrintable(denied.failure()));

    Display *display = denied.connection();
    const Window host =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kHostSize.width(), kHostSize.height(), 0, 0, 0);
    XMapWindow(display, host);
    XSync(display, False);

    CorvaleProcess preview({QStringLiteral("/p"), QString::number(host)});
    const QStringList windows = waitForVisibleWindows(preview.pid(), 1, kWindowTimeoutMs);
    QVERIFY2(windows.size() == 1,
             qPrintable(QStringLiteral("expected the preview inside its host, found %1 window(s); %2; output: %3")
                            .arg(windows.size())
                            .arg(describeEnd(preview), QString::fromLocal8Bit(preview.output()))));

    XDestroyWindow(display, host);
    XSync(display, False);
    verifyCleanEnd(preview);
}

QTEST_GUILESS_MAIN(TestNoOpenGl)
#include "tst_noopengl.moc"
