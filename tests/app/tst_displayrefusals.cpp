// SPDX-License-Identifier: MIT
// Without a display to show on, every mode and the still tool say so in one
// line and end with their documented code, instead of aborting inside the
// toolkit.
#include "exitcodes.h"
#include "programrun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

using Environment = QList<QPair<QString, QString>>; // an empty value unsets the variable

// A display number no X server listens on.
QString unusedDisplay()
{
    for (int number = 917;; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

// Whether the process catches SIGTERM; the program does from just after its
// display check on.
bool catchesTermination(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

RunOptions optionsFor(const QString &runtimeFolder, const Environment &environment)
{
    RunOptions options;
    options.workingDirectory = runtimeFolder;
    options.environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    for (const auto &variable : environment) {
        if (variable.second.isEmpty())
            options.environment.remove(variable.first);
        else
            options.environment.insert(variable.first, variable.second);
    }
    return options;
}

} // namespace

class TestDisplayRefusals : public QObject
{
    Q_OBJECT

private slots:
    void refusesWithoutDisplay_data();
    void refusesWithoutDisplay();
    void toolkitOptionsAreNotTheMode_data();
    void toolkitOptionsAreNotTheMode();

private:
    QTemporaryDir m_scratch; // an empty runtime folder: no Wayland compositor's socket in it
};

void TestDisplayRefusals::refusesWithoutDisplay_data()
{
    QTest::addColumn<QString>("programVariable");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Environment>("environment");

    const QString program = QStringLiteral("CORVALE_EXECUTABLE");
    const QString still = QStringLiteral("CORVALE_STILL");
    const Environment noDisplay{{"DISPLAY", ""}};
    const Environment deadDisplay{{"DISPLAY", unusedDisplay()}};
    const Environment waylandAsked{{"QT_QPA_PLATFORM", "wayland"}};
    const Environment waylandAskedNoX{{"QT_QPA_PLATFORM", "wayland"}, {"DISPLAY", ""}};
    const QStringList stillArguments{"--size", "16x16", "--time", "1", "frame.png"};

    QTest::newRow("saver, DISPLAY unset") << program << QStringList{"/s"} << noDisplay;
    QTest::newRow("preview, DISPLAY unset") << program << QStringList{"/p", "4194305"} << noDisplay;
    QTest::newRow("settings, DISPLAY unset") << program << QStringList{"/c"} << noDisplay;
    QTest::newRow("no arguments, DISPLAY unset") << program << QStringList() << noDisplay;
    QTest::newRow("saver, no X server on DISPLAY") << program << QStringList{"/s"} << deadDisplay;
    QTest::newRow("preview, no X server on DISPLAY") << program << QStringList{"/p", "4194305"} << deadDisplay;
    QTest::newRow("saver, Wayland asked, none running") << program << QStringList{"/s"} << waylandAsked;
    QTest::newRow("preview, Wayland asked, DISPLAY unset")
        << program << QStringList{"/p", "4194305"} << waylandAskedNoX;
    // The mode is read after the toolkit's own options, as the program reads it.
    QTest::newRow("preview after --platform offscreen, DISPLAY unset")
        << program << QStringList{"--platform", "offscreen", "/p", "4194305"} << noDisplay;
    // WAYLAND_DISPLAY takes the saver to Wayland only where a compositor
    // answers there: a file in its place is no compositor.
    QFile socket(m_scratch.filePath(QStringLiteral("wayland-socket")));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    const Environment noCompositor{
        {"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", socket.fileName()}, {"XDG_SESSION_TYPE", ""}};
    QTest::newRow("saver, DISPLAY unset, no compositor at WAYLAND_DISPLAY")
        << program << QStringList{"/s"} << noCompositor;
    QTest::newRow("still tool, DISPLAY unset") << still << stillArguments << noDisplay;
    QTest::newRow("still tool, no X server on DISPLAY") << still << stillArguments << deadDisplay;
}

void TestDisplayRefusals::refusesWithoutDisplay()
{
    QFETCH(QString, programVariable);
    QFETCH(QStringList, arguments);
    QFETCH(Environment, environment);

    const QString program = qEnvironmentVariable(qPrintable(programVariable));
    QVERIFY2(!program.isEmpty(), qPrintable(programVariable + QStringLiteral(" is not set")));
    QVERIFY(m_scratch.isValid());

    // A refusal comes before any window would.
    ProgramRun run(program, arguments, optionsFor(m_scratch.path(), environment));
    QString failure;
    QVERIFY2(run.expectExit(kExitNoDisplay, kWindowMs, &failure), qPrintable(failure));
    const QByteArray errors = run.errorOutput().trimmed();
    QVERIFY2(!errors.isEmpty() && !errors.contains('\n') && errors.toLower().contains("display"),
             qPrintable(QStringLiteral("not one line about the display: ") + run.describe()));
    QVERIFY2(!QFileInfo::exists(m_scratch.filePath(QStringLiteral("frame.png"))), "a frame was written");
}

// The saver on a platform that needs no display is not refused because one
// of the toolkit's options, read as the mode, made it look like the preview.
void TestDisplayRefusals::toolkitOptionsAreNotTheMode_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("-platform offscreen /s") << QStringList{"-platform", "offscreen", "/s"};
    QTest::newRow("-platformtheme x --platform offscreen /s")
        << QStringList{"-platformtheme", "x", "--platform", "offscreen", "/s"};
    QTest::newRow("-plugin x -platform offscreen /s") << QStringList{"-plugin", "x", "-platform", "offscreen", "/s"};
}

void TestDisplayRefusals::toolkitOptionsAreNotTheMode()
{
    QFETCH(QStringList, arguments);
    QVERIFY(m_scratch.isValid());

    ProgramRun run(corvaleExecutable(), arguments, optionsFor(m_scratch.path(), {{"DISPLAY", ""}}));
    // A refusal ends the program before it catches SIGTERM.
    QVERIFY2(QTest::qWaitFor([&] { return !run.isRunning() || catchesTermination(run.pid()); }, kWindowMs),
             qPrintable(run.describe()));
    run.sendSignal(SIGTERM); // does nothing once it has ended
    QVERIFY2(run.waitForEnd(kCleanEndMs), qPrintable(run.describe()));
    // The offscreen platform has no OpenGL without X: a Qt 6 build says so and ends.
    QVERIFY2(!run.crashed() && (run.exitCode() == 0 || run.exitCode() == kExitNoOpenGl), qPrintable(run.describe()));
}

QTEST_GUILESS_MAIN(TestDisplayRefusals)
#include "tst_displayrefusals.moc"
