// SPDX-License-Identifier: MIT
#include "runmode.h"

#include <QTest>

Q_DECLARE_METATYPE(RunMode)

class TestRunMode : public QObject
{
    Q_OBJECT

private slots:
    void choosesModeFromSecondCharacter_data();
    void choosesModeFromSecondCharacter();
};

void TestRunMode::choosesModeFromSecondCharacter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<RunMode>("mode");

    const QString program = QStringLiteral("Corvale.scr");
    QTest::newRow("no argument") << QStringList{program} << RunMode::Settings;
    QTest::newRow("/s") << QStringList{program, "/s"} << RunMode::Saver;
    QTest::newRow("/S") << QStringList{program, "/S"} << RunMode::Saver;
    QTest::newRow("-s") << QStringList{program, "-s"} << RunMode::Saver;
    QTest::newRow("xs") << QStringList{program, "xs"} << RunMode::Saver;
    QTest::newRow("/save") << QStringList{program, "/save"} << RunMode::Saver;
    QTest::newRow("/s with extra words") << QStringList{program, "/s", "/p", "12"} << RunMode::Saver;
    QTest::newRow("/p handle") << QStringList{program, "/p", "4242"} << RunMode::Preview;
    QTest::newRow("/P handle") << QStringList{program, "/P", "4242"} << RunMode::Preview;
    QTest::newRow("/p without handle") << QStringList{program, "/p"} << RunMode::Preview;
    QTest::newRow("/c") << QStringList{program, "/c"} << RunMode::Settings;
    QTest::newRow("/a") << QStringList{program, "/a"} << RunMode::Settings;
    QTest::newRow("/c:123") << QStringList{program, "/c:123"} << RunMode::Settings;
    QTest::newRow("/c with extra words") << QStringList{program, "/c", "/s"} << RunMode::Settings;
    QTest::newRow("lone s") << QStringList{program, "s"} << RunMode::Settings;
    QTest::newRow("empty first argument") << QStringList{program, ""} << RunMode::Settings;
    QTest::newRow("empty first, /s second") << QStringList{program, "", "/s"} << RunMode::Settings;
    // U+0153 lower-cases to itself and narrows to 0; U+0130 (I with dot)
    // must not be confused with a Latin-1 letter either.
    QTest::newRow("above U+00FF") << QStringList{program, QStringLiteral("/\u0153")} << RunMode::Settings;
    QTest::newRow("U+0130") << QStringList{program, QStringLiteral("/\u0130")} << RunMode::Settings;
    // U+0053 is S; a full-width S (U+FF33) is not.
    QTest::newRow("full-width S") << QStringList{program, QStringLiteral("/\uFF33")} << RunMode::Settings;
}

void TestRunMode::choosesModeFromSecondCharacter()
{
    QFETCH(QStringList, arguments);
    QFETCH(RunMode, mode);
    QCOMPARE(runModeFor(arguments), mode);
}

QTEST_APPLESS_MAIN(TestRunMode)
#include "tst_runmode.moc"
