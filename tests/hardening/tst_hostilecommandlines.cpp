// SPDX-License-Identifier: MIT
#include "documentedend.h"
#include "exitcodes.h"
#include "handlecases.h"
#include "programrun.h"

#include <QTest>

// Hostile command lines against the real program: each run must end in its
// documented way, within a bound, without a crash. The seeded random lists
// are in tst_randomcommandlines.cpp. CTest runs the functions in two
// processes, each well inside Qt Test's watchdog (CMakeLists.txt): a new
// function goes into one of them.
class TestHostileCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void endsAsDocumented_data();
    void endsAsDocumented();
    void refusesHandlesNamingNoHost_data();
    void refusesHandlesNamingNoHost();
    void bytesThatAreNotUtf8();

private:
    DocumentedEnd m_end;
};

// Linux refuses a single argument longer than 32 pages (MAX_ARG_STRLEN).
constexpr int kLongestArgument = 128 * 1024 - 1;

void TestHostileCommandLines::endsAsDocumented_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("code");

    const QString longest(kLongestArgument, QLatin1Char('x'));
    QTest::newRow("empty strings") << QStringList{"", ""} << Ending::RunsWindow << 0;
    QTest::newRow("empty mode, saver after it") << QStringList{"", "/s"} << Ending::RunsWindow << 0;
    QTest::newRow("longest argument: settings") << QStringList{longest} << Ending::RunsWindow << 0;
    QTest::newRow("longest argument: saver")
        << QStringList{"/s" + longest.left(kLongestArgument - 2)} << Ending::RunsWindow << 0;
    QStringList megabyte;
    for (int i = 0; i < 8; ++i)
        megabyte << longest;
    QTest::newRow("a megabyte in eight arguments") << megabyte << Ending::RunsWindow << 0;
    QTest::newRow("/p with the longest handle")
        << QStringList{"/p", QString(kLongestArgument, '9')} << Ending::ExitsAtOnce << int(kExitNoHost);
}

void TestHostileCommandLines::refusesHandlesNamingNoHost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("code");

    // Handles that name no host; one that might name a window gets the
    // bounded wait for it first.
    for (const HandleCase &handle : handlesNamingNoHost()) {
        QTest::addRow("/p, %s", handle.name)
            << handle.arguments << (handle.wait == HandleCase::AtOnce ? Ending::ExitsAtOnce : Ending::ExitsAfterWait)
            << handle.exitCode;
    }
}

void TestHostileCommandLines::refusesHandlesNamingNoHost()
{
    endsAsDocumented();
}

void TestHostileCommandLines::endsAsDocumented()
{
    QFETCH(QStringList, arguments);
    QFETCH(Ending, ending);
    QFETCH(int, code);

    QString failure;
    QVERIFY2(m_end.expect(corvaleExecutable(), arguments, ending, code, &failure), qPrintable(failure));
}

void TestHostileCommandLines::bytesThatAreNotUtf8()
{
    // QProcess would encode the arguments as UTF-8; the shell passes raw bytes.
    const QString shell = QStringLiteral("/bin/sh");
    QString failure;
    QVERIFY2(m_end.expect(shell, {"-c", "exec \"$0\" /p \"$(printf '\\377\\376\\200')\"", corvaleExecutable()},
                          Ending::ExitsAtOnce, int(kExitNoHost), &failure),
             qPrintable("handle of invalid UTF-8: " + failure));
    QVERIFY2(m_end.expect(shell, {"-c", "exec \"$0\" \"$(printf '/\\377s')\"", corvaleExecutable()}, Ending::RunsWindow,
                          0, &failure),
             qPrintable("mode of invalid UTF-8: " + failure));
}

QTEST_GUILESS_MAIN(TestHostileCommandLines)
#include "tst_hostilecommandlines.moc"
