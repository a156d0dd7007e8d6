// SPDX-License-Identifier: MIT
#include "dialogparts.h"
#include "qtcorvale.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopedPointer>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// The name the toolkit sees in argv[0] when this test starts itself.
static const char kProgramName[] = "Corvale.scr";
// Asks a copy of this test, started under another file name, for its titles.
static const char kPrintTitles[] = "--print-group-box-titles";

class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void windowFlagsAndTitles_data();
    void windowFlagsAndTitles();
    void groupBoxTitleFollowsExecutableName_data();
    void groupBoxTitleFollowsExecutableName();
    void widgetsSitInTheirCells_data();
    void widgetsSitInTheirCells();
    void aboutLinesHaveTheirFonts_data();
    void aboutLinesHaveTheirFonts();
    void buttonsHaveRolesIconsAndOrder_data();
    void buttonsHaveRolesIconsAndOrder();
    void sizeIsFixedAtThePreferredSize_data();
    void sizeIsFixedAtThePreferredSize();
};

static void addKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("settings") << "settings";
    QTest::newRow("about") << "about";
}

void TestDialogLayout::windowFlagsAndTitles_data()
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

void TestDialogLayout::windowFlagsAndTitles()
{
    QFETCH(QString, kind);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QScopedPointer<QDialog> dialog(newDialog(kind));

    // No close-button hint: the title bar's close box stays disabled.
    const Qt::WindowFlags expected = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    QVERIFY2(dialog->windowFlags() == expected,
             qPrintable(QStringLiteral("window flags 0x%1, expected 0x%2")
                            .arg(int(dialog->windowFlags()), 0, 16)
                            .arg(int(expected), 0, 16)));
    QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), className);
    QCOMPARE(dialog->windowTitle(), title);
    auto *groupBox = qobject_cast<QGroupBox *>(dialogPart(dialog.data(), "group box"));
    QVERIFY(groupBox);
    QCOMPARE(groupBox->title(), QStringLiteral(" Corvale "));
}

void TestDialogLayout::groupBoxTitleFollowsExecutableName_data()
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

void TestDialogLayout::groupBoxTitleFollowsExecutableName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, title);

    // The toolkit takes the name from argv[0], so this test starts itself
    // through a link of that name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath(fileName);
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), link));

    QProcess child;
    child.start(link, {QLatin1String(kPrintTitles)});
    QVERIFY2(child.waitForFinished(60000), "the copy under the new name did not finish");
    QCOMPARE(child.exitCode(), 0);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const QString expected = QStringLiteral("settings [%1]\nabout [%1]\n").arg(title);
    QCOMPARE(output, expected);
}

void TestDialogLayout::widgetsSitInTheirCells_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("inGroupBox");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("columnSpan");
    QTest::addColumn<int>("gridColumns");
    QTest::addColumn<int>("cellAlignment");
    QTest::addColumn<int>("textAlignment"); // -1: not a label

    const int fill = 0;
    const int centre = Qt::AlignCenter;
    const int labelDefault = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("settings: group box") << "settings"
                                         << "group box" << false << 0 << 0 << 1 << 1 << 1 << fill << -1;
    QTest::newRow("settings: build age") << "settings"
                                         << "build age" << true << 0 << 0 << 1 << 2 << 2 << fill << labelDefault;
    QTest::newRow("settings: system") << "settings"
                                      << "system" << true << 1 << 0 << 1 << 2 << 2 << fill << labelDefault;
    QTest::newRow("settings: live view") << "settings"
                                         << "live view" << true << 2 << 0 << 1 << 2 << 2 << fill << -1;
    QTest::newRow("settings: tune link") << "settings"
                                         << "tune link" << false << 2 << 0 << 1 << 1 << 1 << centre << labelDefault;
    QTest::newRow("settings: button box") << "settings"
                                          << "button box" << false << 3 << 0 << 1 << 1 << 1 << fill << -1;

    QTest::newRow("about: group box") << "about"
                                      << "group box" << false << 0 << 0 << 1 << 1 << 1 << fill << -1;
    QTest::newRow("about: author") << "about"
                                   << "author" << true << 0 << 0 << 1 << 1 << 1 << fill << centre;
    QTest::newRow("about: thesis") << "about"
                                   << "thesis" << true << 1 << 0 << 1 << 1 << 1 << fill << centre;
    QTest::newRow("about: credit") << "about"
                                   << "credit" << true << 2 << 0 << 1 << 1 << 1 << fill << centre;
    QTest::newRow("about: separator") << "about"
                                      << "separator" << true << 3 << 0 << 1 << 1 << 1 << fill << -1;
    QTest::newRow("about: quotation") << "about"
                                      << "quotation" << true << 4 << 0 << 1 << 1 << 1 << fill << centre;
    QTest::newRow("about: attribution") << "about"
                                        << "attribution" << true << 5 << 0 << 1 << 1 << 1 << fill << centre;
    QTest::newRow("about: button box") << "about"
                                       << "button box" << false << 1 << 0 << 1 << 1 << 1 << fill << -1;
}

