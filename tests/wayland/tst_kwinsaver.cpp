// SPDX-License-Identifier: MIT
// The saver on KDE Plasma's compositor, KWin, headless with two outputs:
// every output covered with the terrain whichever has focus and over
// another program's focused window, the pointer not drawn over it, the end
// on a key, a click or sustained movement with none of them reaching the
// window beneath, and an output taken away and brought back while it runs.
// With LayerShellQt (the Qt 5 build) its windows are on the layer shell's
// overlay, else full-screen windows.
#include "kwinsession.h"
#include "outputpictures.h"
#include "programrun.h"
#include "stillmatch.h"
#include "waitfor.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QSize kOutputSize(160, 100);
constexpr int kOutputCount = 2;
const QPoint kOverTheSky(70, 8);     // where the picture is plain sky
const QPoint kOverTheProbe(40, 40);  // anywhere on the full-screen probe
constexpr int kMovesAtMost = 60;     // moves before giving up on sustained movement ending the saver
constexpr int kBetweenMovesMs = 250; // ms, more than a frame apart: the toolkit merges closer moves

QString probeExecutable()
{
    return qEnvironmentVariable("CORVALE_FOCUS_PROBE");
}

} // namespace

class TestKWinSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void coversEveryOutput_data();
    void coversEveryOutput();
    void endsOnInput_data();
    void endsOnInput();
    void coversAnOutputBroughtBack();

private:
    ProgramRun *start(const QString &program, const QStringList &arguments);
    // The focus probe, full screen on `output` and holding the focus.
    ProgramRun *startProbe(const QString &output, QString *failure);
    OutputShot shoot();
    bool waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure);
    // Whether the probe got no key and no button while the saver ran: once
    // it has the focus back, one key more is the only one it reports.
    bool nothingReached(ProgramRun *probe, QString *failure);

    std::unique_ptr<KWinSession> m_session;
    QList<QSharedPointer<ProgramRun>> m_runs;
    QTemporaryDir m_files;
    StillMatch m_terrain;
};

void TestKWinSaver::initTestCase()
{
    m_session.reset(new KWinSession(kOutputSize, kOutputCount));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
}

void TestKWinSaver::cleanupTestCase()
{
    m_session.reset();
}

void TestKWinSaver::cleanup()
{
    m_runs.clear();
}

ProgramRun *TestKWinSaver::start(const QString &program, const QStringList &arguments)
{
    RunOptions options;
    options.environment = m_session->clientEnvironment();
    // Pictures are compared at full size, whatever the machine's load.
    options.environment.insert(QStringLiteral("CORVALE_RENDER_SCALE"), QStringLiteral("1"));
    m_runs.append(QSharedPointer<ProgramRun>(new ProgramRun(program, arguments, options)));
    return m_runs.last().data();
}

ProgramRun *TestKWinSaver::startProbe(const QString &output, QString *failure)
{
    // New windows go to the output under the pointer.
    if (!m_session->movePointerTo(output, kOverTheProbe, failure))
        return nullptr;
    ProgramRun *probe = start(probeExecutable(), {QStringLiteral("-platform"), QStringLiteral("wayland")});
    if (probe->takeLine({"focus in"}, kWindowMs).isEmpty()) {
        *failure = QStringLiteral("the focus probe never had the focus: %1").arg(probe->describe());
        return nullptr;
    }
    return probe;
}

OutputShot TestKWinSaver::shoot()
{
    return [this](const QString &output, bool withPointer, QString *failure) {
        return m_session->screenshot(output, withPointer, failure);
    };
}

bool TestKWinSaver::waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure)
{
    return ::waitForTerrain(shoot(), outputs, sinceStart, &m_terrain, m_files.path(), failure);
}

bool TestKWinSaver::nothingReached(ProgramRun *probe, QString *failure)
{
    if (!probe->takeLine({"focus out"}, 0).isEmpty() && probe->takeLine({"focus in"}, kWindowMs).isEmpty()) {
        *failure = QStringLiteral("the probe did not get the focus back: %1").arg(probe->describe());
        return false;
    }
    if (!m_session->pressKey(failure))
        return false;
    const QByteArray first = probe->takeLine({"key", "button"}, kFramesMs);
    const QByteArray second = probe->takeLine({"key", "button"}, 0);
    if (first.isEmpty())
        *failure = QStringLiteral("the probe got no key after the saver: %1").arg(probe->describe());
    else if (!second.isEmpty())
        *failure = QStringLiteral("the window beneath the saver got \"%1\" or \"%2\"")
                       .arg(QString::fromLatin1(first), QString::fromLatin1(second));
    return !first.isEmpty() && second.isEmpty();
}

