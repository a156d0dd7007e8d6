// SPDX-License-Identifier: MIT
#include "dialogparts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QTest>
#include <QTranslator>
#include <QUrlQuery>

// Marks every text it is asked for with the context of the lookup, so a test
// sees which texts went through translation and under which class name.
class MarkingTranslator : public QTranslator
{
public:
    // A QTranslator with no loaded file counts as empty, and installTranslator() returns false for
    // an empty one, which would fail the test that installs it.
    bool isEmpty() const override { return false; }
    // Puts the context in braces before the source text: context "QtAbout" with text "Hello" gives
    // "{QtAbout}Hello". The disambiguation and the plural count are ignored. It never returns a
    // null string, so no lookup falls through to another translator.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QStringLiteral("{%1}").arg(QLatin1String(context)) + QString::fromUtf8(sourceText);
    }
};

// Reads texts and label properties from dialogs that are never shown. Each test builds its own
// dialog with newDialog and finds the parts by name with dialogPart.
class TestDialogTexts : public QObject
{
    Q_OBJECT

private slots:
    void labelsHaveTheirTextFormats_data();
    void labelsHaveTheirTextFormats();
    void tuneLinkShowsMusicCharacters();
    void thesisLinkNamesItsAuthor();
    void linksLeadToPlainHttpsPages_data();
    void linksLeadToPlainHttpsPages();
    void textsPassThroughTranslation_data();
    void textsPassThroughTranslation();
};

void TestDialogTexts::labelsHaveTheirTextFormats_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    // Selects which of the two sets of label properties the test expects.
    QTest::addColumn<bool>("link");
    QTest::newRow("settings: build age") << "settings"
                                         << "build age" << false;
    QTest::newRow("settings: system") << "settings"
                                      << "system" << false;
    QTest::newRow("settings: tune link") << "settings"
                                         << "tune link" << true;
    QTest::newRow("about: author") << "about"
                                   << "author" << false;
    QTest::newRow("about: thesis") << "about"
                                   << "thesis" << true;
    QTest::newRow("about: credit") << "about"
                                   << "credit" << true;
    QTest::newRow("about: quotation") << "about"
                                      << "quotation" << false;
    QTest::newRow("about: attribution") << "about"
                                        << "attribution" << false;
}

void TestDialogTexts::labelsHaveTheirTextFormats()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(bool, link);
    QScopedPointer<QDialog> dialog(newDialog(kind));
    auto *label = qobject_cast<QLabel *>(dialogPart(dialog.data(), part));
    // Fails both when the part was not found and when it is something other than a QLabel, since
    // the cast gives null in either case.
    QVERIFY2(label, qPrintable(QStringLiteral("no single %1 label").arg(part)));

    if (link) {
        // Selectable, links reachable by mouse and keyboard, opened outside.
        QCOMPARE(label->textFormat(), Qt::RichText);
        QCOMPARE(label->textInteractionFlags(), Qt::TextBrowserInteraction);
        QVERIFY(label->openExternalLinks());
    } else {
        // An untouched label supplies the expected flags, so the check follows the toolkit's own
        // default instead of a copy of it.
        const QLabel plain;
        QCOMPARE(label->textFormat(), Qt::AutoText);
        QCOMPARE(label->textInteractionFlags(), plain.textInteractionFlags());
        QVERIFY(!label->openExternalLinks());
        // Qt::AutoText decides by the content whether a text is markup. Without a '<' the text
        // holds no tag and is shown as it stands.
        QVERIFY2(!label->text().contains(QLatin1Char('<')), qPrintable(label->text()));
    }
}

void TestDialogTexts::tuneLinkShowsMusicCharacters()
{
    QScopedPointer<QDialog> dialog(newDialog("settings"));
    auto *label = qobject_cast<QLabel *>(dialogPart(dialog.data(), "tune link"));
    QVERIFY(label);
    // Compared without the markup, so the address behind the link plays no part. The notes lie
    // outside Latin-1, hence the conversion from UTF-8.
    QCOMPARE(plainText(label->text()), QString::fromUtf8("♩ ♪ Recommended tune ♫ ♬"));
}

// The thesis sits under the author line; it must not read as the same
// people's work.
void TestDialogTexts::thesisLinkNamesItsAuthor()
{
    QScopedPointer<QDialog> dialog(newDialog("about"));
    auto *thesis = qobject_cast<QLabel *>(dialogPart(dialog.data(), "thesis"));
    auto *author = qobject_cast<QLabel *>(dialogPart(dialog.data(), "author"));
    QVERIFY(thesis && author);
    // Matches a name and a four-digit year in parentheses at the very end: "Title (A. Writer,
    // 1999)" captures "A. Writer" and "1999". The name must begin with a word character and may
    // hold no comma or parenthesis, so a list of names separated by commas does not match.
    const QRegularExpression byline(QStringLiteral("\\((\\w[^,()]*), (\\d{4})\\)$"));
    const QRegularExpressionMatch match = byline.match(plainText(thesis->text()));
    QVERIFY2(match.hasMatch(), qPrintable("no \"(author, year)\" after the title: " + plainText(thesis->text())));
    // Looks for the captured name anywhere in the author line, so it is found there even among
    // several names.
    QVERIFY2(!author->text().contains(match.captured(1)), qPrintable(author->text()));
}

void TestDialogTexts::linksLeadToPlainHttpsPages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    // How the visible text of the link must begin.
    QTest::addColumn<QString>("textStart");
    QTest::newRow("tune") << "settings"
                          << "tune link" << QString::fromUtf8("♩");
    QTest::newRow("thesis") << "about"
                            << "thesis"
                            << "";
    QTest::newRow("credit") << "about"
                            << "credit"
                            << "Based on ";
}

