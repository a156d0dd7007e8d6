// SPDX-License-Identifier: MIT
// The dialogs as windows: their flags, titles and fixed size.
#include "dialogparts.h"
#include "dialogtestmain.h"
#include "programrun.h"
#include "showndialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// Asks a copy of this test, started under another file name, for its titles.
static const char kPrintTitles[] = "--print-group-box-titles";

// Checks the settings and about dialogs, built in this process by their kind name, for window
// flags, titles, fixed size and the live view's size. One test works through a second process
// instead: it links the test's own executable under another file name and starts that link with
// kPrintTitles. In the copy, main sees the argument before any test runs, prints the group box
// titles and returns, and the parent compares the printed text.
class TestDialogWindow : public QObject
{
    Q_OBJECT

private slots:
    void windowFlagsAndTitles_data();
    void windowFlagsAndTitles();
    void groupBoxTitleFollowsExecutableName_data();
    void groupBoxTitleFollowsExecutableName();
    void sizeIsFixedAtThePreferredSize_data();
    void sizeIsFixedAtThePreferredSize();
    void settingsDialogFollowsTheLiveView();
};

void TestDialogWindow::windowFlagsAndTitles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::newRow("settings") << "settings"
                              << "QtSettings"
                              << "Settings";
    QTest::newRow("about") << "about"
                           << "QtAbout"
                           << "About";
}

void TestDialogWindow::windowFlagsAndTitles()
{
    QFETCH(QString, kind);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QScopedPointer<QDialog> dialog(newDialog(kind));

    // No close-button hint: the title bar's close box stays disabled.
    const Qt::WindowFlags expected = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    // The whole value is compared, so an extra flag fails just as a missing one does.
    QVERIFY2(dialog->windowFlags() == expected,
             qPrintable(QStringLiteral("window flags 0x%1, expected 0x%2")
                            .arg(int(dialog->windowFlags()), 0, 16)
                            .arg(int(expected), 0, 16)));
    QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), className);
    QCOMPARE(dialog->windowTitle(), title);
    // The cast gives null both for a null part and for a part of another class, so the check below
    // must come before the title is read.
    auto *groupBox = qobject_cast<QGroupBox *>(dialogPart(dialog.data(), "group box"));
    QVERIFY(groupBox);
    QCOMPARE(groupBox->title(), QStringLiteral(" Corvale "));
}

// The expected title is the file name up to its first dot, case kept, with a space on either side:
// "Night.Sky.scr" gives " Night ", and a name without a dot is used whole.
void TestDialogWindow::groupBoxTitleFollowsExecutableName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
    QTest::newRow("Corvale.scr") << "Corvale.scr"
                                 << " Corvale ";
    QTest::newRow("several dots") << "Night.Sky.scr"
                                  << " Night ";
    QTest::newRow("no dot") << "corvale"
                            << " corvale ";
}

void TestDialogWindow::groupBoxTitleFollowsExecutableName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);

    // The toolkit takes the name from argv[0], so this test starts itself
    // through a link of that name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(fileName);
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));

    // Declared after dir, so it is destroyed before the temporary folder that holds its executable
    // link is removed.
    ProgramRun child(link, {QLatin1String(kPrintTitles)});
    QString failure;
    QVERIFY2(child.expectExit(0, kWindowMs, &failure), qPrintable(failure));
    const QString output = QString::fromUtf8(child.standardOutput());
    // One arg() call fills both places marked %1: the title " Night " gives "settings [ Night ]"
    // and "about [ Night ]", each on its own line.
    const QString expected = QStringLiteral("settings [%1]\nabout [%1]\n").arg(title);
    QCOMPARE(output, expected);
}

void TestDialogWindow::sizeIsFixedAtThePreferredSize_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("settings") << "settings";
    QTest::newRow("about") << "about";
}

void TestDialogWindow::sizeIsFixedAtThePreferredSize()
{
    QFETCH(QString, kind);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());
    QDialog *dialog = shown.dialog();

    const QSize size = dialog->size();
    QCOMPARE(size, dialog->sizeHint());
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    // Qt clamps a resize between the minimum and maximum size. Both equal size here, so asking for
    // 40 by 30 pixels more must change nothing.
    dialog->resize(size + QSize(40, 30));
    QCOMPARE(dialog->size(), size);
}

// The live view gets at least its preferred size, and exactly its
// preferred height: the dialog follows the view.
void TestDialogWindow::settingsDialogFollowsTheLiveView()
{
    ShownDialog shown("settings");
    QVERIFY(shown.isExposed());
    QWidget *view = shown.part("live view");
    QVERIFY(view);
    QCOMPARE(view->height(), view->sizeHint().height());
    QVERIFY2(view->width() >= view->sizeHint().width(),
             qPrintable(QStringLiteral("view %1 wide, prefers %2").arg(view->width()).arg(view->sizeHint().width())));
}

// The copy started under another name prints both titles and ends.
static int printGroupBoxTitles()
{
    // Buffered text is flushed when the stream is destroyed on return, before the process ends.
    QTextStream out(stdout);
    for (const char *kind : {"settings", "about"}) {
        QScopedPointer<QDialog> dialog(newDialog(QLatin1String(kind)));
        auto *groupBox = qobject_cast<QGroupBox *>(dialogPart(dialog.data(), "group box"));
        // A missing group box prints "none", so the parent fails on a readable difference instead
        // of on a crashed child.
        out << kind << " [" << (groupBox ? groupBox->title() : QStringLiteral("none")) << "]\n";
    }
    return 0;
}

int main(int argc, char *argv[])
{
    // Exactly one argument, and this one, selects the printing copy; other command lines go on to
    // the test runner. The QApplication has to exist before a dialog is built.
    if (argc == 2 && qstrcmp(argv[1], kPrintTitles) == 0) {
        QApplication app(argc, argv);
        return printGroupBoxTitles();
    }
    return runAsTheProgram<TestDialogWindow>(argc, argv, ButtonOrder::Windows);
}

#include "tst_dialogwindow.moc"
