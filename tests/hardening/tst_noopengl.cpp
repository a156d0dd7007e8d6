// SPDX-License-Identifier: MIT
#include "exitcodes.h"
#include "privatexserver.h"
#include "programrun.h"
#include "scopedenvironment.h"
#include "xtools.h"

#include <QTemporaryDir>
#include <QTest>

#include <X11/Xlib.h>

const QSize kHostSize(64, 48); // pixels, the stand-in host's preview area

// What Qt prints when a QOpenGLWidget gets no context: proof that a row
// really took OpenGL away.
static const char kNoContext[] = "QOpenGLWidget: Failed to create context";

// Every run mode on X servers where OpenGL is missing, each in its own way.
// On Qt 5 the views stay blank without a context, but the program must
// still end the way it always does and never crash. Qt 6 composes the views
// through OpenGL and cannot show them at all: there the program refuses in
// one line before it makes a window.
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
        m_server.reset(new PrivateXServer(screen, serverArguments));
    }

    bool isReady() const { return m_server->isReady() && m_emptyFolder.isValid(); }
    QString failure() const { return m_server->failure(); }
    Display *connection() const { return m_server->connection(); }

private:
    QTemporaryDir m_emptyFolder;
    ScopedEnvironment m_environment;
    QScopedPointer<PrivateXServer> m_server;
};

// The program ended by itself with code 0, and its output shows whether it
// had OpenGL as the row expects.
static void verifyCleanEnd(ProgramRun &program)
{
    QFETCH(bool, glAvailable);
    QString failure;
    QVERIFY2(program.expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
    const QString output = QString::fromLocal8Bit(program.standardOutput() + program.errorOutput());
    QVERIFY2(output.contains(QLatin1String(kNoContext)) != glAvailable,
             qPrintable(QStringLiteral("the run %1 OpenGL; output: %2").arg(glAvailable ? "lacked" : "had", output)));
}

static bool refusesWithoutOpenGl()
{
    QFETCH(bool, glAvailable);
    return QT_VERSION_MAJOR >= 6 && !glAvailable;
}

static void verifyRefusal(ProgramRun &program)
{
    QString failure;
    QVERIFY2(program.expectExit(kExitNoOpenGl, kCleanEndMs, &failure), qPrintable(failure));
    const QByteArray errors = program.errorOutput();
    QVERIFY2(errors.contains("Corvale: no OpenGL to draw the landscape with\n"),
             qPrintable(QStringLiteral("no one-line reason; errors: ") + QString::fromLocal8Bit(errors)));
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

    ProgramRun saver({QStringLiteral("/s")});
    if (refusesWithoutOpenGl())
        return verifyRefusal(saver);
    QString failure;
    QVERIFY2(saver.waitForWindows(1, &failure), qPrintable(failure));
    QVERIFY2(saver.waitForKeyboard(&failure), qPrintable(failure));
    QVERIFY2(saver.send({QStringLiteral("key"), QStringLiteral("a")}, &failure), qPrintable(failure));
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

    ProgramRun dialog({});
    if (refusesWithoutOpenGl())
        return verifyRefusal(dialog);
    QString failure;
    QVERIFY2(dialog.waitForWindows(1, &failure), qPrintable(failure));
    // No window manager gives the dialog the focus: the test does.
    QVERIFY2(dialog.send({"windowfocus", "--sync", dialog.windows().first()}, &failure), qPrintable(failure));
    QVERIFY2(dialog.waitForKeyboard(&failure), qPrintable(failure));
    QVERIFY2(dialog.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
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

    ProgramRun preview({QStringLiteral("/p"), QString::number(host)});
    if (refusesWithoutOpenGl())
        return verifyRefusal(preview);
    QString failure;
    QVERIFY2(preview.waitForWindows(1, &failure), qPrintable(failure));

    XDestroyWindow(display, host);
    XSync(display, False);
    verifyCleanEnd(preview);
}

QTEST_GUILESS_MAIN(TestNoOpenGl)
#include "tst_noopengl.moc"
