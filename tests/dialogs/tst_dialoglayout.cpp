// SPDX-License-Identifier: MIT
#include "dialogparts.h"
#include "programrun.h"
#include "showndialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QProxyStyle>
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

constexpr int kCentreTolerancePx = 2; // text centred to within antialiasing and odd widths
constexpr int kEdgeTolerancePx = 3;   // glyphs' side bearings at a text's left edge
constexpr int kLineThicknessPx = 3;   // a sunken line is two pixels high

// The button order of the Windows rules, which the design describes.
class WindowsButtonOrder : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
    void windowFlagsAndTitles_data();
    void windowFlagsAndTitles();
    void groupBoxTitleFollowsExecutableName_data();
    void groupBoxTitleFollowsExecutableName();
    void partsShowInsideWithoutOverlap_data();
    void partsShowInsideWithoutOverlap();
    void partsReadFromTopToBottom_data();
    void partsReadFromTopToBottom();
    void settingsTextsLineUpWithTheLiveView();
    void tuneLinkSitsCentredRightUnderTheGroupBox();
    void aboutLinesAreCentredInTheirBox();
    void separatorIsALineAcrossTheText();
    void aboutLinesHaveTheirFonts_data();
    void aboutLinesHaveTheirFonts();
    void buttonsShowTheirTextsAndIconsInOrder_data();
    void buttonsShowTheirTextsAndIconsInOrder();
    void sizeIsFixedAtThePreferredSize_data();
    void sizeIsFixedAtThePreferredSize();
    void settingsDialogFollowsTheLiveView();
};

static QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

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

    ProgramRun child(link, {QLatin1String(kPrintTitles)});
    QString failure;
    QVERIFY2(child.expectExit(0, kWindowMs, &failure), qPrintable(failure));
    const QString output = QString::fromUtf8(child.standardOutput());
    const QString expected = QStringLiteral("settings [%1]\nabout [%1]\n").arg(title);
    QCOMPARE(output, expected);
}

void TestDialogLayout::partsShowInsideWithoutOverlap_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("holder"); // empty: the dialog itself
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("settings") << "settings" << QString() << QStringList{"group box", "tune link", "button box"};
    QTest::newRow("settings: group box") << "settings"
                                         << "group box" << QStringList{"build age", "system", "live view"};
    QTest::newRow("settings: button box") << "settings"
                                          << "button box" << QStringList{"ok button", "about button"};
    QTest::newRow("about") << "about" << QString() << QStringList{"group box", "button box"};
    QTest::newRow("about: group box") << "about"
                                      << "group box" << QStringList{"author",    "thesis",    "credit",
                                                                    "separator", "quotation", "attribution"};
    QTest::newRow("about: button box") << "about"
                                       << "button box" << QStringList{"ok button"};
}

// Each part shown and inside what holds it; no two of them overlap.
void TestDialogLayout::partsShowInsideWithoutOverlap()
{
    QFETCH(QString, kind);
    QFETCH(QString, holder);
    QFETCH(QStringList, parts);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());

    const QRect inside = holder.isEmpty() ? shown.dialog()->rect() : shown.placeOf(holder);
    QVERIFY2(!inside.isEmpty(), qPrintable("no single " + holder));
    for (int i = 0; i < parts.size(); ++i) {
        QWidget *widget = shown.part(parts.at(i));
        QVERIFY2(widget, qPrintable("no single " + parts.at(i)));
        QVERIFY2(widget->isVisible(), qPrintable(parts.at(i) + " is not shown"));
        const QRect place = shown.placeOf(parts.at(i));
        QVERIFY2(!place.isEmpty() && inside.contains(place),
                 qPrintable(
                     QStringLiteral("%1 at %2 is not inside %3").arg(parts.at(i), describe(place), describe(inside))));
        for (int j = 0; j < i; ++j) {
            QVERIFY2(!place.intersects(shown.placeOf(parts.at(j))),
                     qPrintable(QStringLiteral("%1 overlaps %2").arg(parts.at(i), parts.at(j))));
        }
    }
}

void TestDialogLayout::partsReadFromTopToBottom_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("settings") << "settings"
                              << QStringList{"build age", "system", "live view", "tune link", "button box"};
    QTest::newRow("about") << "about" << QStringList{"author",    "thesis",      "credit",    "separator",
                                                     "quotation", "attribution", "button box"};
}

void TestDialogLayout::partsReadFromTopToBottom()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, parts);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());

    for (int i = 1; i < parts.size(); ++i) {
        const QRect upper = shown.placeOf(parts.at(i - 1));
        const QRect lower = shown.placeOf(parts.at(i));
        QVERIFY2(!upper.isNull() && !lower.isNull(), qPrintable(parts.at(i - 1) + " or " + parts.at(i) + " missing"));
        QVERIFY2(upper.bottom() < lower.top(),
                 qPrintable(QStringLiteral("%1 (%2) is not above %3 (%4)")
                                .arg(parts.at(i - 1), describe(upper), parts.at(i), describe(lower))));
    }
}

// The two lines of text start where the live view does, and the view
// below them is at least as wide as either.
void TestDialogLayout::settingsTextsLineUpWithTheLiveView()
{
    ShownDialog shown("settings");
    QVERIFY(shown.isExposed());
    const QRect view = shown.placeOf("live view");
    QVERIFY(!view.isNull());
    for (const char *line : {"build age", "system"}) {
        const QRect ink = shown.inkOf(line);
        QVERIFY2(!ink.isNull(), qPrintable(QStringLiteral("the %1 line shows no text").arg(QLatin1String(line))));
        QVERIFY2(ink.left() >= view.left() && ink.left() <= view.left() + kEdgeTolerancePx,
                 qPrintable(QStringLiteral("the %1 text starts at x = %2, the live view at %3")
                                .arg(QLatin1String(line))
                                .arg(ink.left())
                                .arg(view.left())));
        QVERIFY2(ink.right() <= view.right(),
                 qPrintable(QStringLiteral("the %1 text reaches past the live view").arg(QLatin1String(line))));
    }
}

