// SPDX-License-Identifier: MIT
#include "programrun.h"

#include <QTest>

static const char kVariable[] = "CORVALE_RENDER_SCALE";

// CORVALE_RENDER_SCALE comes from the user's environment. A value the
// program cannot use is refused in exactly one line on standard error,
// whatever bytes it holds, and the saver runs on with adaptive sizes; a
// usable one is taken without a word.
class TestRenderScaleVariable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesBadValueInOneLine_data();
    void refusesBadValueInOneLine();
};

void TestRenderScaleVariable::initTestCase()
{
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

void TestRenderScaleVariable::refusesBadValueInOneLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("shown"); // the value as the refusal quotes it

    QTest::newRow("letters") << "abc" << true << "abc";
    QTest::newRow("zero") << "0" << true << "0";
    QTest::newRow("negative") << "-0.5" << true << "-0.5";
    QTest::newRow("above one") << "1.5" << true << "1.5";
    QTest::newRow("not a number") << "nan" << true << "nan";
    QTest::newRow("infinity") << "inf" << true << "inf";
    QTest::newRow("hexadecimal prefix alone") << "0x" << true << "0x";
    // Bytes that would break the line or steer a terminal show as '?'.
    QTest::newRow("newline inside") << "0.5\nrm" << true << "0.5?rm";
    QTest::newRow("terminal escape") << "\x1b[2J0.5" << true << "?[2J0.5";
    QTest::newRow("bell") << "0.5\a1" << true << "0.5?1";
    QTest::newRow("letter beyond ASCII") << QStringLiteral("0.5\u00e9") << true << "0.5??";

    QTest::newRow("one") << "1" << false << QString();
    QTest::newRow("half") << "0.5" << false << QString();
    QTest::newRow("a quarter after a space") << " 0.25" << false << QString();
    QTest::newRow("empty: adaptive") << "" << false << QString();
}

void TestRenderScaleVariable::refusesBadValueInOneLine()
{
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QFETCH(QString, shown);

    RunOptions options;
    options.environment.insert(QLatin1String(kVariable), value);
    ProgramRun run(corvaleExecutable(), {QStringLiteral("/s")}, options);
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(1, &failure), qPrintable(failure));
    QVERIFY2(run.waitForKeyboard(&failure), qPrintable(failure));
    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));

    // Every line that names the variable: one whole refusal, or none.
    QStringList naming;
    for (const QByteArray &line : run.errorOutput().split('\n')) {
        if (line.contains(kVariable))
            naming << QString::fromLocal8Bit(line);
    }
    const QStringList expected = refused
        ? QStringList{QStringLiteral("Corvale: %1 must be a number above 0 and at most 1, not \"%2\"; "
                                     "the render size adapts")
                          .arg(QLatin1String(kVariable), shown)}
        : QStringList();
    QVERIFY2(naming == expected,
             qPrintable(QStringLiteral("standard error named %1 in %2 line(s) [%3], expected [%4]")
                            .arg(QLatin1String(kVariable))
                            .arg(naming.size())
                            .arg(naming.join(QLatin1String(" | ")), expected.join(QLatin1String(" | ")))));
}

QTEST_GUILESS_MAIN(TestRenderScaleVariable)
#include "tst_renderscalevariable.moc"
