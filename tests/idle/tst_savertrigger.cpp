// SPDX-License-Identifier: MIT
#include "saverlauncher.h"
#include "savertrigger.h"
#include "timebounds.h"

#include <QTest>

// Feeds a SaverTrigger scripted session events and checks how often it asks its launcher to start
// and stop a saver. A table row holds the events as words, which the test splits and turns one by
// one into calls on the trigger or on the fake launcher. The fake counts the calls and keeps its
// saver running until the row says saverEnds, so a row can place events between a request to stop
// and the end itself. The totals are compared after the last event.
constexpr int kTimeoutMs = 50; // ms, the idle time the trigger counts again after an inhibitor goes

// A saver that runs until the test ends it; stop() only asks, as SIGTERM does.
class FakeSaverLauncher : public SaverLauncher
{
    Q_OBJECT

public:
    bool isRunning() const override { return m_running; }
    void start() override
    {
        // A failure returns from start() alone: the test is marked failed, but its loop goes on
        // and m_starts stays as it was.
        QVERIFY2(!m_running, "a second saver was started while one runs");
        ++m_starts;
        m_running = true;
    }
    void stop() override { ++m_stops; }
    void end()
    {
        // Cleared before the signal, so a slot that calls start() while ended() is still being
        // emitted passes the check there.
        m_running = false;
        emit ended();
    }

    int m_starts = 0;
    int m_stops = 0;
    bool m_running = false;
};

// When the companion starts and ends the saver, for every order of what the
// session tells it.
class TestSaverTrigger : public QObject
{
    Q_OBJECT

private slots:
    void startsAndEndsTheSaver_data();
    void startsAndEndsTheSaver();
};

void TestSaverTrigger::startsAndEndsTheSaver_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    QTest::addColumn<bool>("running");

    auto row = [](const char *name, const char *events, int starts, int stops, bool running) {
        QTest::newRow(name) << QString::fromLatin1(events).split(QLatin1Char(' '), Qt::SkipEmptyParts) << starts
                            << stops << running;
    };
    row("idle starts the saver once", "idle", 1, 0, true);
    row("no start before idle", "active", 0, 0, false);
    row("idle again without activity starts no second", "idle saverEnds idle", 1, 0, false);
    row("active then idle starts again", "idle saverEnds active idle", 2, 0, true);
    row("the saver's own end: not again while idle", "idle saverEnds", 1, 0, false);
    row("the saver's own end, then activity and idle", "idle saverEnds active idle", 2, 0, true);
    row("saver still running: none more", "idle active idle", 1, 0, true);
    // The second idle finds the saver still running and cannot start one, so the next start has to
    // come from ended(): one for the first idle and one for the end make 2.
    row("idle outlasting a saver still ending gets the next", "idle active idle saverEnds", 2, 0, true);
    row("inhibited: no start", "inhibit idle", 0, 0, false);
    // Without elapse the counts are read right after the last event, so this row catches a start
    // made by setInhibited(false) itself.
    row("inhibitor let go while idle: not at once", "inhibit idle uninhibit", 0, 0, false);
    row("inhibitor let go while idle: a timeout later", "inhibit idle uninhibit elapse", 1, 0, true);
    row("inhibitor let go, then activity: no start", "inhibit idle uninhibit active elapse", 0, 0, false);
    row("inhibitor let go, then back: no start", "inhibit idle uninhibit inhibit elapse", 0, 0, false);
    row("inhibitor let go, then a lock: no start", "inhibit idle uninhibit lock elapse", 0, 0, false);
    row("inhibitor let go after activity: no start", "inhibit idle active uninhibit elapse", 0, 0, false);
    row("inhibitor after the start leaves the saver", "idle inhibit", 1, 0, true);
    row("locked: no start", "lock idle", 0, 0, false);
    row("unlocking starts nothing", "lock idle unlock", 0, 0, false);
    row("unlocked, then active and idle: starts", "lock idle unlock active idle", 1, 0, true);
    // The fake's stop() leaves m_running alone, so the saver still counts as running here; the
    // next row adds the saverEnds.
    row("lock ends the running saver", "idle lock", 1, 1, true);
    row("the ended saver is not started again on unlock", "idle lock saverEnds unlock", 1, 1, false);
    row("lock without a saver ends nothing", "lock", 0, 0, false);
    row("a second lock does not end a saver twice", "idle lock saverEnds lock", 1, 1, false);
}

void TestSaverTrigger::startsAndEndsTheSaver()
{
    QFETCH(QStringList, events);
    QFETCH(int, starts);
    QFETCH(int, stops);
    QFETCH(bool, running);

    FakeSaverLauncher launcher;
    // Declared after the launcher and so destroyed before it: the pointer it holds stays valid for
    // its whole life.
    SaverTrigger trigger(&launcher, kTimeoutMs);
    // An elapse waits until the trigger says it no longer counts, not for a fixed time, so a
    // cancelled count holds nothing up. A word that is not known here fails the row, which catches
    // a misspelt event.
    for (const QString &event : events) {
        if (event == QLatin1String("idle"))
            trigger.sessionIdle();
        else if (event == QLatin1String("active"))
            trigger.sessionActive();
        else if (event == QLatin1String("inhibit") || event == QLatin1String("uninhibit"))
            trigger.setInhibited(event == QLatin1String("inhibit"));
        else if (event == QLatin1String("lock") || event == QLatin1String("unlock"))
            trigger.setLocked(event == QLatin1String("lock"));
        else if (event == QLatin1String("saverEnds"))
            launcher.end();
        else if (event == QLatin1String("elapse"))
            QVERIFY(QTest::qWaitFor([&] { return !trigger.isCountingAfterInhibitor(); }, kIdleTimerMs));
        else
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
    }
    QCOMPARE(launcher.m_starts, starts);
    QCOMPARE(launcher.m_stops, stops);
    QCOMPARE(launcher.m_running, running);
}

QTEST_GUILESS_MAIN(TestSaverTrigger)
#include "tst_savertrigger.moc"
