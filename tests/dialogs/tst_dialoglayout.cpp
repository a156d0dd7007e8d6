// SPDX-License-Identifier: MIT
// Where the dialogs' parts are, as the user sees them, and how they look.
#include "dialogparts.h"
#include "dialogtestmain.h"
#include "showndialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QStyle>
#include <QTest>

// Checks where the parts of the settings and About dialogs lie, which fonts they use and what
// their buttons show. Most tests open a ShownDialog, wait until it is exposed and then ask for two
// kinds of rectangle: placeOf for a part's widget and inkOf for what is drawn in it. Widget
// rectangles decide containment, overlap and order; drawn ones decide alignment, because a label
// may be wider than its text. The font test reads properties from a dialog it never shows. The
// tests run through a main of their own, which asks for the Windows button order that the button
// test expects.
constexpr int kCentreTolerancePx = 2; // text centred to within antialiasing and odd widths
constexpr int kEdgeTolerancePx = 3;   // glyphs' side bearings at a text's left edge
constexpr int kLineThicknessPx = 3;   // a sunken line is two pixels high

class TestDialogLayout : public QObject
{
    Q_OBJECT

private slots:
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
};

// Size first, then the top left corner, for failure messages: a rectangle 80 wide and 20 high at x
// 5, y 7 reads "80x20 at (5, 7)".
static QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2 at (%3, %4)").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// Each row names the parts directly inside one holder. A box and its own contents never share a
// row as parts, since they overlap by design.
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

    // The dialog's own rectangle starts at (0, 0), the coordinates in which placeOf answers, so
    // both kinds of holder compare with the parts in the same way.
    const QRect inside = holder.isEmpty() ? shown.dialog()->rect() : shown.placeOf(holder);
    // A holder that was not found is reported here, before its parts get blamed for lying outside
    // it.
    QVERIFY2(!inside.isEmpty(), qPrintable("no single " + holder));
    for (int i = 0; i < parts.size(); ++i) {
        QWidget *widget = shown.part(parts.at(i));
        QVERIFY2(widget, qPrintable("no single " + parts.at(i)));
        QVERIFY2(widget->isVisible(), qPrintable(parts.at(i) + " is not shown"));
        const QRect place = shown.placeOf(parts.at(i));
        QVERIFY2(!place.isEmpty() && inside.contains(place),
                 qPrintable(
                     QStringLiteral("%1 at %2 is not inside %3").arg(parts.at(i), describe(place), describe(inside))));
        // Comparing with the earlier parts only takes each pair once: for three parts, 1 with 0,
        // then 2 with 0 and 1.
        for (int j = 0; j < i; ++j) {
            // QRect::intersects needs a shared pixel, so parts that merely touch pass.
            QVERIFY2(!place.intersects(shown.placeOf(parts.at(j))),
                     qPrintable(QStringLiteral("%1 overlaps %2").arg(parts.at(i), parts.at(j))));
        }
    }
}

