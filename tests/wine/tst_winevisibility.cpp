// SPDX-License-Identifier: MIT
// Under Wine, Corvale.scr draws nothing while nobody can see its picture:
// the preview while the Win32 host hides or minimises its window, the
// saver while the display is off, the settings' live view while the dialog
// is minimised. The display's state reaches the saver's real window
// procedure from corvale-windowcontrol.exe, as Windows sends it.
#include "drawingwatch.h"
#include "windowsprograms.h"
#include "winepreviewhost.h"
#include "xtools.h"

#include <QTest>

const QSize kClient(200, 150); // the host's client area

// GUID_CONSOLE_DISPLAY_STATE's values.
enum DisplayState { Off = 0, On = 1, Dimmed = 2 };

class TestWineVisibility : public QObject
{
    Q_OBJECT

private slots:
    void previewPausesWhileHostHidden_data();
    void previewPausesWhileHostHidden();
    void saverPausesWhileDisplayOff_data();
    void saverPausesWhileDisplayOff();
    void saverDrawsWhileDimmed();
    void settingsViewPausesWhileMinimised();

private:
    ProgramRun *startWithWindowControl(const QStringList &arguments, QString *failure);
    bool control(const QByteArray &command, const QByteArray &answer, QString *failure);
    bool tellDisplay(const QList<int> &states, QString *failure);

    QScopedPointer<ProgramRun> m_program;
    QScopedPointer<ProgramRun> m_control;
};

void TestWineVisibility::previewPausesWhileHostHidden_data()
{
    QTest::addColumn<QByteArray>("hide");
    QTest::addColumn<QByteArray>("show");
    QTest::newRow("host hidden, then shown") << QByteArray("hide") << QByteArray("show");
    QTest::newRow("host's window minimised, then restored") << QByteArray("minimise") << QByteArray("restore");
}

void TestWineVisibility::previewPausesWhileHostHidden()
{
    QFETCH(QByteArray, hide);
    QFETCH(QByteArray, show);
    WinePreviewHost host(kClient);
    QString failure;
    QVERIFY2(host.waitForWindow(&failure), qPrintable(failure));
    ProgramRun run({QStringLiteral("/p"), QString::number(host.handle())});
    QVERIFY2(host.waitForPreviewChild(&failure).found, qPrintable(failure));

    // Wine draws the preview into an off-screen window of its own (see
    // offscreenpicture.h): its frames are counted there.
    const quint64 drawn = waitForPreviewLandscape(kClient, [&] { return run.isRunning(); }).window;
    QVERIFY2(drawn != 0, qPrintable("no landscape drawn at the host's size; " + run.describe()));

    DrawingWatch watch(run, drawn);
    PauseFigures figures;
    const bool paused =
        watch.pauseAndResume([&](QString *) { return host.showCommand(hide); },
                             [&](QString *) { return host.showCommand(show); }, kResumeMs, &figures, &failure);
    qInfo("%s", qPrintable(figures.describe()));
    QVERIFY2(paused, qPrintable(failure + "; host: " + host.describe()));

    // Hidden again, it still ends with its host.
    QVERIFY(host.showCommand(hide));
    QVERIFY2(watch.waitUntilStopped(&failure), qPrintable(failure));
    QVERIFY2(host.destroyWindow(), qPrintable(host.describe()));
    QVERIFY2(run.expectExit(0, kWineEndAfterHostMs, &failure), qPrintable(failure));
}

ProgramRun *TestWineVisibility::startWithWindowControl(const QStringList &arguments, QString *failure)
{
    m_program.reset(new ProgramRun(arguments));
    if (!m_program->waitForPaintingWindows(1, failure))
        return nullptr;
    m_control.reset(new ProgramRun(
        wineRunner(), {windowsHelper(QStringLiteral("corvale-windowcontrol.exe")), QStringLiteral("Corvale.scr")}));
    if (m_control->takeLine({"window "}, kWineStartMs).isEmpty()) {
        *failure = QStringLiteral("the helper found no window of the program; ") + m_control->describe();
        return nullptr;
    }
    return m_program.data();
}

