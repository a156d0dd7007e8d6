// SPDX-License-Identifier: MIT
#include "hosthelper.h"
#include "previewrun.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QTest>

#include <csignal>

constexpr int kEndWithinMs = 3000;      // ms, from the signal to the end of the program, teardown included
constexpr int kWaitEndsWithinMs = 2000; // ms, well before the wait for a host would give up by itself
constexpr int kWindowTimeoutMs = 60000; // ms, start-up under llvmpipe on a busy machine
const QRect kHostGeometry(10, 10, 80, 60);

// Unix screensaver hosts end their display programs with SIGTERM. Each
// termination signal ends the event loop, in every mode, so that the
// program tears down and ends with exit code 0 rather than dying of it.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void signalEndsWaitForHost();

private:
    XWindowProbe m_x;
};

void TestTerminationSignals::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

void TestTerminationSignals::endsCleanlyOnSignal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("signal");

    for (const char *mode : {"saver", "preview", "settings"}) {
        QTest::addRow("%s, SIGTERM", mode) << QString::fromLatin1(mode) << SIGTERM;
        QTest::addRow("%s, SIGINT", mode) << QString::fromLatin1(mode) << SIGINT;
        QTest::addRow("%s, SIGHUP", mode) << QString::fromLatin1(mode) << SIGHUP;
    }
}

void TestTerminationSignals::endsCleanlyOnSignal()
{
    QFETCH(QString, mode);
    QFETCH(int, signal);

    QScopedPointer<HostHelper> host;
    QScopedPointer<PreviewRun> run;
    QString failure;
    if (mode == QLatin1String("preview")) {
        host.reset(new HostHelper(kHostGeometry));
        run.reset(new PreviewRun(host->handle()));
        QVERIFY2(run->waitForEmbedding(m_x, host->window(), &failure), qPrintable(failure));
    } else {
        run.reset(new PreviewRun(mode == QLatin1String("saver") ? QStringList{"/s"} : QStringList{}));
        const QStringList windows = waitForVisibleWindows(run->process().pid(), 1, kWindowTimeoutMs);
        QVERIFY2(!windows.isEmpty(), qPrintable(QStringLiteral("no window shown; ") + run->describe()));
    }

    QCOMPARE(::kill(pid_t(run->process().pid()), signal), 0);
    QVERIFY2(run->waitForExit(0, kEndWithinMs, &failure), qPrintable(failure));
}

void TestTerminationSignals::signalEndsWaitForHost()
{
    HostHelper host(kHostGeometry, HostHelper::CreateLater);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    PreviewRun run(host.handle());

    QString failure;
    QVERIFY2(run.waitForWindowMade(m_x, &failure), qPrintable(failure));

    QCOMPARE(::kill(pid_t(run.process().pid()), SIGTERM), 0);
    QVERIFY2(run.waitForExit(0, kWaitEndsWithinMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
