// SPDX-License-Identifier: MIT
#include "dialogparts.h"
#include "framewatch.h"
#include "programrun.h"
#include "waitfor.h"
#include "xtools.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScopedPointer>
#include <QScreen>
#include <QTest>

constexpr int kAnimatingFrames = 3; // frames that prove the live view runs
constexpr int kMaxTabs = 10;        // more than the dialog has stops to visit

// The settings dialog of Corvale.scr under Wine: started as Windows starts
// it, animating, with the About box on the keyboard path, closed by its keys.
class TestWineSettings : public QObject
{
    Q_OBJECT

private slots:
    void showsAndEnds_data();
    void showsAndEnds();
    void aboutBoxClosesAlone();

private:
    QString waitForWindowTitled(ProgramRun &program, const QString &title, const QStringList &except = {});
    int tabsToAboutButton();
};

static QString titleOf(const QString &window)
{
    return QString::fromUtf8(xdotool({QStringLiteral("getwindowname"), window}).output);
}

static bool isAnimating(const QString &window)
{
    FrameWatch frames(window.toULongLong());
    return frames.isValid() && waitFor([&] { return frames.shown() >= kAnimatingFrames; }, kWineStartMs);
}

// Saved beside the test, for a look at what Windows users see.
static void saveScreenshot(const QString &window, const QString &name)
{
    const QRect area = windowGeometry(window);
    QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QDir::current().absoluteFilePath(name + QStringLiteral(".png")));
}

QString TestWineSettings::waitForWindowTitled(ProgramRun &program, const QString &title, const QStringList &except)
{
    QString found;
    const bool seen = waitFor(
        [&] {
            for (const QString &window : visibleWindowsOf(program.pid())) {
                if (!except.contains(window) && titleOf(window) == title) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        kWineStartMs, kToolPollMs);
    return seen ? found : QString();
}

// The focus chain is the toolkit's and the same on every platform: the same
// dialog built here tells how many Tabs lead from its first focus to About....
int TestWineSettings::tabsToAboutButton()
{
    QScopedPointer<QDialog> twin(newDialog(QStringLiteral("settings")));
    QWidget *about = dialogPart(twin.data(), QStringLiteral("about button"));
    if (!about)
        return -1;
    twin->show();
    // No window manager here gives the focus away; the dialog takes it.
    if (!QTest::qWaitForWindowExposed(twin.data(), kWineStartMs))
        return -1;
    twin->activateWindow();
    if (!QTest::qWaitForWindowActive(twin.data(), kWineStartMs))
        return -1;
    for (int tabs = 0; tabs <= kMaxTabs; ++tabs) {
        if (QApplication::focusWidget() == about)
            return tabs;
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : twin.data(), Qt::Key_Tab);
    }
    return -1;
}

void TestWineSettings::showsAndEnds_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key");
    QTest::newRow("no argument, Escape") << QStringList{} << "Escape";
    QTest::newRow("/c, Enter on OK") << QStringList{"/c"} << "Return";
    QTest::newRow("/c:HWND, Escape") << QStringList{"/c:65552"} << "Escape";
}

void TestWineSettings::showsAndEnds()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    ProgramRun program(arguments);
    const QString settings = waitForWindowTitled(program, QStringLiteral("Settings"));
    QVERIFY2(!settings.isEmpty(), qPrintable(QStringLiteral("no Settings window; ") + program.describe()));
    QVERIFY2(isAnimating(settings), "the live view does not animate");
    if (arguments.isEmpty())
        saveScreenshot(settings, QStringLiteral("wine-settings"));

    QVERIFY(pressKey(settings, key));
    QString failure;
    QVERIFY2(program.expectExit(0, kWineStartMs, &failure), qPrintable(failure));
}

void TestWineSettings::aboutBoxClosesAlone()
{
    const int tabs = tabsToAboutButton();
    QVERIFY2(tabs >= 0, "Tab never reaches About... in the dialog built here");

    ProgramRun program({QStringLiteral("/c")});
    const QString settings = waitForWindowTitled(program, QStringLiteral("Settings"));
    QVERIFY2(!settings.isEmpty(), qPrintable(QStringLiteral("no Settings window; ") + program.describe()));
    QString failure;
    QVERIFY2(isAnimating(settings), "the live view does not animate");

    QString previous;
    const QStringList closeKeys{QStringLiteral("Escape"), QStringLiteral("Return")};
    for (const QString &closeKey : closeKeys) {
        // The dialog gives the focus back to About... when the box closes.
        if (previous.isEmpty()) {
            for (int i = 0; i < tabs; ++i)
                QVERIFY(pressKey(settings, QStringLiteral("Tab")));
        }
        QVERIFY(pressKey(settings, QStringLiteral("space")));
        const QString about = waitForWindowTitled(program, QStringLiteral("About"), {settings, previous});
        QVERIFY2(!about.isEmpty(), qPrintable("no About box after " + QString::number(tabs) + " Tabs and space"));
        // The nested event loop keeps the settings dialog's view going.
        QVERIFY2(isAnimating(settings), "the live view stopped while the About box is open");
        if (previous.isEmpty())
            saveScreenshot(about, QStringLiteral("wine-about"));

        QVERIFY(pressKey(about, closeKey));
        QVERIFY2(program.waitForWindowGone(about, kWineStartMs, &failure),
                 qPrintable(closeKey + " left the About box open: " + failure));
        QVERIFY2(visibleWindowsOf(program.pid()).contains(settings), "the settings dialog went with the About box");
        QVERIFY2(program.isRunning(), "the program ended with the About box");
        previous = about;
    }

    QVERIFY(pressKey(settings, QStringLiteral("Escape")));
    QVERIFY2(program.expectExit(0, kWineStartMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWineSettings)
#include "tst_winesettings.moc"