void TestKWinSaver::coversEveryOutput_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("overAWindow");
    QTest::newRow("focus on the first output") << QStringLiteral("Virtual-0") << false;
    QTest::newRow("focus on the second output") << QStringLiteral("Virtual-1") << false;
    QTest::newRow("over a focused window") << QStringLiteral("Virtual-0") << true;
}

void TestKWinSaver::coversEveryOutput()
{
    QFETCH(QString, focus);
    QFETCH(bool, overAWindow);
    QString failure;
    if (overAWindow) {
        QVERIFY2(startProbe(focus, &failure), qPrintable(failure));
        // The pictures show a pointer where one is drawn.
        const QRgb probeColour = QColor(Qt::darkGray).rgb();
        const int seen = pointerPixels(
            shoot(), focus, kOverTheProbe, [&](QRgb pixel) { return pixel == probeColour; }, m_files.path(), &failure);
        QVERIFY2(seen > 0, qPrintable(QStringLiteral("no pointer drawn over the probe: %1").arg(failure)));
    } else {
        // The active output is the one under the pointer.
        QVERIFY2(m_session->movePointerTo(focus, kOverTheSky, &failure), qPrintable(failure));
    }

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QVERIFY2(waitForTerrain(m_session->outputNames(), sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));

    // The pointer over the saver is not drawn: the sky under it stays sky.
    const QString first = m_session->outputNames().first();
    QVERIFY2(m_session->movePointerTo(first, kOverTheSky - QPoint(2, 0), &failure)
                 && m_session->movePointerTo(first, kOverTheSky, &failure),
             qPrintable(failure));
    const int drawn = pointerPixels(shoot(), first, kOverTheSky, isSky, m_files.path(), &failure);
    QVERIFY2(
        drawn == 0,
        qPrintable(
            QStringLiteral("%1 pixels of a pointer over the sky, in %2 %3").arg(drawn).arg(m_files.path(), failure)));

    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestKWinSaver::endsOnInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("overAWindow");
    for (const QString &input : {QStringLiteral("key"), QStringLiteral("click"), QStringLiteral("movement")}) {
        QTest::addRow("%s", qPrintable(input)) << input << false;
        QTest::addRow("%s over a focused window", qPrintable(input)) << input << true;
    }
}

void TestKWinSaver::endsOnInput()
{
    QFETCH(QString, input);
    QFETCH(bool, overAWindow);
    const QString output = m_session->outputNames().last();
    QString failure;
    ProgramRun *probe = nullptr;
    if (overAWindow)
        QVERIFY2((probe = startProbe(output, &failure)), qPrintable(failure));
    else
        QVERIFY2(m_session->movePointerTo(output, kOverTheProbe, &failure), qPrintable(failure));
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    // The terrain itself is judged above; here the saver showing is enough.
    QVERIFY2(waitForSkyOverRock(shoot(), {output}, &failure), qPrintable(failure));

    if (input == QLatin1String("key")) {
        QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    } else if (input == QLatin1String("click")) {
        QVERIFY2(m_session->clickAt(output, kOverTheProbe, &failure), qPrintable(failure));
    } else {
        for (int move = 0; move < kMovesAtMost && saver->isRunning(); ++move) {
            QVERIFY2(m_session->movePointerTo(output, QPoint(10 + move % 100, 10 + move % 60), &failure),
                     qPrintable(failure));
            waitFor([&] { return !saver->isRunning(); }, kBetweenMovesMs);
        }
    }
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
    if (probe)
        QVERIFY2(nothingReached(probe, &failure), qPrintable(failure));
}

void TestKWinSaver::coversAnOutputBroughtBack()
{
    const QStringList outputs = m_session->outputNames();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QString failure;
    QVERIFY2(waitForTerrain(outputs, sinceStart, &failure), qPrintable(failure));

    QVERIFY2(m_session->setOutputEnabled(outputs.last(), false, &failure), qPrintable(failure));
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(waitForSkyOverRock(shoot(), {outputs.first()}, &failure), qPrintable(failure));
    QElapsedTimer sinceBack;
    sinceBack.start();
    QVERIFY2(m_session->setOutputEnabled(outputs.last(), true, &failure), qPrintable(failure));
    // A view made for it, with a clock of its own.
    QVERIFY2(waitForTerrain({outputs.last()}, sinceBack, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));
    QVERIFY2(waitForSkyOverRock(shoot(), {outputs.first()}, &failure), qPrintable(failure));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestKWinSaver)
#include "tst_kwinsaver.moc"
