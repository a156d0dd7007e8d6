// SPDX-License-Identifier: MIT
// The real corvale-still binary: the PNG it writes, and how it refuses bad input.
#include "stillexitcodes.h"
#include "terrainframe.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Limit for one run of the tool, in milliseconds: two minutes.
constexpr int kRunTimeoutMs = 120000; // a busy machine compiles the shader slowly

// What one run left behind. The exit code stays -1 if the tool did not start, crashed or ran out
// of time, so a check for 0 fails and errorOutput tells why.
struct Run
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errorOutput;
};

// Runs the tool in `workDir`, optionally at a forced device-pixel ratio.
// CORVALE_STILL names the tool; CORVALE_STILL_BROKEN the same tool built
// with a fragment shader that does not compile.
Run runStill(const QString &workDir, const QStringList &arguments, const QString &scaleFactor = QString(),
             const char *tool = "CORVALE_STILL")
{
    QProcess process;
    // A relative output name such as out.png is resolved here by the tool, so the tests look for
    // it in workDir.
    process.setWorkingDirectory(workDir);
    // Starts from the test's own environment, so the tool keeps the search paths and display
    // settings it needs, and only the scale factor is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!scaleFactor.isEmpty())
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    process.setProcessEnvironment(environment);
    // tool is the name of an environment variable, not a path. The arguments go to the process as
    // a list with no shell between, so spaces in file names need no quotes.
    process.start(qEnvironmentVariable(tool), arguments);
    Run run;
    // waitForFinished is false on a timeout and also when the program could not be started; a
    // crash shows in the exit status.
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        // Waits until the killed process is really gone, so that its last error output can be read
        // and no QProcess is destroyed while its program still runs.
        process.waitForFinished();
        run.errorOutput = "did not finish normally: " + process.readAllStandardError();
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errorOutput = process.readAllStandardError();
    return run;
}

} // namespace

// Each test starts the tool as a separate process through runStill and judges it from outside, by
// its exit code, its two output streams and the files in m_dir. The tests share that folder, so
// outputs need names of their own.
class TestStillTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesFrameMatchingReference_data();
    void writesFrameMatchingReference();
    void refusesBadCommandLine_data();
    void refusesBadCommandLine();
    void takesDaysOfRunningToTheFrame();
    void reportsUnwritableOutput();
    void refusesBrokenShader();
    void helpListsTheOptions();

private:
    // Removed with all its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestStillTool::initTestCase()
{
    const QFileInfo tool(qEnvironmentVariable("CORVALE_STILL"));
    // The path must be absolute because runStill changes the tool's working directory, and a
    // relative one could then point elsewhere. An unset variable reads as an empty string and
    // fails here too, before any test runs.
    QVERIFY2(tool.isAbsolute() && tool.isExecutable(),
             "CORVALE_STILL must name the tool under test by its absolute path");
    QVERIFY(m_dir.isValid());
}

void TestStillTool::writesFrameMatchingReference_data()
{
    QTest::addColumn<QSize>("size");
    // A float is enough for these rows: 10, 1000 and 0 are exact in it. Times after days of
    // running are not, and have their own test.
    QTest::addColumn<float>("time");
    QTest::addColumn<QString>("scaleFactor");
    QTest::newRow("160x90 at 10") << QSize(160, 90) << 10.0f << QString();
    QTest::newRow("97x61 at 1000") << QSize(97, 61) << 1000.0f << QString();
    // The widget is half as large in device-independent pixels; the frame
    // must still fill the asked pixels with the full picture.
    QTest::newRow("160x90 at device-pixel ratio 2") << QSize(160, 90) << 0.0f << QStringLiteral("2");
}

void TestStillTool::writesFrameMatchingReference()
{
    QFETCH(QSize, size);
    QFETCH(float, time);
    QFETCH(QString, scaleFactor);
    // Takes the row's name and the time, as in "160x90 at 10-10.png", so rows do not overwrite
    // each other's frames.
    const QString output = m_dir.filePath(QStringLiteral("%1-%2.png").arg(QTest::currentDataTag()).arg(double(time)));
    const Run run = runStill(m_dir.path(),
                             {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                              QStringLiteral("--time"), QString::number(double(time)), output},
                             scaleFactor);
    QVERIFY2(run.exitCode == 0, run.errorOutput.constData());

    const QImage actual(output, "PNG");
    QVERIFY2(!actual.isNull(), "no PNG written");
    // Counted in real pixels: at ratio 2 the file must still be 160x90, not 80x45 or 320x180.
    QCOMPARE(actual.size(), size);
    // Computed in the test process without the tool, so a fault in the tool's shader cannot appear
    // in both pictures.
    const QImage expected = referenceFrame(TerrainReference(), size, time);
    const FrameDifference difference = compareFrames(actual, expected);
    if (!difference.withinTolerance()) {
        // Saved in the test's current directory, not in m_dir, which is deleted at the end
        // together with the evidence.
        const QString expectedFile = QStringLiteral("still-%1-expected.png").arg(QTest::currentDataTag());
        const QString actualFile = QStringLiteral("still-%1-actual.png").arg(QTest::currentDataTag());
        expected.save(expectedFile);
        actual.save(actualFile);
        QFAIL(qPrintable(QStringLiteral("corvale-still's frame differs from the reference: %1; saved %2 and %3")
                             .arg(difference.describe(), actualFile, expectedFile)));
    }
}

