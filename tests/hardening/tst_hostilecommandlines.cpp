// SPDX-License-Identifier: MIT
#include "exitcodes.h"
#include "handlecases.h"
#include "previewwatch.h"
#include "programrun.h"
#include "xwindowid.h"
#include "xwindowprobe.h"

#include <QRandomGenerator>
#include <QTest>

#include <csignal>

enum class Ending {
    ExitsAtOnce,    // ends by itself with the given code, waiting for nothing
    ExitsAfterWait, // waits for a host that never comes, then ends with the given code
    RunsWindow,     // shows a window and runs until SIGTERM, then exits 0
};

// Hostile command lines against the real program: each run must end in its
// documented way, within a bound, without a crash.
class TestHostileCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void endsAsDocumented_data();
    void endsAsDocumented();
    void bytesThatAreNotUtf8();
    void randomArgumentLists_data();
    void randomArgumentLists();

private:
    bool expectDocumentedEnd(const QString &program, const QStringList &arguments, Ending ending, int code,
                             QString *failure);

    XWindowProbe m_x;
};

namespace {

constexpr int kRandomLists = 300;          // random lists, one program run and one data row each
constexpr quint32 kDefaultSeed = 20261216; // the same lists every run unless CORVALE_SEED gives another
// Linux refuses a single argument longer than 32 pages (MAX_ARG_STRLEN).
constexpr int kLongestArgument = 128 * 1024 - 1;

QString describe(const QStringList &arguments)
{
    QStringList shown;
    for (const QString &argument : arguments)
        shown << (argument.size() > 40 ? argument.left(20) + QString("...(%1 chars)").arg(argument.size())
                                       : '"' + argument + '"');
    return shown.join(' ');
}

} // namespace

Q_DECLARE_METATYPE(Ending)

// Each end is bounded against this machine's pace in this run: a signal's
// against the run's own start-up, a refusal's against a preview's run just
// before.
bool TestHostileCommandLines::expectDocumentedEnd(const QString &program, const QStringList &arguments, Ending ending,
                                                  int code, QString *failure)
{
    qint64 previewRunMs = 0;
    if (ending != Ending::RunsWindow && !timePreviewRun(m_x, &previewRunMs, failure))
        return false;
    ProgramRun run(program, arguments);
    switch (ending) {
    case Ending::ExitsAtOnce:
        return run.expectExit(code, noHostAtOnceMs(previewRunMs), failure);
    case Ending::ExitsAfterWait:
        return run.expectExit(code, hostWaitGivesUpMs(previewRunMs), failure);
    case Ending::RunsWindow:
        if (!run.waitForWindows(1, failure))
            return false;
        if (!run.sendSignal(SIGTERM)) {
            *failure = QStringLiteral("cannot send SIGTERM; ") + run.describe();
            return false;
        }
        return run.expectExit(0, signalEndMs(run.startUpMs()), failure);
    }
    return false;
}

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
    // Handles that name no host; one that might name a window gets the
    // bounded wait for it first.
    for (const HandleCase &handle : handlesNamingNoHost()) {
        QTest::addRow("/p, %s", handle.name)
            << handle.arguments << (handle.wait == HandleCase::AtOnce ? Ending::ExitsAtOnce : Ending::ExitsAfterWait)
            << handle.exitCode;
    }
}

void TestHostileCommandLines::endsAsDocumented()
{
    QFETCH(QStringList, arguments);
    QFETCH(Ending, ending);
    QFETCH(int, code);

    QString failure;
    QVERIFY2(expectDocumentedEnd(corvaleExecutable(), arguments, ending, code, &failure), qPrintable(failure));
}

void TestHostileCommandLines::bytesThatAreNotUtf8()
{
    // QProcess would encode the arguments as UTF-8; the shell passes raw bytes.
    const QString shell = QStringLiteral("/bin/sh");
    QString failure;
    QVERIFY2(expectDocumentedEnd(shell, {"-c", "exec \"$0\" /p \"$(printf '\\377\\376\\200')\"", corvaleExecutable()},
                                 Ending::ExitsAtOnce, int(kExitNoHost), &failure),
             qPrintable("handle of invalid UTF-8: " + failure));
    QVERIFY2(expectDocumentedEnd(shell, {"-c", "exec \"$0\" \"$(printf '/\\377s')\"", corvaleExecutable()},
                                 Ending::RunsWindow, 0, &failure),
             qPrintable("mode of invalid UTF-8: " + failure));
}

void TestHostileCommandLines::randomArgumentLists_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("seed");

    // Reproducible: the seed is printed and named by every failure;
    // CORVALE_SEED replays a run or draws other lists.
    quint32 seed = kDefaultSeed;
    if (qEnvironmentVariableIsSet("CORVALE_SEED")) {
        bool ok = false;
        seed = qEnvironmentVariable("CORVALE_SEED").toUInt(&ok);
        QVERIFY2(ok, "CORVALE_SEED is not an unsigned 32-bit number");
    }
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);

    const QStringList pieces{"/p",
                             "/P",
                             "-p",
                             "/c",
                             "/a",
                             "/c:12",
                             "",
                             " ",
                             "p",
                             "/",
                             "//p",
                             QStringLiteral("/\u00e9"),
                             QStringLiteral("/\u0153"),
                             QStringLiteral("\U0001F600p"),
                             "-1",
                             "0",
                             "0x10",
                             "1e9",
                             "4294967296",
                             "18446744073709551616",
                             "--",
                             "%s%n",
                             "$(true)",
                             "\\",
                             "\"",
                             "'",
                             "\t",
                             "\n"};
    for (int i = 0; i < kRandomLists; ++i) {
        QStringList arguments;
        const int count = random.bounded(1, 5);
        for (int word = 0; word < count; ++word) {
            QString piece = pieces.at(random.bounded(pieces.size()));
            if (random.bounded(4) == 0) // a random code point or two glued on
                piece += QChar(char16_t(random.bounded(0x20, 0xD7FF)));
            arguments << piece;
        }

        // Only out-of-range handles are drawn, so a preview never meets a
        // real window; the first word decides the mode as the program reads it.
        const QString first = arguments.at(0);
        const QChar modeChar = first.size() >= 2 ? first.at(1).toLower() : QChar();
        const QByteArray tag = "list " + QByteArray::number(i);
        if (modeChar == QLatin1Char('p')) {
            // The handle is the word after the mode.
            const int code = arguments.size() < 2 ? int(kExitMissingHandle) : int(kExitNoHost);
            const qlonglong handle = arguments.size() < 2 ? 0 : arguments.at(1).toLongLong(nullptr, 10);
            if (handle > 0 && handle <= kLargestWindowId)
                continue; // an id a real window might have; the table covers these
            QTest::newRow(tag.constData()) << arguments << Ending::ExitsAtOnce << code << seed;
        } else {
            QTest::newRow(tag.constData()) << arguments << Ending::RunsWindow << 0 << seed;
        }
    }
}

// One row per list, so that a slow machine meets the watchdog per run,
// not per three hundred of them.
void TestHostileCommandLines::randomArgumentLists()
{
    QFETCH(QStringList, arguments);
    QFETCH(Ending, ending);
    QFETCH(int, code);
    QFETCH(quint32, seed);

    QString failure;
    QVERIFY2(expectDocumentedEnd(corvaleExecutable(), arguments, ending, code, &failure),
             qPrintable(QString("seed %1, %2 (%3): %4")
                            .arg(seed)
                            .arg(QString::fromLatin1(QTest::currentDataTag()), describe(arguments), failure)));
}

QTEST_GUILESS_MAIN(TestHostileCommandLines)
#include "tst_hostilecommandlines.moc"
