// SPDX-License-Identifier: MIT
// Which platforms the toolkit tries, as the program answers it before the
// toolkit starts: QT_QPA_PLATFORM and -platform as given, else Qt's default,
// where Qt 5.15 and Qt 6.4 differ on WAYLAND_DISPLAY. Each row is checked
// for both toolkits, and against the toolkit this build runs on: a probe
// prints the program's answer and then the plugins Qt tried, in an
// environment where none of them finds a display. The display check looks
// for a display where that answer says the toolkit will go.
#include "displayaccess.h"
#include "programrun.h"
#include "scopedenvironment.h"
#include "toolkitplatform.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestToolkitPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersAsTheToolkitChooses_data();
    void answersAsTheToolkitChooses();
    void looksForTheDisplayWhereTheToolkitGoes_data();
    void looksForTheDisplayWhereTheToolkitGoes();

private:
    QString m_probe;
    QTemporaryDir m_runtime; // an empty runtime folder: no compositor's socket in it
};

void TestToolkitPlatform::initTestCase()
{
    m_probe = qEnvironmentVariable("CORVALE_PLATFORM_PROBE");
    QVERIFY2(!m_probe.isEmpty(), "CORVALE_PLATFORM_PROBE is not set");
    QVERIFY(m_runtime.isValid());
}

void TestToolkitPlatform::answersAsTheToolkitChooses_data()
{
    QTest::addColumn<QString>("option");      // -platform's value; empty: none given
    QTest::addColumn<QString>("requested");   // QT_QPA_PLATFORM; null: unset
    QTest::addColumn<QString>("sessionType"); // XDG_SESSION_TYPE; empty: unset
    QTest::addColumn<bool>("waylandDisplay"); // WAYLAND_DISPLAY set
    QTest::addColumn<QString>("qt5");
    QTest::addColumn<QString>("qt6");

    const QString none;
    const QString x11 = QStringLiteral("xcb");
    const QString waylandFirst = QLatin1String(kWaylandThenX11);
    QTest::newRow("nothing set") << none << none << none << false << x11 << x11;
    QTest::newRow("X11 session") << none << none << "x11" << false << x11 << x11;
    QTest::newRow("text session") << none << none << "tty" << false << x11 << x11;
    QTest::newRow("Wayland session without WAYLAND_DISPLAY")
        << none << none << "wayland" << false << waylandFirst << waylandFirst;
    QTest::newRow("Wayland session") << none << none << "wayland" << true << waylandFirst << waylandFirst;
    QTest::newRow("session type in capitals") << none << none << "Wayland" << false << x11 << x11;
    // Qt 6 alone takes WAYLAND_DISPLAY for a Wayland session.
    QTest::newRow("WAYLAND_DISPLAY alone") << none << none << none << true << x11 << waylandFirst;
    QTest::newRow("X11 session with WAYLAND_DISPLAY") << none << none << "x11" << true << x11 << waylandFirst;

    const QString offscreenLast = QStringLiteral("xcb;offscreen");
    QTest::newRow("QT_QPA_PLATFORM in a Wayland session")
        << none << offscreenLast << "wayland" << true << offscreenLast << offscreenLast;
    QTest::newRow("QT_QPA_PLATFORM empty in a Wayland session")
        << none << QStringLiteral("") << "wayland" << false << waylandFirst << waylandFirst;
    QTest::newRow("QT_QPA_PLATFORM with a plugin's options")
        << none << "wayland;offscreen:fontengine=freetype" << none << false << "wayland;offscreen:fontengine=freetype"
        << "wayland;offscreen:fontengine=freetype";
    QTest::newRow("-platform over QT_QPA_PLATFORM")
        << "offscreen" << QStringLiteral("wayland") << none << false << "offscreen"
        << "offscreen";
    QTest::newRow("-platform in a Wayland session")
        << "xcb;offscreen" << none << "wayland" << true << offscreenLast << offscreenLast;
}

