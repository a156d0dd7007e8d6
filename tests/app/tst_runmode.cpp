// SPDX-License-Identifier: MIT
#include "runmode.h"
#include "toolkitoptions.h"

#include <QTest>

// Checks how the program reads its command line, by passing word lists straight to the functions
// that choose the mode, find the background option, drop the toolkit's options and name the
// platform asked for. Each list starts with the program's name, so the mode argument stands at
// index 1. Every test is a pair: the method ending in _data fills a table, and its partner runs
// once per row and compares one result. The tests share no state, so rows and tests may run in any
// order. RunMode is made known to the meta-type system here because a table column holds it.
Q_DECLARE_METATYPE(RunMode)

class TestRunMode : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds a table by name: a test's data method must be called exactly like the test,
    // with _data added, or the test runs without rows.
    void choosesModeFromSecondCharacter_data();
    void choosesModeFromSecondCharacter();
    void readsTheBackgroundOption_data();
    void readsTheBackgroundOption();
    void removesToolkitOptionsAsQtDoes_data();
    void removesToolkitOptionsAsQtDoes();
    void readsThePlatformTheToolkitTakes_data();
    void readsThePlatformTheToolkitTakes();
};

// Only the second character of the argument at index 1 counts, in either case: s is the saver, p
// the preview, and anything else the settings. The character has to be judged whole. Cut to eight
// bits, U+0153 would become 0x53, which is S, and U+FF33, lower-cased to U+FF53, would end as 0x53
// too.
void TestRunMode::choosesModeFromSecondCharacter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<RunMode>("mode");

    const QString program = QStringLiteral("Corvale.scr");
    QTest::newRow("no argument") << QStringList{program} << RunMode::Settings;
    QTest::newRow("/s") << QStringList{program, "/s"} << RunMode::Saver;
    QTest::newRow("/S") << QStringList{program, "/S"} << RunMode::Saver;
    QTest::newRow("-s") << QStringList{program, "-s"} << RunMode::Saver;
    // The first character is not checked: x does as well as a slash or a dash.
    QTest::newRow("xs") << QStringList{program, "xs"} << RunMode::Saver;
    QTest::newRow("/save") << QStringList{program, "/save"} << RunMode::Saver;
    QTest::newRow("/s with extra words") << QStringList{program, "/s", "/p", "12"} << RunMode::Saver;
    QTest::newRow("/p handle") << QStringList{program, "/p", "4242"} << RunMode::Preview;
    QTest::newRow("/P handle") << QStringList{program, "/P", "4242"} << RunMode::Preview;
    // The missing handle does not change the mode, so whoever uses the handle has to cope with its
    // absence.
    QTest::newRow("/p without handle") << QStringList{program, "/p"} << RunMode::Preview;
    QTest::newRow("/c") << QStringList{program, "/c"} << RunMode::Settings;
    QTest::newRow("/a") << QStringList{program, "/a"} << RunMode::Settings;
    QTest::newRow("/c:123") << QStringList{program, "/c:123"} << RunMode::Settings;
    QTest::newRow("/c with extra words") << QStringList{program, "/c", "/s"} << RunMode::Settings;
    // A single character has no second one. The length has to be checked before the character is
    // read, here and for the empty argument below.
    QTest::newRow("lone s") << QStringList{program, "s"} << RunMode::Settings;
    QTest::newRow("empty first argument") << QStringList{program, ""} << RunMode::Settings;
    // An empty word still takes the place of the mode argument; the /s behind it is not searched
    // for.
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
    // The type and name given to QFETCH must match the column's, or Qt Test aborts the whole
    // program.
    QFETCH(QStringList, arguments);
    QFETCH(RunMode, mode);
    QCOMPARE(runModeFor(arguments), mode);
}

// Each row's remaining words are what QCoreApplication::arguments() gave with
// that command line under Qt 5.15 and 6.4 alike.
// "--background" changes only the saver, wherever after the mode argument.
void TestRunMode::readsTheBackgroundOption_data()
{
    const QString program = QStringLiteral("Corvale.scr");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("background");
    QTest::newRow("/s") << QStringList{program, "/s"} << false;
    QTest::newRow("/s --background") << QStringList{program, "/s", "--background"} << true;
    QTest::newRow("-S x --background") << QStringList{program, "-S", "x", "--background"} << true;
    // One dash is not enough, unlike the toolkit's own options, which may have one or two.
    QTest::newRow("/s -background") << QStringList{program, "/s", "-background"} << false;
    // At index 1 the word is itself the mode argument. Its second character is a dash, which means
    // settings, so the /s after it starts no saver.
    QTest::newRow("--background as the mode") << QStringList{program, "--background", "/s"} << false;
    QTest::newRow("/p 12 --background") << QStringList{program, "/p", "12", "--background"} << false;
    QTest::newRow("/c --background") << QStringList{program, "/c", "--background"} << false;
}