// Each row has one fault and a piece of the message that must name it. The rows that can name an
// output use out.png, whose absence the test checks.
void TestStillTool::refusesBadCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("out.png");
    QTest::newRow("no output") << QStringList{"--size", "160x90"} << "no output file given";
    QTest::newRow("two outputs") << QStringList{out, "other.png"} << "more than one output file";
    QTest::newRow("size without height") << QStringList{"--size", "160", out} << "bad size \"160\"";
    // Has the x between two halves, but neither is a number, so finding the separator is not
    // enough.
    QTest::newRow("size of words") << QStringList{"--size", "widexhigh", out} << "bad size";
    QTest::newRow("zero width") << QStringList{"--size", "0x90", out} << "bad size \"0x90\"";
    QTest::newRow("negative height") << QStringList{"--size=160x-90", out} << "bad size \"160x-90\"";
    QTest::newRow("too large") << QStringList{"--size", "5000x90", out} << "bad size \"5000x90\"";
    QTest::newRow("time not a number") << QStringList{"--time", "ten", out} << "bad time \"ten\"";
    // Qt's conversion to double accepts "inf" and "nan" as numbers, so these two rows need a check
    // of their own beyond a failed conversion.
    QTest::newRow("time infinite") << QStringList{"--time", "inf", out} << "bad time \"inf\"";
    QTest::newRow("time not a number at all") << QStringList{"--time", "nan", out} << "bad time \"nan\"";
    // This wording is that of Qt's command line parser.
    QTest::newRow("unknown option") << QStringList{"--colour", "red", out} << "Unknown option 'colour'";
}

void TestStillTool::refusesBadCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const Run run = runStill(m_dir.path(), arguments);
    // The exact code matters: bad usage has to be distinguishable from a run that was understood
    // but failed.
    QCOMPARE(run.exitCode, int(kStillExitBadUsage));
    QVERIFY2(run.errorOutput.contains(message.toUtf8()), run.errorOutput.constData());
    // The output name was relative, so a file written anyway would be in the working directory
    // given to runStill.
    QVERIFY2(!QFile::exists(m_dir.filePath(QStringLiteral("out.png"))), "wrote a file anyway");
}

void TestStillTool::takesDaysOfRunningToTheFrame()
{
    // A week of running and one frame later: read as floats, both times
    // would be the same number and give the same picture.
    QStringList frames;
    // Given as text, so the test rounds nothing itself. Near 302400 neighbouring floats are
    // 0.03125 apart; 0.0125 is less than half of that, so a float would drop it and both runs
    // would draw the same time.
    for (const char *time : {"302400", "302400.0125"}) {
        const QString output = m_dir.filePath(QStringLiteral("week-%1.png").arg(QLatin1String(time)));
        const Run run = runStill(m_dir.path(),
                                 {QStringLiteral("--size"), QStringLiteral("160x90"), QStringLiteral("--time"),
                                  QLatin1String(time), output});
        QVERIFY2(run.exitCode == 0, run.errorOutput.constData());
        frames.append(output);
    }
    const QImage week(frames[0], "PNG");
    const QImage frameLater(frames[1], "PNG");
    // An image that failed to load has size 0x0 and is caught here, before the comparison.
    QCOMPARE(week.size(), QSize(160, 90));
    QCOMPARE(frameLater.size(), QSize(160, 90));
    // One differing pixel is enough: the test asks only whether the extra frame reached the
    // picture, not whether the step is right.
    QVERIFY2(week != frameLater, "a frame later, the week-old flight has not moved");
}

void TestStillTool::reportsUnwritableOutput()
{
    // The folder is never created, so the command line is valid and only the writing can fail.
    const QString output = m_dir.filePath(QStringLiteral("missing-folder/frame.png"));
    const Run run = runStill(m_dir.path(), {QStringLiteral("--size"), QStringLiteral("16x9"), output});
    QCOMPARE(run.exitCode, int(kStillExitFailed));
    QVERIFY2(run.errorOutput.contains("cannot write"), run.errorOutput.constData());
}

void TestStillTool::refusesBrokenShader()
{
    const QString output = m_dir.filePath(QStringLiteral("broken.png"));
    const Run run = runStill(m_dir.path(), {QStringLiteral("--size"), QStringLiteral("16x9"), output}, QString(),
                             "CORVALE_STILL_BROKEN");
    QCOMPARE(run.exitCode, int(kStillExitFailed));
    QVERIFY2(run.errorOutput.contains("shader did not build"), run.errorOutput.constData());
    // An exit code alone would not show that a file had been left behind for a caller to pick up.
    QVERIFY2(!QFile::exists(output), "a plain white frame was written for a shader that did not build");
}

void TestStillTool::helpListsTheOptions()
{
    const Run run = runStill(m_dir.path(), {QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    // Help that was asked for belongs on standard output, with exit code 0; the error stream is
    // not searched.
    QVERIFY2(run.output.contains("--size <WxH>") && run.output.contains("--time <t>"), run.output.constData());
}

// The test process itself needs no window system: it only starts programs and compares images,
// while the drawing happens in the tool's own process.
QTEST_GUILESS_MAIN(TestStillTool)
#include "tst_stilltool.moc"