void TestDialogLayout::widgetsSitInTheirCells()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(bool, inGroupBox);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowSpan);
    QFETCH(int, columnSpan);
    QFETCH(int, gridColumns);
    QFETCH(int, cellAlignment);
    QFETCH(int, textAlignment);
    QScopedPointer<QDialog> dialog(newDialog(kind));

    QWidget *widget = dialogPart(dialog.data(), part);
    QVERIFY2(widget, qPrintable(QStringLiteral("no single %1 in the %2 dialog").arg(part, kind)));
    QWidget *parent = inGroupBox ? dialogPart(dialog.data(), "group box") : dialog.data();
    QCOMPARE(widget->parentWidget(), parent);

    auto *grid = qobject_cast<QGridLayout *>(parent->layout());
    QVERIFY2(grid, "the parent is not laid out by a grid");
    const int index = grid->indexOf(widget);
    QVERIFY2(index >= 0, "the widget is not in its parent's grid");
    int r = -1, c = -1, rs = -1, cs = -1;
    grid->getItemPosition(index, &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c, rs, cs}), QList<int>({row, column, rowSpan, columnSpan}));
    QCOMPARE(grid->columnCount(), gridColumns);
    QCOMPARE(int(grid->itemAt(index)->alignment()), cellAlignment);
    if (auto *label = qobject_cast<QLabel *>(widget))
        QCOMPARE(int(label->alignment()), textAlignment);
    else
        QCOMPARE(-1, textAlignment);
}

void TestDialogLayout::aboutLinesHaveTheirFonts_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("italic");
    QTest::newRow("author, bold") << "author" << int(QFont::Bold) << false;
    QTest::newRow("thesis") << "thesis" << int(QFont::Normal) << false;
    QTest::newRow("credit") << "credit" << int(QFont::Normal) << false;
    QTest::newRow("quotation, italic") << "quotation" << int(QFont::Normal) << true;
    QTest::newRow("attribution") << "attribution" << int(QFont::Normal) << false;
}

void TestDialogLayout::aboutLinesHaveTheirFonts()
{
    QFETCH(QString, part);
    QFETCH(int, weight);
    QFETCH(bool, italic);
    QScopedPointer<QDialog> dialog(newDialog("about"));

    QWidget *label = dialogPart(dialog.data(), part);
    QVERIFY(label);
    // Only weight or style change; family and size stay those of the box.
    QFont expected = dialogPart(dialog.data(), "group box")->font();
    expected.setWeight(QFont::Weight(weight));
    expected.setItalic(italic);
    QCOMPARE(label->font().toString(), expected.toString());
}

void TestDialogLayout::buttonsHaveRolesIconsAndOrder_data()
{
    addKinds();
}

void TestDialogLayout::buttonsHaveRolesIconsAndOrder()
{
    QFETCH(QString, kind);
    QScopedPointer<QDialog> dialog(newDialog(kind));
    auto *box = qobject_cast<QDialogButtonBox *>(dialogPart(dialog.data(), "button box"));
    QVERIFY(box);
    QCOMPARE(box->orientation(), Qt::Horizontal);
    QStyle *style = QApplication::style();

    auto *ok = qobject_cast<QPushButton *>(dialogPart(dialog.data(), "ok button"));
    QVERIFY2(ok, "no single button with the accept role");
    QCOMPARE(ok, box->button(QDialogButtonBox::Ok));
    const QIcon okIcon = style->standardIcon(QStyle::SP_DialogOkButton);
    QVERIFY(!okIcon.isNull());
    QCOMPARE(ok->icon().pixmap(16).toImage(), okIcon.pixmap(16).toImage());

    auto *about = qobject_cast<QPushButton *>(dialogPart(dialog.data(), "about button"));
    if (kind == QLatin1String("about")) {
        QCOMPARE(box->buttons().size(), 1);
        return;
    }
    QCOMPARE(box->buttons().size(), 2);
    QVERIFY2(about, "no single button with no role");
    QCOMPARE(about->text(), QStringLiteral("About..."));
    const QIcon helpIcon = style->standardIcon(QStyle::SP_DialogHelpButton);
    QVERIFY(!helpIcon.isNull());
    QCOMPARE(about->icon().pixmap(16).toImage(), helpIcon.pixmap(16).toImage());

    // The box places buttons by role after the platform's rules; under the
    // Windows rules the accept role comes first.
    layOut(dialog.data());
    if (style->styleHint(QStyle::SH_DialogButtonLayout, nullptr, box) == QDialogButtonBox::WinLayout)
        QVERIFY2(ok->x() < about->x(), "OK is not left of About...");
}

void TestDialogLayout::sizeIsFixedAtThePreferredSize_data()
{
    addKinds();
}

void TestDialogLayout::sizeIsFixedAtThePreferredSize()
{
    QFETCH(QString, kind);
    QScopedPointer<QDialog> dialog(newDialog(kind));

    const QSize size = dialog->size();
    QCOMPARE(size, dialog->sizeHint());
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    dialog->resize(size + QSize(40, 30));
    QCOMPARE(dialog->size(), size);

    if (kind != QLatin1String("settings"))
        return;
    // The live view gets at least its preferred size, and exactly its
    // preferred height: the dialog follows the view.
    layOut(dialog.data());
    QWidget *view = dialogPart(dialog.data(), "live view");
    QVERIFY(view);
    QCOMPARE(view->height(), view->sizeHint().height());
    QVERIFY2(view->width() >= view->sizeHint().width(),
             qPrintable(QStringLiteral("view %1 wide, prefers %2").arg(view->width()).arg(view->sizeHint().width())));
}

// The copy started under another name prints both titles and ends.
static int printGroupBoxTitles()
{
    QTextStream out(stdout);
    for (const char *kind : {"settings", "about"}) {
        QScopedPointer<QDialog> dialog(newDialog(QLatin1String(kind)));
        auto *groupBox = qobject_cast<QGroupBox *>(dialogPart(dialog.data(), "group box"));
        out << kind << " [" << (groupBox ? groupBox->title() : QStringLiteral("none")) << "]\n";
    }
    return 0;
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], kPrintTitles) == 0) {
        QApplication app(argc, argv);
        return printGroupBoxTitles();
    }

    char programName[sizeof kProgramName];
    qstrcpy(programName, kProgramName);
    argv[0] = programName;
    QApplication app(argc, argv);
    TestDialogLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialoglayout.moc"
