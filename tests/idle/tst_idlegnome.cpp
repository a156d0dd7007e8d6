// SPDX-License-Identifier: MIT
#include "companionrun.h"
#include "gnomestandins.h"
#include "waitfor.h"
#include "xtools.h"

#include <QElapsedTimer>
#include <QTest>

#include <csignal>

// corvale-idle against GNOME's session services as it calls them, stood in
// on a private session bus, with the real saver on the test's X server: the
// idle watch for the user's timeout, a saver on its firing, the saver ended
// when the session locks, none while the session manager holds an idle
// inhibitor, and one a timeout after it lets go while the session is still
// idle, as Mutter counts again from then.
class TestIdleGnome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsIdleMonitorLockAndInhibitors();
};

void TestIdleGnome::initTestCase()
{
    QVERIFY2(!companionExecutable().isEmpty(), "CORVALE_IDLE names no companion");
}

void TestIdleGnome::followsIdleMonitorLockAndInhibitors()
{
    GnomeStandIns gnome;
    QVERIFY2(gnome.isReady(), qPrintable(gnome.failure()));
    StandInIdleMonitor *monitor = gnome.idleMonitor();
    StandInSessionManager *manager = gnome.sessionManager();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), gnome.busAddress());
    CompanionRun companion(
        {QStringLiteral("--timeout"), timeoutMinutes(kIdleTimeoutS), QStringLiteral("--saver"), corvaleExecutable()},
        environment);
    QString failure;

    // It watches for the user's timeout, and the lock and the inhibitors besides.
    QVERIFY2(waitFor(
                 [&] {
                     return companion.run().errorOutput().contains("corvale-idle: starts ")
                         || !companion.run().isRunning();
                 },
                 kStartMs),
             qPrintable(companion.run().describe()));
    const QByteArray said = companion.run().errorOutput();
    for (const char *source : {"from GNOME's org.gnome.Mutter.IdleMonitor", "org.gnome.ScreenSaver",
                               "org.gnome.SessionManager's inhibitors"})
        QVERIFY2(said.contains(source), said.constData());
    QCOMPARE(monitor->m_idleIntervals, QList<qulonglong>{kIdleTimeoutS * 1000});
    QVERIFY(waitFor([&] { return !manager->m_askedFlags.isEmpty(); }, kHelperMs));
    QCOMPARE(manager->m_askedFlags.constFirst(), 8u);

    // Idle: the saver, and a watch for the user's return.
    emit monitor->WatchFired(monitor->m_idleWatch);
    QVERIFY2(companion.waitForStarts(1, kStartMs, &failure), qPrintable(failure));
    const qint64 saver = companion.saverPids().constFirst();
    QVERIFY2(runsSaverMode(saver), "the companion's child is not Corvale.scr /s");
    QVERIFY2(waitFor([&] { return monitor->m_activeWatches.size() == 1; }, kHelperMs), "no user-active watch");
    QVERIFY2(waitFor([&] { return !visibleWindowsOf(saver).isEmpty(); }, kWindowMs, kToolPollMs),
             qPrintable(companion.run().describe()));

    // The shell locks the session: the saver is asked to end, and ends with 0.
    gnome.screenSaver()->m_active = true;
    emit gnome.screenSaver()->ActiveChanged(true);
    QVERIFY2(companion.waitForSaverEnds(0, 1, kCleanEndMs, &failure), qPrintable(failure));
    QVERIFY(companion.run().errorOutput().contains("the session is locked; ending the saver"));

    // Unlocked by the user, who is back; then a video holds the session awake.
    gnome.screenSaver()->m_active = false;
    emit gnome.screenSaver()->ActiveChanged(false);
    emit monitor->WatchFired(monitor->m_activeWatches.constLast());
    const int asked = manager->m_askedFlags.size();
    manager->m_idleInhibited = true;
    emit manager->InhibitorAdded(QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor1")));
    QVERIFY2(waitFor([&] { return manager->m_askedFlags.size() > asked; }, kHelperMs),
             "the session manager was not asked again after an inhibitor came");
    QCOMPARE(manager->m_askedFlags.constLast(), 8u);
    emit monitor->WatchFired(monitor->m_idleWatch);
    QVERIFY2(
        !waitFor([&] { return companion.saverPids().size() > 1 || !companion.run().isRunning(); }, kNoIdleStartMs),
        qPrintable(QStringLiteral("a saver started while an idle inhibitor was held: ") + companion.run().describe()));

    // The video ends while the session is still idle: the saver starts,
    // never before another timeout.
    manager->m_idleInhibited = false;
    QElapsedTimer sinceInhibitorGone;
    sinceInhibitorGone.start();
    emit manager->InhibitorRemoved(QDBusObjectPath(QStringLiteral("/org/gnome/SessionManager/Inhibitor1")));
    QVERIFY2(companion.waitForStarts(2, kIdleTimeoutS * 1000 + kStartMs, &failure), qPrintable(failure));
    QVERIFY2(sinceInhibitorGone.elapsed() >= kIdleTimeoutS * 1000,
             qPrintable(
                 QStringLiteral("the saver started %1 ms after the inhibitor went").arg(sinceInhibitorGone.elapsed())));

    QVERIFY(companion.run().sendSignal(SIGTERM));
    QVERIFY2(companion.run().expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestIdleGnome)
#include "tst_idlegnome.moc"