void TestToolkitPlatform::answersAsTheToolkitChooses()
{
    QFETCH(QString, option);
    QFETCH(QString, requested);
    QFETCH(QString, sessionType);
    QFETCH(bool, waylandDisplay);
    QFETCH(QString, qt5);
    QFETCH(QString, qt6);

    const PlatformEnvironment environment{option, requested, sessionType, waylandDisplay};
    QCOMPARE(toolkitPlatformFor(environment, 5), qt5);
    QCOMPARE(toolkitPlatformFor(environment, 6), qt6);

    RunOptions options;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                             "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP"})
        options.environment.remove(QString::fromLatin1(name));
    options.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    options.environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                               QStringLiteral("qt.qpa.plugin.info=true;qt.qpa.plugin.warning=true"));
    if (!requested.isNull())
        options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), requested);
    if (!sessionType.isEmpty())
        options.environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
    if (waylandDisplay)
        options.environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-nowhere"));
    const QStringList arguments = option.isEmpty() ? QStringList() : QStringList{QStringLiteral("-platform"), option};
    ProgramRun probe(m_probe, arguments, options);
    QVERIFY2(probe.waitForEnd(kStartMs), qPrintable(probe.describe()));

    const QString expected = QT_VERSION_MAJOR >= 6 ? qt6 : qt5;
    QStringList tried;
    QString answer;
    for (const QByteArray &line : probe.standardOutput().split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text.startsWith(QLatin1String("answer ")))
            answer = text.mid(7);
        else if ((text.startsWith(QLatin1String("tried ")) || text.startsWith(QLatin1String("started ")))
                 && (tried.isEmpty() || tried.last() != text.section(QLatin1Char(' '), 1)))
            tried.append(text.section(QLatin1Char(' '), 1));
    }
    QVERIFY2(answer == expected,
             qPrintable(
                 QStringLiteral("the program answers \"%1\", not \"%2\"; %3").arg(answer, expected, probe.describe())));
    QVERIFY2(tried == platformPluginNames(expected),
             qPrintable(
                 QStringLiteral("Qt %1 tried \"%2\", not \"%3\"; %4")
                     .arg(QString::fromLatin1(qVersion()), tried.join(QLatin1Char(';')), expected, probe.describe())));
}

// Without X, a compositor's socket where the Wayland client library looks
// by default (wayland-0 in the runtime folder) is a display only where the
// toolkit goes to Wayland.
void TestToolkitPlatform::looksForTheDisplayWhereTheToolkitGoes_data()
{
    QTest::addColumn<QByteArray>("sessionType"); // XDG_SESSION_TYPE; empty: unset
    QTest::addColumn<bool>("found");

    QTest::newRow("Wayland session") << QByteArray("wayland") << true;
    QTest::newRow("X11 session") << QByteArray("x11") << false;
    QTest::newRow("no session type") << QByteArray() << false;
}

void TestToolkitPlatform::looksForTheDisplayWhereTheToolkitGoes()
{
    QFETCH(QByteArray, sessionType);
    QFETCH(bool, found);

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // A listening socket takes connections into its backlog: enough for the check.
    const QByteArray socketPath = QFile::encodeName(runtime.filePath(QStringLiteral("wayland-0")));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(socketPath.size()) < sizeof address.sun_path);
    qstrcpy(address.sun_path, socketPath.constData());
    const int compositor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(compositor >= 0);
    const auto closeCompositor = qScopeGuard([compositor] { ::close(compositor); });
    QVERIFY(::bind(compositor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    QVERIFY(::listen(compositor, 1) == 0);
    ScopedEnvironment environment;
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.unset(name);
    environment.set("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (!sessionType.isEmpty())
        environment.set("XDG_SESSION_TYPE", sessionType);

    QString problem;
    const bool prepared = prepareDisplay(DisplayNeed::AnyDisplay, QString(), &problem);
    QVERIFY2(prepared == found,
             qPrintable(QStringLiteral("the display check says %1 (%2) where the toolkit tries %3")
                            .arg(prepared ? "yes" : "no", problem, toolkitPlatform())));
}

QTEST_GUILESS_MAIN(TestToolkitPlatform)
#include "tst_toolkitplatform.moc"
