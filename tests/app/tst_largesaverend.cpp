// SPDX-License-Identifier: MIT
#include "programrun.h"
#include "waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <csignal>

constexpr int kRounds = 3;     // each a run of both programs, in turns, so that a load that comes and goes hits both
constexpr int kPaceFrames = 6; // frames timed of the terrain at a quarter of the width, once a round

// The saver on a large screen, where the terrain cannot keep its period at
// full size and each view draws it smaller. A key or a termination signal
// must end it about as soon as it ends the same program with a one-colour
// shader, whose frames cost next to nothing: the frames the input waits for
// may add little more than reduced frames cost.
class TestLargeSaverEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsAsSoonAsOneColour_data();
    void endsAsSoonAsOneColour();

private:
    QString m_flatProgram;
};

namespace {

enum class Ending { Key, Sigterm };
enum class Moment {
    FramesShown, // the saver has painted a few frames
    WindowShown, // its window is on the screen, its first frame still being drawn
};

template<typename T>
T median(QList<T> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString listed(const QList<qint64> &values)
{
    QStringList texts;
    for (qint64 value : values)
        texts << QString::number(value);
    return texts.join(QLatin1String(", "));
}

struct Ends
{
    QList<qint64> ms;        // input to the process's end, one per run
    QStringList renderSizes; // what each run's view logged of its render size

    qint64 worst() const { return *std::max_element(ms.cbegin(), ms.cend()); }
    qint64 spread() const { return worst() - *std::min_element(ms.cbegin(), ms.cend()); }
    QString describe() const
    {
        return QStringLiteral("median %1 ms, worst %2 (runs %3)").arg(median(ms)).arg(worst()).arg(listed(ms));
    }
};

// Adaptive, as a user runs it, unless a scale is given; the views log the
// render sizes they choose.
RunOptions saverRun(const QString &scale = QString())
{
    RunOptions options;
    options.environment.remove(QStringLiteral("CORVALE_RENDER_SCALE"));
    if (!scale.isEmpty())
        options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), scale);
    options.environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvale.render.debug=true"));
    // A sanitized build's leak check at exit would time the heap, not the
    // frames; other tests look for leaks.
    const QString sanitizer = options.environment.value(QStringLiteral("ASAN_OPTIONS"));
    options.environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               sanitizer + QLatin1String(sanitizer.isEmpty() ? "" : ":")
                                   + QLatin1String("detect_leaks=0"));
    return options;
}

// What a run's view logged of its render size: the probe's cost and the
// sizes it chose, in turn.
QString renderSizes(const QByteArray &errorOutput)
{
    QStringList logged;
    for (const QByteArray &line : errorOutput.split('\n')) {
        for (const QByteArray &mark : {QByteArrayLiteral("probe: "), QByteArrayLiteral("render size ")}) {
            const int at = line.indexOf(mark);
            if (at >= 0)
                logged << QString::fromLatin1(line.mid(at).trimmed());
        }
    }
    return logged.isEmpty() ? QStringLiteral("full size") : logged.join(QLatin1String(", "));
}

// One run: starts the saver, waits for the moment, ends it, and times the
// end from the input to the process having gone.
bool timeEnd(const QString &program, Ending ending, Moment moment, Ends *ends, QString *failure)
{
    ProgramRun run(program, {QStringLiteral("/s")}, saverRun());
    if (moment == Moment::FramesShown) {
        if (!run.waitForPaintingWindows(1, failure) || !run.waitForKeyboard(failure))
            return false;
    } else {
        if (!run.waitForWindows(1, failure))
            return false;
        // Given here rather than waited for: the program may not have taken it yet.
        if (ending == Ending::Key
            && !run.send({QStringLiteral("windowfocus"), QStringLiteral("--sync"), run.windows().first()}, failure))
            return false;
    }

    QElapsedTimer sinceInput;
    sinceInput.start();
    if (ending == Ending::Key) {
        if (!run.send({QStringLiteral("key"), QStringLiteral("Escape")}, failure))
            return false;
    } else if (!run.sendSignal(SIGTERM)) {
        *failure = QStringLiteral("cannot send SIGTERM; ") + run.describe();
        return false;
    }
    if (!run.expectExit(0, kEndAfterInputMs, failure))
        return false;
    ends->ms.append(sinceInput.elapsed());
    ends->renderSizes.append(renderSizes(run.errorOutput()));
    return true;
}

