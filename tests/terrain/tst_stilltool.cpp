// SPDX-License-Identifier: MIT
// The real corvale-still binary: the PNG it writes, and how it refuses bad input.
#include "programrun.h"
#include "stillexitcodes.h"
#include "terrainframe.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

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
    // The tool in the test's folder, optionally at a forced device-pixel ratio.
    RunOptions inFolder(const QString &scaleFactor = QString()) const;

    // CORVALE_STILL names the tool; CORVALE_STILL_BROKEN the same tool built
    // with a fragment shader that does not compile.
    QString m_tool = qEnvironmentVariable("CORVALE_STILL");
    QString m_brokenTool = qEnvironmentVariable("CORVALE_STILL_BROKEN");
    QTemporaryDir m_dir;
};

RunOptions TestStillTool::inFolder(const QString &scaleFactor) const
{
    RunOptions options;
    options.workingDirectory = m_dir.path();
    if (!scaleFactor.isEmpty())
        options.environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scaleFactor);
    return options;
}

void TestStillTool::initTestCase()
{
    const QFileInfo tool(m_tool);
    QVERIFY2(tool.isAbsolute() && tool.isExecutable(),
             "CORVALE_STILL must name the tool under test by its absolute path");
    QVERIFY(m_dir.isValid());
}

void TestStillTool::writesFrameMatchingReference_data()
{
    QTest::addColumn<QSize>("size");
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
    const QString output = m_dir.filePath(QStringLiteral("%1-%2.png").arg(QTest::currentDataTag()).arg(double(time)));
    ProgramRun run(m_tool,
                   {QStringLiteral("--size"), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()),
                    QStringLiteral("--time"), QString::number(double(time)), output},
                   inFolder(scaleFactor));
    QString failure;
    QVERIFY2(run.expectExit(0, kStillToolMs, &failure), qPrintable(failure));

    const QImage actual(output, "PNG");
    QVERIFY2(!actual.isNull(), "no PNG written");
    QCOMPARE(actual.size(), size);
    const QImage expected = referenceFrame(TerrainReference(), size, time);
    const FrameDifference difference = compareFrames(actual, expected);
    if (!difference.withinTolerance()) {
        const QString expectedFile = QStringLiteral("still-%1-expected.png").arg(QTest::currentDataTag());
        const QString actualFile = QStringLiteral("still-%1-actual.png").arg(QTest::currentDataTag());
        expected.save(expectedFile);
        actual.save(actualFile);
        QFAIL(qPrintable(QStringLiteral("corvale-still's frame differs from the reference: %1; saved %2 and %3")
                             .arg(difference.describe(), actualFile, expectedFile)));
    }
}

void TestStillTool::refusesBadCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString out = QStringLiteral("out.png");
    QTest::newRow("no output") << QStringList{"--size", "160x90"} << "no output file given";
    QTest::newRow("two outputs") << QStringList{out, "other.png"} << "more than one output file";
    QTest::newRow("size without height") << QStringList{"--size", "160", out} << "bad size \"160\"";
    QTest::newRow("size of words") << QStringList{"--size", "widexhigh", out} << "bad size";
    QTest::newRow("zero width") << QStringList{"--size", "0x90", out} << "bad size \"0x90\"";
    QTest::newRow("negative height") << QStringList{"--size=160x-90", out} << "bad size \"160x-90\"";
    QTest::newRow("too large") << QStringList{"--size", "5000x90", out} << "bad size \"5000x90\"";
    QTest::newRow("time not a number") << QStringList{"--time", "ten", out} << "bad time \"ten\"";
    QTest::newRow("time infinite") << QStringList{"--time", "inf", out} << "bad time \"inf\"";
    QTest::newRow("time not a number at all") << QStringList{"--time", "nan", out} << "bad time \"nan\"";
    QTest::newRow("unknown option") << QStringList{"--colour", "red", out} << "Unknown option 'colour'";
}

void TestStillTool::refusesBadCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    ProgramRun run(m_tool, arguments, inFolder());
    QString failure;
    QVERIFY2(run.expectExit(kStillExitBadUsage, kStillToolMs, &failure), qPrintable(failure));
    QVERIFY2(run.errorOutput().contains(message.toUtf8()), run.errorOutput().constData());
    QVERIFY2(!QFile::exists(m_dir.filePath(QStringLiteral("out.png"))), "wrote a file anyway");
}

void TestStillTool::takesDaysOfRunningToTheFrame()
{
    // A week of running and one frame later: read as floats, both times
    // would be the same number and give the same picture.
    QStringList frames;
    for (const char *time : {"302400", "302400.0125"}) {
        const QString output = m_dir.filePath(QStringLiteral("week-%1.png").arg(QLatin1String(time)));
        ProgramRun run(
            m_tool,
            {QStringLiteral("--size"), QStringLiteral("160x90"), QStringLiteral("--time"), QLatin1String(time), output},
            inFolder());
        QString failure;
        QVERIFY2(run.expectExit(0, kStillToolMs, &failure), qPrintable(failure));
        frames.append(output);
    }
    const QImage week(frames[0], "PNG");
    const QImage frameLater(frames[1], "PNG");
    QCOMPARE(week.size(), QSize(160, 90));
    QCOMPARE(frameLater.size(), QSize(160, 90));
    QVERIFY2(week != frameLater, "a frame later, the week-old flight has not moved");
}

void TestStillTool::reportsUnwritableOutput()
{
    const QString output = m_dir.filePath(QStringLiteral("missing-folder/frame.png"));
    ProgramRun run(m_tool, {QStringLiteral("--size"), QStringLiteral("16x9"), output}, inFolder());
    QString failure;
    QVERIFY2(run.expectExit(kStillExitFailed, kStillToolMs, &failure), qPrintable(failure));
    QVERIFY2(run.errorOutput().contains("cannot write"), run.errorOutput().constData());
}

void TestStillTool::refusesBrokenShader()
{
    const QString output = m_dir.filePath(QStringLiteral("broken.png"));
    ProgramRun run(m_brokenTool, {QStringLiteral("--size"), QStringLiteral("16x9"), output}, inFolder());
    QString failure;
    QVERIFY2(run.expectExit(kStillExitFailed, kStillToolMs, &failure), qPrintable(failure));
    QVERIFY2(run.errorOutput().contains("shader did not build"), run.errorOutput().constData());
    QVERIFY2(!QFile::exists(output), "a plain white frame was written for a shader that did not build");
}

void TestStillTool::helpListsTheOptions()
{
    ProgramRun run(m_tool, {QStringLiteral("--help")}, inFolder());
    QString failure;
    QVERIFY2(run.expectExit(0, kStillToolMs, &failure), qPrintable(failure));
    const QByteArray help = run.standardOutput();
    QVERIFY2(help.contains("--size <WxH>") && help.contains("--time <t>"), help.constData());
}

QTEST_GUILESS_MAIN(TestStillTool)
#include "tst_stilltool.moc"