// The empty grid row between them takes no space: the link is as close to
// the group box as the buttons are to the link.
void TestDialogLayout::tuneLinkSitsCentredRightUnderTheGroupBox()
{
    ShownDialog shown("settings");
    QVERIFY(shown.isExposed());
    const QRect box = shown.placeOf("group box");
    const QRect link = shown.placeOf("tune link");
    const QRect buttons = shown.placeOf("button box");
    const QRect ink = shown.inkOf("tune link");
    QVERIFY(!box.isNull() && !link.isNull() && !buttons.isNull() && !ink.isNull());

    QVERIFY2(qAbs(ink.center().x() - box.center().x()) <= kCentreTolerancePx,
             qPrintable(QStringLiteral("link text centred at x = %1, the group box at %2")
                            .arg(ink.center().x())
                            .arg(box.center().x())));
    const int gapAbove = link.top() - box.bottom();
    const int gapBelow = buttons.top() - link.bottom();
    QVERIFY2(gapAbove <= gapBelow,
             qPrintable(QStringLiteral("%1 px between group box and link, %2 px between link and buttons")
                            .arg(gapAbove)
                            .arg(gapBelow)));
}

void TestDialogLayout::aboutLinesAreCentredInTheirBox()
{
    ShownDialog shown("about");
    QVERIFY(shown.isExposed());
    const QRect box = shown.placeOf("group box");
    QVERIFY(!box.isNull());
    for (const char *line : {"author", "thesis", "credit", "quotation", "attribution"}) {
        const QRect ink = shown.inkOf(line);
        QVERIFY2(!ink.isNull(), qPrintable(QStringLiteral("the %1 line shows no text").arg(QLatin1String(line))));
        QVERIFY2(qAbs(ink.center().x() - box.center().x()) <= kCentreTolerancePx,
                 qPrintable(QStringLiteral("the %1 text is centred at x = %2, its box at %3")
                                .arg(QLatin1String(line))
                                .arg(ink.center().x())
                                .arg(box.center().x())));
    }
}

void TestDialogLayout::separatorIsALineAcrossTheText()
{
    ShownDialog shown("about");
    QVERIFY(shown.isExposed());
    const QRect line = shown.inkOf("separator");
    QVERIFY2(!line.isNull(), "the separator draws nothing");
    QVERIFY2(line.height() <= kLineThicknessPx, qPrintable("the separator is no thin line: " + describe(line)));
    QRect text;
    for (const char *label : {"author", "thesis", "credit", "quotation", "attribution"})
        text |= shown.inkOf(label);
    QVERIFY2(line.left() <= text.left() && line.right() >= text.right(),
             qPrintable(QStringLiteral("the line spans %1, the text %2").arg(describe(line), describe(text))));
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

void TestDialogLayout::buttonsShowTheirTextsAndIconsInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("buttons"); // from left to right
    QTest::addColumn<QStringList>("texts");   // without their shortcut marks
    QTest::addColumn<QList<int>>("icons");
    QTest::newRow("settings") << "settings" << QStringList{"ok button", "about button"} << QStringList{"OK", "About..."}
                              << QList<int>{QStyle::SP_DialogOkButton, QStyle::SP_DialogHelpButton};
    QTest::newRow("about") << "about" << QStringList{"ok button"} << QStringList{"OK"}
                           << QList<int>{QStyle::SP_DialogOkButton};
}

// In the order of the Windows rules: OK first, then About...
void TestDialogLayout::buttonsShowTheirTextsAndIconsInOrder()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, icons);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());
    auto *box = qobject_cast<QDialogButtonBox *>(shown.part("button box"));
    QVERIFY(box);
    QCOMPARE(box->buttons().size(), buttons.size());

    QRect previous;
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = qobject_cast<QPushButton *>(shown.part(buttons.at(i)));
        QVERIFY2(button, qPrintable("no single " + buttons.at(i)));
        QCOMPARE(button->text().remove(QLatin1Char('&')), texts.at(i));
        const QIcon icon = QApplication::style()->standardIcon(QStyle::StandardPixmap(icons.at(i)));
        QVERIFY(!icon.isNull());
        QCOMPARE(button->icon().pixmap(16).toImage(), icon.pixmap(16).toImage());

        const QRect place = shown.placeOf(buttons.at(i));
        if (i > 0) {
            QVERIFY2(place.top() == previous.top() && place.left() > previous.right(),
                     qPrintable(QStringLiteral("%1 at %2 is not right of %3 at %4")
                                    .arg(texts.at(i), describe(place), texts.at(i - 1), describe(previous))));
        }
        previous = place;
    }
}

void TestDialogLayout::sizeIsFixedAtThePreferredSize_data()
{
    addKinds();
}

void TestDialogLayout::sizeIsFixedAtThePreferredSize()
{
    QFETCH(QString, kind);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());
    QDialog *dialog = shown.dialog();

    const QSize size = dialog->size();
    QCOMPARE(size, dialog->sizeHint());
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    dialog->resize(size + QSize(40, 30));
    QCOMPARE(dialog->size(), size);
}

// The live view gets at least its preferred size, and exactly its
// preferred height: the dialog follows the view.
void TestDialogLayout::settingsDialogFollowsTheLiveView()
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
    QApplication::setStyle(new WindowsButtonOrder);
    TestDialogLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialoglayout.moc"
