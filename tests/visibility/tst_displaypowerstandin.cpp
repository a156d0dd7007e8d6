// SPDX-License-Identifier: MIT
// The saver draws nothing while the display sleeps (DPMS standby, suspend
// or off) and draws again within a look of it waking. Xvfb has no DPMS, so
// this runs the program built with a stand-in for its one DPMS query, which
// answers what the test writes into a file; the rest is the real program.
#include "drawingwatch.h"
#include "xtools.h"

#include <QTemporaryDir>
#include <QtTest>

#include <xcb/dpms.h>

#include <csignal>

namespace {

// The state the stand-in reports: DPMS in use or not, and the power level.
bool writePower(const QString &path, bool enabled, int level)
{
    // Written whole and renamed into place: the program never reads half.
    QFile file(path + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(enabled ? 1 : 0) + ' ' + QByteArray::number(level) + '\n');
    file.close();
    QFile::remove(path);
    return QFile::rename(file.fileName(), path);
}

} // namespace

class TestDisplayPowerStandIn : public QObject
{
    Q_OBJECT

private slots:
    void pausesWhileAsleep_data();
    void pausesWhileAsleep();
    void drawsOnWhereTheDisplayCannotSleep_data();
    void drawsOnWhereTheDisplayCannotSleep();

private:
    ProgramRun *startSaver(const QString &powerFile, QString *failure);
    QTemporaryDir m_files;
    QScopedPointer<ProgramRun> m_run;
};

ProgramRun *TestDisplayPowerStandIn::startSaver(const QString &powerFile, QString *failure)
{
    RunOptions options;
    options.environment.insert(QStringLiteral("CORVALE_DISPLAY_POWER_FILE"), powerFile);
    m_run.reset(new ProgramRun(qEnvironmentVariable("CORVALE_DISPLAY_POWER_STANDIN"), {QStringLiteral("/s")}, options));
    return m_run->waitForPaintingWindows(1, failure) ? m_run.data() : nullptr;
}

void TestDisplayPowerStandIn::pausesWhileAsleep_data()
{
    QTest::addColumn<int>("level");
    QTest::newRow("standby") << int(XCB_DPMS_DPMS_MODE_STANDBY);
    QTest::newRow("suspend") << int(XCB_DPMS_DPMS_MODE_SUSPEND);
    QTest::newRow("off") << int(XCB_DPMS_DPMS_MODE_OFF);
}

void TestDisplayPowerStandIn::pausesWhileAsleep()
{
    QFETCH(int, level);
    QVERIFY(m_files.isValid());
    const QString power = m_files.filePath(QStringLiteral("power"));
    QVERIFY(writePower(power, true, XCB_DPMS_DPMS_MODE_ON));
    QString failure;
    ProgramRun *run = startSaver(power, &failure);
    QVERIFY2(run, qPrintable(failure));
    const QString window = run->windows().first();
    DrawingWatch watch(*run, window.toULongLong());

    PauseFigures figures;
    const bool paused = watch.pauseAndResume([&](QString *) { return writePower(power, true, level); },
                                             [&](QString *) { return writePower(power, true, XCB_DPMS_DPMS_MODE_ON); },
                                             kDisplayPowerLookMs + kResumeMs, &figures, &failure);
    qInfo("%s", qPrintable(figures.describe()));
    QVERIFY2(paused, qPrintable(failure));

    // Asleep again, a key still ends it: on a real server it also wakes the display.
    QVERIFY(writePower(power, true, level));
    QVERIFY2(watch.waitUntilStopped(&failure), qPrintable(failure));
    QVERIFY2(pressKey(window, QStringLiteral("a")), qPrintable(run->describe()));
    QVERIFY2(run->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestDisplayPowerStandIn::drawsOnWhereTheDisplayCannotSleep_data()
{
    QTest::addColumn<bool>("serverHasDpms");
    QTest::addColumn<bool>("enabled");
    // DPMS switched off: a level that still reads "off" is stale.
    QTest::newRow("DPMS not in use") << true << false;
    // No DPMS at the start: the program stops looking, and a file that
    // appears later is never read.
    QTest::newRow("server without DPMS") << false << true;
}

void TestDisplayPowerStandIn::drawsOnWhereTheDisplayCannotSleep()
{
    QFETCH(bool, serverHasDpms);
    QFETCH(bool, enabled);
    QVERIFY(m_files.isValid());
    const QString power = m_files.filePath(QStringLiteral("power-on"));
    QFile::remove(power);
    if (serverHasDpms)
        QVERIFY(writePower(power, enabled, XCB_DPMS_DPMS_MODE_ON));
    QString failure;
    ProgramRun *run = startSaver(power, &failure);
    QVERIFY2(run, qPrintable(failure));
    DrawingWatch watch(*run, run->windows().first().toULongLong());

    QVERIFY(writePower(power, enabled, XCB_DPMS_DPMS_MODE_OFF));
    // Past a look at the display, frames go on in every span.
    watch.measure(kDisplayPowerLookMs);
    for (int span = 0; span < 2; ++span) {
        const DrawingInterval interval = watch.measure(kDrawingSpanMs);
        QVERIFY2(interval.frames > 0,
                 qPrintable(QStringLiteral("no frames in span %1; %2").arg(span).arg(run->describe())));
    }
    QVERIFY2(run->sendSignal(SIGTERM), qPrintable(run->describe()));
    QVERIFY2(run->expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestDisplayPowerStandIn)
#include "tst_displaypowerstandin.moc"