bool TestWineVisibility::control(const QByteArray &command, const QByteArray &answer, QString *failure)
{
    m_control->write(command + '\n');
    const QByteArray line = m_control->takeLine({"answer ", "ok", "failed "}, kWineAnswerMs);
    if (line == answer)
        return true;
    *failure = QStringLiteral("%1: [%2]; %3")
                   .arg(QString::fromLatin1(command), QString::fromLatin1(line), m_control->describe());
    return false;
}

bool TestWineVisibility::tellDisplay(const QList<int> &states, QString *failure)
{
    // TRUE: the saver's window procedure took the notification.
    for (int state : states) {
        if (!control(QByteArray::number(state), "answer 1", failure))
            return false;
    }
    return true;
}

void TestWineVisibility::saverPausesWhileDisplayOff_data()
{
    QTest::addColumn<QList<int>>("hide");
    QTest::addColumn<QList<int>>("show");
    QTest::newRow("off, then on") << QList<int>{Off} << QList<int>{On};
    QTest::newRow("dimmed, off, then on") << QList<int>{Dimmed, Off} << QList<int>{On};
    // A dimmed display is seen, whatever came before.
    QTest::newRow("off, then dimmed without on") << QList<int>{Off} << QList<int>{Dimmed};
}

void TestWineVisibility::saverPausesWhileDisplayOff()
{
    QFETCH(QList<int>, hide);
    QFETCH(QList<int>, show);
    QString failure;
    ProgramRun *saver = startWithWindowControl({QStringLiteral("/s")}, &failure);
    QVERIFY2(saver, qPrintable(failure));
    const QString window = saver->windows().first();
    DrawingWatch watch(*saver, window.toULongLong());

    PauseFigures figures;
    const bool paused =
        watch.pauseAndResume([&](QString *why) { return tellDisplay(hide, why); },
                             [&](QString *why) { return tellDisplay(show, why); }, kResumeMs, &figures, &failure);
    qInfo("%s", qPrintable(figures.describe()));
    QVERIFY2(paused, qPrintable(failure));

    // Off again, a key still ends it: on Windows the key also wakes the display.
    QVERIFY2(tellDisplay({Off}, &failure) && watch.waitUntilStopped(&failure), qPrintable(failure));
    QVERIFY2(pressKey(window, QStringLiteral("a")), qPrintable(saver->describe()));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWineVisibility::saverDrawsWhileDimmed()
{
    QString failure;
    ProgramRun *saver = startWithWindowControl({QStringLiteral("/s")}, &failure);
    QVERIFY2(saver, qPrintable(failure));
    DrawingWatch watch(*saver, saver->windows().first().toULongLong());
    // Dimmed, then on straight away: never paused.
    for (int state : {Dimmed, On}) {
        QVERIFY2(tellDisplay({state}, &failure), qPrintable(failure));
        const DrawingInterval interval = watch.measure(kDrawingSpanMs);
        QVERIFY2(
            interval.frames > 0,
            qPrintable(QStringLiteral("no frames with the display in state %1; %2").arg(state).arg(saver->describe())));
    }
    QVERIFY2(pressKey(saver->windows().first(), QStringLiteral("a")), qPrintable(saver->describe()));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

// Under Wine the toolkit also stops painting a minimised window by itself;
// the dialog stops its view's timer besides.
void TestWineVisibility::settingsViewPausesWhileMinimised()
{
    QString failure;
    ProgramRun *settings = startWithWindowControl({}, &failure);
    QVERIFY2(settings, qPrintable(failure));
    const QString window = settings->windows().first();
    DrawingWatch watch(*settings, window.toULongLong());

    PauseFigures figures;
    const bool paused = watch.pauseAndResume([&](QString *why) { return control("minimise", "ok", why); },
                                             [&](QString *why) { return control("restore", "ok", why); }, kResumeMs,
                                             &figures, &failure);
    qInfo("%s", qPrintable(figures.describe()));
    QVERIFY2(paused, qPrintable(failure));
    QVERIFY2(pressKey(window, QStringLiteral("Escape")), qPrintable(settings->describe()));
    QVERIFY2(settings->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestWineVisibility)
#include "tst_winevisibility.moc"