// How long a terrain frame drawn at a quarter of the screen's width takes
// on this machine now, whatever the views would choose themselves.
bool timeQuarterFrames(qint64 *intervalMs, QString *failure)
{
    ProgramRun run(corvaleExecutable(), {QStringLiteral("/s")}, saverRun(QStringLiteral("0.25")));
    if (!run.waitForPaintingWindows(1, failure))
        return false;
    FrameWatch frames(run.windows().first().toULongLong());
    // Timed from one frame to a later one, each seen within a few milliseconds.
    const auto framesShown = [&](int count) {
        return waitFor([&] { return frames.shown() >= count || !run.isRunning(); }, kFramesMs, 0)
            && frames.shown() >= count;
    };
    QElapsedTimer sinceFrame;
    if (framesShown(1)) {
        sinceFrame.start();
        frames.restart();
        if (framesShown(kPaceFrames)) {
            *intervalMs = sinceFrame.elapsed() / kPaceFrames;
            return true;
        }
    }
    *failure =
        QStringLiteral("fewer than %1 frames within %2 ms; %3").arg(kPaceFrames).arg(kFramesMs).arg(run.describe());
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(Moment)

void TestLargeSaverEnd::initTestCase()
{
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
    // Built beside the program.
    m_flatProgram = QFileInfo(corvaleExecutable()).dir().filePath(QStringLiteral("corvale-flat"));
    QVERIFY2(QFileInfo(m_flatProgram).isExecutable(), qPrintable(m_flatProgram + QStringLiteral(" is not built")));
}

void TestLargeSaverEnd::endsAsSoonAsOneColour_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<Moment>("moment");
    QTest::addColumn<int>("framesInHand"); // the terrain's frames an input may wait for

    QTest::newRow("key, frames shown") << Ending::Key << Moment::FramesShown << 1;
    QTest::newRow("SIGTERM, frames shown") << Ending::Sigterm << Moment::FramesShown << 1;
    // Input that comes as the window shows waits, in both programs, for
    // the frame drawn while it was shown, the one for its exposure and the
    // one the repaint timer asked for meanwhile: the toolkit handles posted
    // events before input.
    QTest::newRow("key, during the first frame") << Ending::Key << Moment::WindowShown << 3;
    QTest::newRow("SIGTERM, during the first frame") << Ending::Sigterm << Moment::WindowShown << 3;
}

void TestLargeSaverEnd::endsAsSoonAsOneColour()
{
    QFETCH(Ending, ending);
    QFETCH(Moment, moment);
    QFETCH(int, framesInHand);

    Ends terrain;
    Ends flat;
    QList<qint64> quarterFrameMs;
    for (int round = 0; round < kRounds; ++round) {
        QString failure;
        qint64 intervalMs = 0;
        QVERIFY2(timeQuarterFrames(&intervalMs, &failure),
                 qPrintable(QStringLiteral("terrain at a quarter, round %1: %2").arg(round + 1).arg(failure)));
        quarterFrameMs << intervalMs;
        // Each program goes first in turn.
        for (int turn = 0; turn < 2; ++turn) {
            const bool isTerrain = (turn == 0) == (round % 2 == 0);
            QVERIFY2(timeEnd(isTerrain ? corvaleExecutable() : m_flatProgram, ending, moment,
                             isTerrain ? &terrain : &flat, &failure),
                     qPrintable(QStringLiteral("%1, round %2: %3")
                                    .arg(isTerrain ? QStringLiteral("terrain") : QStringLiteral("one colour"))
                                    .arg(round + 1)
                                    .arg(failure)));
        }
    }

    // A busy machine stretches the terrain's frames far more than the one
    // colour's: the allowance keeps its proportion to a reduced frame, the
    // worst end's to the slowest seen.
    const auto allowanceFor = [&](qint64 quarterMs) {
        return framesInHand * qMax<qint64>(kEndLikeOneColourMs, qRound64(kEndLikeOneColourFrames * quarterMs));
    };
    const qint64 allowanceMs = allowanceFor(median(quarterFrameMs));
    const qint64 worstAllowanceMs =
        allowanceFor(*std::max_element(quarterFrameMs.cbegin(), quarterFrameMs.cend())) + flat.spread();
    const QString figures = QStringLiteral("terrain %1 [%2]; one colour %3; allowed %4 ms more, the worst %5 "
                                           "(terrain frames at a quarter every %6 ms)")
                                .arg(terrain.describe(), terrain.renderSizes.join(QLatin1String("; ")), flat.describe())
                                .arg(allowanceMs)
                                .arg(worstAllowanceMs)
                                .arg(listed(quarterFrameMs));
    qInfo("%s", qPrintable(figures));
    QVERIFY2(median(terrain.ms) <= median(flat.ms) + allowanceMs,
             qPrintable(QStringLiteral("the terrain's median end is too late: ") + figures));
    // The worst of a few runs also meets the noise of a single end: as wide
    // as the one colour's own runs spread.
    QVERIFY2(terrain.worst() <= flat.worst() + worstAllowanceMs,
             qPrintable(QStringLiteral("the terrain's worst end is too late: ") + figures));
}

QTEST_GUILESS_MAIN(TestLargeSaverEnd)
#include "tst_largesaverend.moc"
