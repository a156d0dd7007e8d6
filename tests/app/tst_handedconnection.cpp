// SPDX-License-Identifier: MIT
// A lock screen that hands the program a Wayland connection may end it with
// SIGTERM at any moment of its start-up. The supervisor passes the signal on
// and ends as the drawing side does, with 0; it never dies of the signal,
// which the lock screen would take for a crash. The signal is sent at once
// after the fork, where neither side has its handler yet.
#include "programrun.h"

#include <QTest>

#include <sys/socket.h>
#include <unistd.h>

constexpr int kRounds = 40; // runs; each is a fresh race between the two sides' start and the signal

class TestHandedConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsWithZeroOnSignalAtFork_data();
    void endsWithZeroOnSignalAtFork();

private:
    QString m_helper;
};

void TestHandedConnection::initTestCase()
{
    m_helper = qEnvironmentVariable("CORVALE_HANDED_CONNECTION_HELPER");
    QVERIFY2(!m_helper.isEmpty(), "CORVALE_HANDED_CONNECTION_HELPER is not set");
}

void TestHandedConnection::endsWithZeroOnSignalAtFork_data()
{
    QTest::addColumn<int>("round");
    for (int round = 1; round <= kRounds; ++round)
        QTest::addRow("round %d", round) << round;
}

void TestHandedConnection::endsWithZeroOnSignalAtFork()
{
    QFETCH(int, round);

    // Stands in for the lock screen's connection: the test holds one end
    // open throughout, so the end code is the drawing side's.
    int ends[2] = {-1, -1};
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    RunOptions options;
    options.environment.insert(QStringLiteral("WAYLAND_SOCKET"), QString::number(ends[1]));
    ProgramRun run(m_helper, {}, options);
    ::close(ends[1]); // the helper holds the only copy of its end now

    QString failure;
    const bool endedWithZero = run.expectExit(0, kCleanEndMs, &failure);
    ::close(ends[0]);
    QVERIFY2(endedWithZero, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure)));
}

QTEST_GUILESS_MAIN(TestHandedConnection)
#include "tst_handedconnection.moc"
