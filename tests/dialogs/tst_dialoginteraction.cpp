// SPDX-License-Identifier: MIT
#include "dialogparts.h"
#include "qtabout.h"
#include "qtcorvale.h"
#include "timebounds.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>

// Drives the settings and About dialogs with synthetic input and watches what follows. The link
// test diverts https addresses to a recorder, follows a label's link by mouse or by Tab and
// Return, and compares the recorded address with the one in the label's markup. The modality test
// counts frames swapped by the live view while the About box runs in a nested event loop; the test
// function is blocked meanwhile, so a timer does the observing and also closes the box. What the
// timer saw is left in local variables and checked after the click returns.
constexpr int kFramesBehindAbout = 3; // view frames that prove it still animates
constexpr int kMaxTabs = 10;          // more than a dialog has stops to visit

// Stands in for the web browser: records the addresses it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Kept as a list so that an address opened twice shows up as a second entry.
    QList<QUrl> urls;

public slots:
    // Has to be a slot with this one parameter: QDesktopServices finds it by its name and calls it
    // through the meta-object.
    void open(const QUrl &url) { urls.append(url); }
};

class TestDialogInteraction : public QObject
{
    Q_OBJECT

private slots:
    void linksOpenInTheBrowser_data();
    void linksOpenInTheBrowser();
    void aboutRunsModalWhileLiveViewAnimates();
};

// Three links, each by mouse and by keyboard: six rows. The part is the name under which
// dialogPart finds the label.
void TestDialogInteraction::linksOpenInTheBrowser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("tune, mouse") << "settings"
                                 << "tune link" << false;
    QTest::newRow("tune, keyboard") << "settings"
                                    << "tune link" << true;
    QTest::newRow("thesis, mouse") << "about"
                                   << "thesis" << false;
    QTest::newRow("thesis, keyboard") << "about"
                                      << "thesis" << true;
    QTest::newRow("credit, mouse") << "about"
                                   << "credit" << false;
    QTest::newRow("credit, keyboard") << "about"
                                      << "credit" << true;
}

void TestDialogInteraction::linksOpenInTheBrowser()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(bool, keyboard);

    UrlRecorder browser;
    // Only https addresses reach the recorder. A link with another scheme would leave the list
    // empty and fail the comparison below.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    QScopedPointer<QDialog> dialog(newDialog(kind));
    auto *label = qobject_cast<QLabel *>(dialogPart(dialog.data(), part));
    QVERIFY(label);
    // Splitting at the double quotes puts the text before the address in field 0 and the address
    // itself in field 1.
    const QString href = label->text().section(QLatin1Char('"'), 1, 1);

    dialog->show();
    // No window manager here gives the focus away; the dialog takes it.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.data(), kInProcessMs));
    dialog->activateWindow();
    // Key presses depend on the focus widget, and QApplication reports one only once a window of
    // the program is active.
    QVERIFY(QTest::qWaitForWindowActive(dialog.data(), kInProcessMs));
    if (keyboard) {
        // Tab through the dialog until the label's link holds the focus.
        auto linkFocused = [label] { return QApplication::focusWidget() == label && !label->selectedText().isEmpty(); };
        // The condition is tested before each Tab, so a link that already has the focus gets none.
        // Focus on the label alone is not enough: QLabel selects the link's text when the keyboard
        // reaches it, hence the test for a selection.
        for (int step = 0; step < kMaxTabs && !linkFocused(); ++step) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : dialog.data(), Qt::Key_Tab);
        }
        QVERIFY2(linkFocused(), "Tab never reached the link");
        QTest::keyClick(label, Qt::Key_Return);
    } else {
        // The centred text is all link.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    }
    // The handler is global to the process while the recorder is local to this row, so it is taken
    // out before the recorder goes away.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    QCOMPARE(browser.urls, QList<QUrl>({QUrl(href)}));
    QVERIFY2(dialog->isVisible(), "following the link closed the dialog");
}

void TestDialogInteraction::aboutRunsModalWhileLiveViewAnimates()
{
    QScopedPointer<QDialog> settings(newDialog("settings"));
    auto *view = qobject_cast<QtCorvale *>(dialogPart(settings.data(), "live view"));
    auto *aboutButton = qobject_cast<QPushButton *>(dialogPart(settings.data(), "about button"));
    QVERIFY(view && aboutButton);
    int frames = 0;
    connect(view, &QOpenGLWidget::frameSwapped, this, [&frames] { ++frames; });
    settings->show();
    // The view must have drawn once before the click; otherwise a view that never started would
    // look like one stopped by the About box.
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, kInProcessMs);

    // The second click shows that the box opens again after closing and that the first one left no
    // box behind.
    for (int click = 1; click <= 2; ++click) {
        // The click runs the About box in a nested loop and returns when it
        // has closed; this timer watches it from inside that loop.
        QPointer<QtAbout> about;
        bool modal = false;
        // Stays -1 when the timer never sees a box, which no real frame count can be.
        int framesAtOpen = -1;
        int framesBehind = 0;
        int aboutsAlive = 0;
        QElapsedTimer open;
        QTimer watch;
        watch.setInterval(kPollMs);
        // Captures the locals by reference. They are declared before the timer or outlive the loop
        // body, and the timer is stopped before they are read.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *shown = qobject_cast<QtAbout *>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible())
                return;
            // True on the first tick that sees the box, so the facts about its opening are taken
            // once per click.
            if (!about) {
                about = shown;
                modal = shown->parentWidget() == settings.data() && shown->windowModality() == Qt::ApplicationModal;
                framesAtOpen = frames;
                // A box of an earlier click, even hidden, would still be a window.
                const QWidgetList windows = QApplication::topLevelWidgets();
                aboutsAlive = int(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *window) {
                    return qobject_cast<QtAbout *>(window) != nullptr;
                }));
                open.start();
            }
            framesBehind = frames - framesAtOpen;
            // With 12 frames at opening, the box is closed once the count reaches 15. The time
            // limit closes it too, so a stalled view ends in a failed check instead of a loop that
            // never returns.
            if (framesBehind >= kFramesBehindAbout || open.hasExpired(kInProcessMs))
                qobject_cast<QPushButton *>(dialogPart(shown, "ok button"))->click();
        });
        watch.start();
        aboutButton->click();
        watch.stop();

        QVERIFY2(framesAtOpen >= 0, "no About box appeared");
        QVERIFY2(modal, "the About box is not an application-modal child of the settings dialog");
        QVERIFY2(framesBehind >= kFramesBehindAbout,
                 qPrintable(QStringLiteral("the live view drew %1 frames in %2 ms behind the About box")
                                .arg(framesBehind)
                                .arg(open.elapsed())));
        QVERIFY2(
            aboutsAlive == 1,
            qPrintable(QStringLiteral("click %1 found %2 About boxes alive, expected 1").arg(click).arg(aboutsAlive)));
        // QPointer turns null when its object is deleted, so a box that was merely hidden fails
        // here.
        QVERIFY2(!about, "the About box outlived its closing");
        QVERIFY2(settings->isVisible(), "closing the About box closed the settings dialog");
    }
}

QTEST_MAIN(TestDialogInteraction)
#include "tst_dialoginteraction.moc"
