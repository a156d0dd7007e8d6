// SPDX-License-Identifier: MIT
#include "documentedend.h"
#include "exitcodes.h"
#include "programrun.h"
#include "xwindowid.h"

#include <QRandomGenerator>
#include <QTest>

// Seeded random argument lists against the real program: each run must end
// in its documented way, within a bound, without a crash.
//
// The lists come in batches, one data row each, and CTest runs each batch
// as a process of its own (tests/hardening/CMakeLists.txt): Qt Test's
// watchdog restarts between rows only when its thread gets to run there,
// which a busy machine seldom lets it, so a process is what bounds its five
// minutes.
class TestRandomCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void randomArgumentLists_data();
    void randomArgumentLists();

private:
    DocumentedEnd m_end;
};

namespace {

struct RandomList
{
    int index; // in the order drawn, skipped ones counted
    QStringList arguments;
    Ending ending;
    int code;
};

constexpr int kRandomLists = 300;          // random lists, one program run each
constexpr quint32 kDefaultSeed = 20261216; // the same lists every run unless CORVALE_SEED gives another
// Batches the build registers as CTest runs; each row runs one.
constexpr int kBatches = CORVALE_RANDOM_LIST_BATCHES;

QString describe(const QStringList &arguments)
{
    QStringList shown;
    for (const QString &argument : arguments)
        shown << (argument.size() > 40 ? argument.left(20) + QString("...(%1 chars)").arg(argument.size())
                                       : '"' + argument + '"');
    return shown.join(' ');
}

} // namespace

Q_DECLARE_METATYPE(QVector<RandomList>)

void TestRandomCommandLines::randomArgumentLists_data()
{
    QTest::addColumn<QVector<RandomList>>("lists");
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
    QVector<QVector<RandomList>> batches(kBatches);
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
        QVector<RandomList> &batch = batches[i * kBatches / kRandomLists];
        if (modeChar == QLatin1Char('p')) {
            // The handle is the word after the mode.
            const int code = arguments.size() < 2 ? int(kExitMissingHandle) : int(kExitNoHost);
            const qlonglong handle = arguments.size() < 2 ? 0 : arguments.at(1).toLongLong(nullptr, 10);
            if (handle > 0 && handle <= kLargestWindowId)
                continue; // an id a real window might have; the table covers these
            batch.append({i, arguments, Ending::ExitsAtOnce, code});
        } else {
            batch.append({i, arguments, Ending::RunsWindow, 0});
        }
    }
    for (int b = 0; b < kBatches; ++b)
        QTest::addRow("batch %d", b + 1) << batches.at(b) << seed;
}

// Every list of the batch runs, whatever the others did; the failures are
// told together.
void TestRandomCommandLines::randomArgumentLists()
{
    QFETCH(QVector<RandomList>, lists);
    QFETCH(quint32, seed);

    QStringList failures;
    for (const RandomList &list : lists) {
        QString failure;
        if (!m_end.expect(corvaleExecutable(), list.arguments, list.ending, list.code, &failure))
            failures << QString("list %1 (%2): %3").arg(list.index).arg(describe(list.arguments), failure);
    }
    QVERIFY2(failures.isEmpty(),
             qPrintable(QString("seed %1, %2 of %3 lists in %4: %5")
                            .arg(seed)
                            .arg(failures.size())
                            .arg(lists.size())
                            .arg(QString::fromLatin1(QTest::currentDataTag()), failures.join(QStringLiteral("; ")))));
}

QTEST_GUILESS_MAIN(TestRandomCommandLines)
#include "tst_randomcommandlines.moc"