void TestRunMode::readsTheBackgroundOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, background);
    QCOMPARE(drawsAsBackground(arguments), background);
}

// The words that remain must keep their order, with the program's name first, since the mode is
// then read from index 1.
void TestRunMode::removesToolkitOptionsAsQtDoes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // asked for before the command line
    QTest::addColumn<QStringList>("remaining");

    const QString program = QStringLiteral("Corvale.scr");
    const QString x11 = QStringLiteral("xcb");
    const QString offscreen = QStringLiteral("offscreen");
    QTest::newRow("-platform offscreen /s")
        << QStringList{program, "-platform", "offscreen", "/s"} << x11 << QStringList{program, "/s"};
    QTest::newRow("--platform offscreen /s")
        << QStringList{program, "--platform", "offscreen", "/s"} << x11 << QStringList{program, "/s"};
    // With no word left to be its value, -platform is removed alone. Compare -style below, which
    // stays in that position.
    QTest::newRow("-platform as the last word")
        << QStringList{program, "/s", "-platform"} << x11 << QStringList{program, "/s"};
    QTest::newRow("-platform=offscreen is no option") << QStringList{program, "-platform=offscreen", "/s"} << x11
                                                      << QStringList{program, "-platform=offscreen", "/s"};
    QTest::newRow("-Platform is no option") << QStringList{program, "-Platform", "offscreen", "/s"} << x11
                                            << QStringList{program, "-Platform", "offscreen", "/s"};
    QTest::newRow("flags") << QStringList{program, "-reverse", "--testability", "-widgetcount", "-qdebug", "/p", "7"}
                           << x11 << QStringList{program, "/p", "7"};
    // Five options each take the following word, so ten words go and /s is left. They do so on
    // offscreen too, as none of them depends on X11.
    QTest::newRow("values in the next word")
        << QStringList{program, "-platformtheme", "gtk3",   "-plugin",     "evdevmouse", "-qwindowtitle",
                       "T",     "-qmljsdebugger", "port:1", "-stylesheet", "a.qss",      "/s"}
        << offscreen << QStringList{program, "/s"};
    QTest::newRow("values after an equals sign")
        << QStringList{program, "-style=fusion", "--stylesheet=a.qss", "-qmljsdebugger=port:1", "/s"} << x11
        << QStringList{program, "/s"};
    QTest::newRow("-style as the last word stays")
        << QStringList{program, "/s", "-style"} << x11 << QStringList{program, "/s", "-style"};
    // An empty word counts as a value: both words go, and /s moves up to index 1.
    QTest::newRow("-session with an empty value")
        << QStringList{program, "-session", "", "/s"} << x11 << QStringList{program, "/s"};
    // Options are matched as whole words. If -s passed for a short form of -session or -style, the
    // saver could not be started with it.
    QTest::newRow("the mode word stays") << QStringList{program, "-s", "-platform", "offscreen"} << x11
                                         << QStringList{program, "-s"};
    QTest::newRow("--s stays") << QStringList{program, "--s"} << x11 << QStringList{program, "--s"};
    QTest::newRow("Qt 4's X11 options stay") << QStringList{program, "-ncols", "3", "-sync", "-fn", "x", "/s"} << x11
                                             << QStringList{program, "-ncols", "3", "-sync", "-fn", "x", "/s"};

    // X11's options belong to Qt only where it runs on X11.
    QTest::newRow("-display and -nograb on X11")
        << QStringList{program, "--display", ":1", "-nograb", "/p", "7"} << x11 << QStringList{program, "/p", "7"};
    QTest::newRow("-display on offscreen stays")
        << QStringList{program, "-platform", "offscreen", "-display", ":1", "/s"} << x11
        << QStringList{program, "-display", ":1", "/s"};
    QTest::newRow("-nograb with offscreen asked for")
        << QStringList{program, "-nograb", "/s"} << offscreen << QStringList{program, "-nograb", "/s"};
    // The reverse case: the command line turns offscreen into xcb before -title and -display are
    // reached, so both go with their values.
    QTest::newRow("-platform xcb makes -title and -display Qt's")
        << QStringList{program, "-platform", "xcb", "-title", "T", "-display", ":1", "/s"} << offscreen
        << QStringList{program, "/s"};
    // The platform is still xcb when -geometry is read, so 10x10 goes with it. In the next row
    // -platform comes first, and -title stays.
    QTest::newRow("-geometry before -platform offscreen")
        << QStringList{program, "-geometry", "10x10", "-platform", "offscreen", "/s"} << x11
        << QStringList{program, "/s"};
    QTest::newRow("-title after -platform offscreen stays")
        << QStringList{program, "-platform", "offscreen", "-title", "T", "/s"} << x11
        << QStringList{program, "-title", "T", "/s"};
    // The list names xcb only as a second choice, which does not make X11's options count.
    QTest::newRow("-title in a Wayland session stays")
        << QStringList{program, "-title", "T", "/s"} << QStringLiteral("wayland;xcb")
        << QStringList{program, "-title", "T", "/s"};
    QTest::newRow("-display on Windows stays")
        << QStringList{program, "-display", ":1", "/s"} << QStringLiteral("windows")
        << QStringList{program, "-display", ":1", "/s"};

    // Qt's passes, one after another: a word one pass leaves can be the
    // value of an option a later pass reads.
    QTest::newRow("-session takes the word after -platform's value")
        << QStringList{program, "-session", "-platform", "offscreen", "/s"} << x11 << QStringList{program};
    // First -display and :1 go, which leaves -session in front of /s; the later pass then takes /s
    // as the session's value.
    QTest::newRow("-session takes the word after -display's value")
        << QStringList{program, "-session", "-display", ":1", "/s"} << x11 << QStringList{program};
    // Within one pass the words are read from left to right: -style takes -session as its value,
    // so x is an ordinary word and stays.
    QTest::newRow("-style and -session in one pass")
        << QStringList{program, "-style", "-session", "x", "/s"} << x11 << QStringList{program, "x", "/s"};
    // Here -session and x go first. That leaves -stylesheet next to /s, which a later pass removes
    // as its value.
    QTest::newRow("-stylesheet after -session's pass")
        << QStringList{program, "-stylesheet", "-session", "x", "/s"} << x11 << QStringList{program};
}