// Unlike the containment rows, these run across the holders: the contents of the group box come
// first, then the parts below it.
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

    // Checking neighbours is enough for the whole column, because each part must end before the
    // next one begins.
    for (int i = 1; i < parts.size(); ++i) {
        const QRect upper = shown.placeOf(parts.at(i - 1));
        const QRect lower = shown.placeOf(parts.at(i));
        QVERIFY2(!upper.isNull() && !lower.isNull(), qPrintable(parts.at(i - 1) + " or " + parts.at(i) + " missing"));
        // QRect::bottom() is the last row inside the rectangle. A part at y 10 with height 20 has
        // its bottom at 29, so the next may start at 30 but not at 29.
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
    // Both lines are measured by their drawn text, since the label's rectangle would hide an
    // indent or a different alignment inside it.
    for (const char *line : {"build age", "system"}) {
        const QRect ink = shown.inkOf(line);
        QVERIFY2(!ink.isNull(), qPrintable(QStringLiteral("the %1 line shows no text").arg(QLatin1String(line))));
        // The tolerance goes one way only: with the view at x = 20, text may start at 20 to 23,
        // while 19 already fails.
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

    // QRect::center() rounds to whole pixels, which is part of what the tolerance absorbs. Text
    // from x 41 to 160 has its centre at 100, a box from 10 to 189 at 99, and the difference of 1
    // passes.
    QVERIFY2(qAbs(ink.center().x() - box.center().x()) <= kCentreTolerancePx,
             qPrintable(QStringLiteral("link text centred at x = %1, the group box at %2")
                            .arg(ink.center().x())
                            .arg(box.center().x())));
    // Since bottom() is the last row inside, touching parts give 1 here, not 0. Both gaps carry
    // the same extra pixel, so comparing them stays fair: a box ending at 99 and a link at 106
    // give 7.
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
    // The separator is left out because it has no text; its extent has a test of its own.
    for (const char *line : {"author", "thesis", "credit", "quotation", "attribution"}) {
        const QRect ink = shown.inkOf(line);
        QVERIFY2(!ink.isNull(), qPrintable(QStringLiteral("the %1 line shows no text").arg(QLatin1String(line))));
        // Measured against the group box and not the label, so a label that is itself off centre
        // is caught as well.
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
    // Starts out null, and uniting a null rectangle with another gives the other. After the loop
    // it spans from the leftmost to the rightmost pixel of the five texts.
    QRect text;
    for (const char *label : {"author", "thesis", "credit", "quotation", "attribution"})
        text |= shown.inkOf(label);
    // Only the horizontal extent counts. The line may be wider than the widest text but must not
    // fall short of it on either side.
    QVERIFY2(line.left() <= text.left() && line.right() >= text.right(),
             qPrintable(QStringLiteral("the line spans %1, the text %2").arg(describe(line), describe(text))));
}

void TestDialogLayout::aboutLinesHaveTheirFonts_data()
{
    QTest::addColumn<QString>("part");
    // Held as an int in the table and cast back to QFont::Weight in the test.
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
    // Never shown: the fonts are read from the widgets' properties, so no window has to be
    // exposed.
    QScopedPointer<QDialog> dialog(newDialog("about"));

    QWidget *label = dialogPart(dialog.data(), part);
    QVERIFY(label);
    // Only weight or style change; family and size stay those of the box.
    QFont expected = dialogPart(dialog.data(), "group box")->font();
    expected.setWeight(QFont::Weight(weight));
    expected.setItalic(italic);
    // The string form covers family, size, weight and style in one comparison, and a failure
    // prints both fonts in full.
    QCOMPARE(label->font().toString(), expected.toString());
}

void TestDialogLayout::buttonsShowTheirTextsAndIconsInOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("buttons"); // from left to right
    QTest::addColumn<QStringList>("texts");   // without their shortcut marks
    // QStyle::StandardPixmap values stored as ints, in the order of the buttons.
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
    // Comes before the lookups by name, which would not notice a button beyond the expected ones.
    QCOMPARE(box->buttons().size(), buttons.size());

    QRect previous;
    for (int i = 0; i < buttons.size(); ++i) {
        auto *button = qobject_cast<QPushButton *>(shown.part(buttons.at(i)));
        QVERIFY2(button, qPrintable("no single " + buttons.at(i)));
        // text() returns a copy, so removing the shortcut mark leaves the button unchanged: "&OK"
        // compares as "OK".
        QCOMPARE(button->text().remove(QLatin1Char('&')), texts.at(i));
        const QIcon icon = QApplication::style()->standardIcon(QStyle::StandardPixmap(icons.at(i)));
        // Without an icon from the style, two empty images would compare equal and the next check
        // would prove nothing.
        QVERIFY(!icon.isNull());
        // QIcon has no comparison of its own, so both icons are rendered at 16 pixels and compared
        // as images.
        QCOMPARE(button->icon().pixmap(16).toImage(), icon.pixmap(16).toImage());

        const QRect place = shown.placeOf(buttons.at(i));
        if (i > 0) {
            // An equal top edge puts both buttons in one row; starting after the previous right
            // edge keeps them apart and in order.
            QVERIFY2(place.top() == previous.top() && place.left() > previous.right(),
                     qPrintable(QStringLiteral("%1 at %2 is not right of %3 at %4")
                                    .arg(texts.at(i), describe(place), texts.at(i - 1), describe(previous))));
        }
        // Read in the next pass only; the first button has no left neighbour, hence the check for
        // i > 0 above.
        previous = place;
    }
}

int main(int argc, char *argv[])
{
    // QDialogButtonBox arranges its buttons by the platform's convention, so the order is fixed
    // here for the left-to-right checks to hold on any desktop.
    return runAsTheProgram<TestDialogLayout>(argc, argv, ButtonOrder::Windows);
}

#include "tst_dialoglayout.moc"
