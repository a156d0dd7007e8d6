// SPDX-License-Identifier: MIT
#include "hosthelper.h"
#include "previewwatch.h"
#include "xwindowprobe.h"

#include <QTest>

#include <csignal>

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
    QScopedPointer<ProgramRun> run;
    QString failure;
    if (mode == QLatin1String("preview")) {
        host.reset(new HostHelper(kHostGeometry));
        run.reset(new ProgramRun({QStringLiteral("/p"), host->handle()}));
        QVERIFY2(waitForEmbedding(*run, m_x, host->window(), &failure) != XCB_NONE, qPrintable(failure));
    } else {
        run.reset(new ProgramRun(mode == QLatin1String("saver") ? QStringList{"/s"} : QStringList{}));
        QVERIFY2(run->waitForWindows(1, &failure), qPrintable(failure));
    }

    QVERIFY2(run->sendSignal(signal), qPrintable(run->describe()));
    QVERIFY2(expectCleanExit(*run, 0, signalEndMs(run->startUpMs()), &failure),
             qPrintable(QStringLiteral("%1 (started up in %2 ms)").arg(failure).arg(run->startUpMs())));
    qInfo("started up in %lld ms, ended %lld ms after the signal (bound %d ms)", run->startUpMs(), run->endWaitMs(),
          signalEndMs(run->startUpMs()));
}

void TestTerminationSignals::signalEndsWaitForHost()
{
    qint64 previewRunMs = 0;
    QString failure;
    QVERIFY2(timePreviewRun(m_x, &previewRunMs, &failure), qPrintable(failure));
    HostHelper host(kHostGeometry, HostHelper::CreateLater);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    ProgramRun run({QStringLiteral("/p"), host.handle()});
    QVERIFY2(waitForWindowMade(run, m_x, &failure), qPrintable(failure));

    QVERIFY2(run.sendSignal(SIGTERM), qPrintable(run.describe()));
    const int boundMs = signalEndsHostWaitMs(previewRunMs);
    QVERIFY2(expectCleanExit(run, 0, boundMs, &failure),
             qPrintable(QStringLiteral("%1 (a preview's run took %2 ms)").arg(failure).arg(previewRunMs)));
    qInfo("ended %lld ms after the signal; a preview's run took %lld ms (bound %d ms)", run.endWaitMs(), previewRunMs,
          boundMs);
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