void TestRunMode::removesToolkitOptionsAsQtDoes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QStringList, remaining);
    QCOMPARE(withoutToolkitOptions(arguments, platform), remaining);
}

// The platform named before the command line matters here as well: it decides whether an option
// such as -title swallows the word after it. An empty result means that the command line names no
// platform.
void TestRunMode::readsThePlatformTheToolkitTakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // asked for before the command line
    QTest::addColumn<QString>("option");

    const QString program = QStringLiteral("Corvale.scr");
    const QString x11 = QStringLiteral("xcb");
    QTest::newRow("none") << QStringList{program, "/s"} << x11 << QString();
    QTest::newRow("single dash") << QStringList{program, "-platform", "offscreen", "/s"} << x11 << "offscreen";
    QTest::newRow("double dash") << QStringList{program, "/s", "--platform", "xcb"} << x11 << "xcb";
    QTest::newRow("the last of two") << QStringList{program, "-platform", "xcb", "-platform", "offscreen", "/s"} << x11
                                     << "offscreen";
    QTest::newRow("without a value") << QStringList{program, "/s", "-platform"} << x11 << QString();
    // The word after -platform is its value whatever it looks like. The second -platform is
    // therefore used up and does not go on to take /s.
    QTest::newRow("its value is not an option")
        << QStringList{program, "-platform", "-platform", "/s"} << x11 << "-platform";
    // Reading starts after index 0, so offscreen is here just a word without an option before it.
    QTest::newRow("the program's name is no option") << QStringList{"-platform", "offscreen", "/s"} << x11 << QString();
    // On X11 -title takes the next word as its value, elsewhere it is no option.
    QTest::newRow("-platform as -title's value on X11")
        << QStringList{program, "-title", "-platform", "offscreen", "/s"} << x11 << QString();
    QTest::newRow("-platform after -title in a Wayland session")
        << QStringList{program, "-title", "-platform", "offscreen", "/s"} << QStringLiteral("wayland;xcb")
        << "offscreen";
}

void TestRunMode::readsThePlatformTheToolkitTakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, option);
    QCOMPARE(platformOptionOf(arguments, platform), option);
}

// No application object is created, so Qt does not parse the test's own command line and no
// display is needed.
QTEST_APPLESS_MAIN(TestRunMode)
#include "tst_runmode.moc"
