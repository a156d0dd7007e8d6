// SPDX-License-Identifier: MIT
// A view hidden and shown again on a headless sway draws again each time:
// the toolkit gives it a new surface every time it is shown, and the
// picture's visibility watch must follow it, neither asking a surface that
// is gone for its frames (a protocol error, on which the toolkit ends the
// program) nor waiting for the frames of the old one (the view would take
// itself for unseen and draw no more).
#include "programrun.h"
#include "swaysession.h"

#include <QtTest>

namespace {

constexpr int kShowings = 5; // the first showing and four more

} // namespace

class TestWaylandReshownView : public QObject
{
    Q_OBJECT

private slots:
    void drawsEachTimeItIsShownAgain_data();
    void drawsEachTimeItIsShownAgain();
};

void TestWaylandReshownView::drawsEachTimeItIsShownAgain_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("shown again at once") << QStringLiteral("at-once");
    QTest::newRow("shown again after a while") << QStringLiteral("later");
}

void TestWaylandReshownView::drawsEachTimeItIsShownAgain()
{
    QFETCH(QString, when);
    SwaySession session({QSize(160, 100)});
    QVERIFY2(session.isReady(), qPrintable(session.failure()));
    RunOptions options;
    options.environment = session.clientEnvironment();
    // The real program chooses Wayland itself; this helper has the toolkit's default.
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    ProgramRun view(qEnvironmentVariable("CORVALE_RESHOWN_VIEW"), {QString::number(kShowings), when}, options);

    for (int showing = 1; showing <= kShowings; ++showing) {
        const QByteArray expected = "drawn " + QByteArray::number(showing);
        // The first showing also builds the shader.
        const QByteArray line = view.takeLine({"drawn "}, showing == 1 ? kWindowMs : kFramesMs).trimmed();
        QVERIFY2(line == expected,
                 qPrintable(QStringLiteral("no frames after showing %1 of %2 (%3): %4")
                                .arg(showing)
                                .arg(kShowings)
                                .arg(QString::fromLatin1(line.isEmpty() ? "none" : line), view.describe())));
    }
    QString failure;
    QVERIFY2(view.expectExit(0, kCleanEndMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWaylandReshownView)
#include "tst_waylandreshownview.moc"
