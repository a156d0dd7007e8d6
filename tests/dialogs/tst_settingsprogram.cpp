// SPDX-License-Identifier: MIT
#include "dialogparts.h"
#include "dialogtestmain.h"
#include "programrun.h"
#include "xtools.h"

#include <QScopedPointer>

// Starts the program without arguments as a process of its own and works its dialogs from outside,
// through key presses and mouse clicks on the display. Each test waits for the settings window
// before asking for its id, since the input and the later checks are addressed by that id. Clicks
// get their position from buttonOnScreen; the program's exit code is checked last.
class TestSettingsProgram : public QObject
{
    Q_OBJECT

private slots:
    void endsWithExitCodeZero_data();
    void endsWithExitCodeZero();
    void aboutBoxClosesAlone_data();
    void aboutBoxClosesAlone();

private:
    // Where a button of the program's dialog is on the screen: the same
    // dialog built in this process, on the same display with the same style
    // and fonts, lays it out at the same place.
    QPoint buttonOnScreen(const QString &kind, const QString &button, const QString &window);
};

// Returns a null point when no position can be given, so callers must check isNull before they
// click.
QPoint TestSettingsProgram::buttonOnScreen(const QString &kind, const QString &button, const QString &window)
{
    const QRect shown = windowGeometry(window);
    QScopedPointer<QDialog> twin(newDialog(kind));
    // With a different size the twin's layout says nothing about the real window, and a click
    // worked out from it could land beside the button.
    if (twin->size() != shown.size()) {
        qWarning("the %s dialog is %dx%d on screen but %dx%d here", qPrintable(kind), shown.width(), shown.height(),
                 twin->width(), twin->height());
        return QPoint();
    }
    // The button's place is read from the twin's layout, so the layout has to be done before
    // mapTo.
    layOut(twin.data());
    QWidget *widget = dialogPart(twin.data(), button);
    if (!widget)
        return QPoint();
    // With the window at (100, 80) and the button's centre at (210, 150) inside the twin, the
    // click goes to (310, 230).
    return shown.topLeft() + widget->mapTo(twin.data(), widget->rect().center());
}

void TestSettingsProgram::endsWithExitCodeZero_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Enter key, OK being the default button") << "enter";
}

void TestSettingsProgram::endsWithExitCodeZero()
{
    QFETCH(QString, how);
    ProgramRun program({});
    QString failure;
    QVERIFY2(program.waitForWindows(1, &failure), qPrintable(failure));
    const QString settings = program.windows().first();

    if (how == QLatin1String("ok")) {
        const QPoint ok = buttonOnScreen("settings", "ok button", settings);
        QVERIFY(!ok.isNull());
        QVERIFY(clickAt(ok));
    } else {
        // Takes both keyboard rows: "escape" sends Escape, "enter" sends Return.
        QVERIFY(pressKey(settings, how == QLatin1String("escape") ? "Escape" : "Return"));
    }

    QVERIFY2(program.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestSettingsProgram::aboutBoxClosesAlone_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("Escape key") << "escape";
}

void TestSettingsProgram::aboutBoxClosesAlone()
{
    QFETCH(QString, how);
    ProgramRun program({});
    QString failure;
    QVERIFY2(program.waitForWindows(1, &failure), qPrintable(failure));
    const QString settings = program.windows().first();
    // Worked out once, before an About box opens, and used in both rounds, so it relies on the
    // settings dialog staying where it is.
    const QPoint aboutButton = buttonOnScreen("settings", "about button", settings);
    QVERIFY(!aboutButton.isNull());

    // Empty in the first round, so the comparison with the earlier box counts only in the second.
    QString previous;
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(clickAt(aboutButton));
        QVERIFY2(program.waitForWindows(2, &failure),
                 qPrintable(QStringLiteral("round %1: no About box; %2").arg(round).arg(failure)));
        QStringList windows = program.windows();
        // What is left after taking out the settings window must be the About box alone.
        windows.removeAll(settings);
        QVERIFY2(windows.size() == 1, qPrintable(QStringLiteral("round %1: no About box").arg(round)));
        const QString about = windows.first();
        // A box shown again would keep its X window; a new one has its own.
        QVERIFY2(about != previous, "the second About box is the first one shown again");

        if (how == QLatin1String("ok")) {
            const QPoint ok = buttonOnScreen("about", "ok button", about);
            QVERIFY(!ok.isNull());
            QVERIFY(clickAt(ok));
        } else {
            QVERIFY(pressKey(about, "Escape"));
        }
        QVERIFY2(program.waitForWindowGone(about, kEndAfterInputMs, &failure),
                 qPrintable(QStringLiteral("the About box stayed open: ") + failure));
        // Checked only after the About box has gone, so that a settings dialog closing along with
        // it is noticed.
        QVERIFY2(visibleWindowsOf(program.pid()).contains(settings), "the settings dialog went with the About box");
        previous = about;
    }

    // Still the running program: its dialog still answers and ends it.
    QVERIFY(pressKey(settings, "Escape"));
    QVERIFY2(program.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

int main(int argc, char *argv[])
{
    return runAsTheProgram<TestSettingsProgram>(argc, argv, ButtonOrder::Desktop);
}

#include "tst_settingsprogram.moc"