void TestDialogTexts::linksLeadToPlainHttpsPages()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(QString, textStart);
    QScopedPointer<QDialog> dialog(newDialog(kind));
    auto *label = qobject_cast<QLabel *>(dialogPart(dialog.data(), part));
    QVERIFY(label);

    // The whole text is one anchor.
    const QRegularExpression anchor(QStringLiteral("^<a href=\"([^\"]+)\">([^<]+)</a>$"));
    // Anchored at both ends, and the visible text may hold no '<'. Text around the link, a nested
    // tag or a second anchor therefore makes the match fail.
    const QRegularExpressionMatch match = anchor.match(label->text());
    QVERIFY2(match.hasMatch(), qPrintable(QStringLiteral("not one anchor: %1").arg(label->text())));

    // Strict mode rejects a malformed address, where the default tolerant mode would try to repair
    // it and hide the mistake.
    const QUrl url(match.captured(1), QUrl::StrictMode);
    QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(),
             qPrintable(match.captured(1)));
    QVERIFY2(url.fragment().isEmpty(), qPrintable(match.captured(1)));
    // A video page needs its id and nothing more; nothing tracks the reader.
    const auto items = QUrlQuery(url).queryItems();
    // An address without a query gives an empty list and passes without entering the loop.
    for (const auto &item : items)
        QVERIFY2(item.first == QLatin1String("v"), qPrintable("extra query item " + item.first));

    const QString text = match.captured(2);
    QVERIFY2(text.startsWith(textStart), qPrintable(text));
    // A '%' in the visible text would be the rest of a marker such as %1 that no arg() call filled
    // in.
    QVERIFY2(!text.contains(QLatin1Char('%')), qPrintable("placeholder left in " + text));
}

void TestDialogTexts::textsPassThroughTranslation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    // Zero is a claim too: such a text must reach the dialog without any lookup.
    QTest::addColumn<int>("lookups"); // translated pieces in the text

    QTest::newRow("settings: window title") << "settings"
                                            << "window title" << 1;
    QTest::newRow("settings: group box") << "settings"
                                         << "group box" << 0;
    QTest::newRow("settings: build age") << "settings"
                                         << "build age" << 1;
    QTest::newRow("settings: system, two pieces") << "settings"
                                                  << "system" << 2;
    QTest::newRow("settings: tune link") << "settings"
                                         << "tune link" << 0;
    QTest::newRow("settings: About button") << "settings"
                                            << "about button" << 1;
    QTest::newRow("about: window title") << "about"
                                         << "window title" << 1;
    QTest::newRow("about: group box") << "about"
                                      << "group box" << 0;
    QTest::newRow("about: author") << "about"
                                   << "author" << 0;
    QTest::newRow("about: thesis") << "about"
                                   << "thesis" << 0;
    QTest::newRow("about: credit") << "about"
                                   << "credit" << 0;
    QTest::newRow("about: quotation") << "about"
                                      << "quotation" << 1;
    QTest::newRow("about: attribution") << "about"
                                        << "attribution" << 0;
}

// Gives the text of a part by the kind of widget it is. A part that is missing or of another kind
// gives an empty string, which the caller rejects.
static QString shownText(QDialog *dialog, const QString &part)
{
    // The title belongs to the dialog itself and is no widget of its own, so it is answered before
    // dialogPart is asked.
    if (part == QLatin1String("window title"))
        return dialog->windowTitle();
    QWidget *widget = dialogPart(dialog, part);
    if (auto *groupBox = qobject_cast<QGroupBox *>(widget))
        return groupBox->title();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    return QString();
}

void TestDialogTexts::textsPassThroughTranslation()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(int, lookups);

    MarkingTranslator translator;
    // Installed before the dialog is built, because a text is looked up at the moment the
    // constructor asks for it.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QScopedPointer<QDialog> dialog(newDialog(kind));
    // Taken out before the second dialog is built, so that one gets unmarked texts.
    QCoreApplication::removeTranslator(&translator);

    // The marked texts no longer match the finder's patterns, so find the
    // part in a dialog built without the translator and take the marked
    // dialog's part at the same place in the widget tree.
    QScopedPointer<QDialog> plain(newDialog(kind));
    QString text;
    // These three are not labels, so the search by position among the labels below cannot find
    // them. They are read from the marked dialog directly.
    if (part == QLatin1String("window title") || part == QLatin1String("group box")
        || part == QLatin1String("about button")) {
        text = shownText(dialog.data(), part);
    } else {
        QWidget *plainPart = dialogPart(plain.data(), part);
        QVERIFY(plainPart);
        // Both dialogs are built the same way and findChildren() walks the tree in a fixed order,
        // so a label's position carries over: the label at index 2 here is the one at index 2 in
        // the marked dialog.
        const int index = plain->findChildren<QLabel *>().indexOf(static_cast<QLabel *>(plainPart));
        text = dialog->findChildren<QLabel *>().value(index)->text();
    }
    // An empty text holds no marker and would otherwise pass each row that expects zero lookups.
    QVERIFY(!text.isEmpty());

    // The name of the dialog's actual class, which is the context tr() uses inside a class with
    // Q_OBJECT.
    const QString context = QLatin1String(dialog->metaObject()->className());
    const QString marker = QStringLiteral("{%1}").arg(context);
    // The first count finds lookups under the dialog's own class, the second finds lookups under
    // any class. If one of two pieces were translated under another class, the counts would be 1
    // and 2, and the row expecting 2 would fail.
    QVERIFY2(text.count(marker) == lookups && text.count(QLatin1Char('{')) == lookups,
             qPrintable(QStringLiteral("%1 lookups under %2 expected in \"%3\"").arg(lookups).arg(context, text)));
}

QTEST_MAIN(TestDialogTexts)
#include "tst_dialogtexts.moc"
