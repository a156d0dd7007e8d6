// SPDX-License-Identifier: MIT
// The keyboard paths through the dialogs: where Tab goes, what Enter and
// Escape do.
#include "dialogparts.h"
#include "showndialog.h"

#include <QApplication>
#include <QTest>

constexpr int kCloseWaitMs = 30000; // ms, for a key to close the dialog on a busy machine
constexpr int kMaxTabs = 10;        // more than a dialog has stops to visit

class TestDialogKeys : public QObject
{
    Q_OBJECT

private slots:
    void tabVisitsEveryStopInReadingOrder_data();
    void tabVisitsEveryStopInReadingOrder();
    void enterAndEscapeCloseTheDialog_data();
    void enterAndEscapeCloseTheDialog();
};

void TestDialogKeys::tabVisitsEveryStopInReadingOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("settings") << "settings" << QStringList{"tune link", "ok button", "about button"};
    QTest::newRow("about") << "about" << QStringList{"thesis", "credit", "ok button"};
}

// Wherever the focus starts, Tab moves on to the next stop after the
// reading order and comes round to the first again. A link label may take
// one Tab for itself and one for its link.
void TestDialogKeys::tabVisitsEveryStopInReadingOrder()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, stops);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());
    QVERIFY(shown.activate());

    auto focusedStop = [&] {
        for (const QString &stop : stops) {
            if (QApplication::focusWidget() == shown.part(stop))
                return stop;
        }
        return QApplication::focusWidget() ? QString::fromLatin1(QApplication::focusWidget()->metaObject()->className())
                                           : QStringLiteral("nothing");
    };
    QStringList visited{focusedStop()};
    QVERIFY2(stops.contains(visited.first()), qPrintable("the focus starts on " + visited.first()));
    for (int tab = 0; tab < kMaxTabs && visited.size() <= stops.size(); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString now = focusedStop();
        if (now != visited.last())
            visited << now;
    }
    QVERIFY2(
        visited.size() > stops.size(),
        qPrintable(QStringLiteral("%1 Tabs visited only %2").arg(kMaxTabs).arg(visited.join(QLatin1String(", ")))));
    for (int i = 1; i < visited.size(); ++i) {
        const QString expected = stops.value((stops.indexOf(visited.at(i - 1)) + 1) % stops.size());
        QVERIFY2(
            visited.at(i) == expected,
            qPrintable(
                QStringLiteral("Tab from %1 went to %2, expected %3").arg(visited.at(i - 1), visited.at(i), expected)));
    }
}

void TestDialogKeys::enterAndEscapeCloseTheDialog_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::newRow("settings, Enter: OK is the default button") << "settings" << int(Qt::Key_Return);
    QTest::newRow("settings, Escape") << "settings" << int(Qt::Key_Escape);
    QTest::newRow("about, Enter: OK is the default button") << "about" << int(Qt::Key_Return);
    QTest::newRow("about, Escape") << "about" << int(Qt::Key_Escape);
}

void TestDialogKeys::enterAndEscapeCloseTheDialog()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    ShownDialog shown(kind);
    QVERIFY(shown.isExposed());
    QVERIFY(shown.activate());
    // Enter on a focused About... would open the About box instead.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus && focus != shown.part("about button"), "the dialog opens with the focus on About...");

    QTest::keyClick(focus, Qt::Key(key));
    QTRY_VERIFY2_WITH_TIMEOUT(!shown.dialog()->isVisible(), "the dialog is still open", kCloseWaitMs);
    QVERIFY2(!QApplication::activeModalWidget(), "a modal window opened instead");
}

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
