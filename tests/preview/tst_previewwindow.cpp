// SPDX-License-Identifier: MIT
#include "hosthelper.h"
#include "previewpicture.h"
#include "previewwatch.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QTest>

#include <cmath>

constexpr int kRepeatedRuns = 10; // the end must come every time, not just mostly
const QRect kHostGeometry(30, 40, 200, 150);

// The preview embedded into a host window of another process, on a small
// screen of its own: where it sits, what it shows, and when it ends.
class TestPreviewWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fillsHostFromItsOrigin_data();
    void fillsHostFromItsOrigin();
    void endsWhenHostGoes_data();
    void endsWhenHostGoes();
    void ignoresKeysAndClicks();
    void keepsFirstSizeWhenHostResizes();
    void embedsIntoHostThatAppearsLater();

private:
    bool waitForPicture(HostHelper &host, const QString &name, QString *failure);
    // Waits until the host shows the landscape in a preview window of the
    // run, and watches its frames; returns that window, or XCB_NONE and the failure.
    xcb_window_t waitForPreview(ProgramRun &run, HostHelper &host, const QString &name, QString *failure);

    XWindowProbe m_x;
};

void TestPreviewWindow::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

bool TestPreviewWindow::waitForPicture(HostHelper &host, const QString &name, QString *failure)
{
    return PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground, name, failure);
}

xcb_window_t TestPreviewWindow::waitForPreview(ProgramRun &run, HostHelper &host, const QString &name, QString *failure)
{
    const xcb_window_t preview = waitForEmbedding(run, m_x, host.window(), failure);
    if (preview == XCB_NONE || !waitForPicture(host, name, failure) || !run.watchFrames(preview, failure))
        return XCB_NONE;
    return preview;
}

void TestPreviewWindow::fillsHostFromItsOrigin_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QSize>("hostSize");

    QTest::newRow("ratio 1") << QString() << QSize(200, 150);
    QTest::newRow("ratio 2") << QStringLiteral("2") << QSize(200, 150);
    QTest::newRow("ratio 2, odd host size") << QStringLiteral("2") << QSize(201, 151);
    QTest::newRow("ratio 1.5") << QStringLiteral("1.5") << QSize(200, 150);
}

void TestPreviewWindow::fillsHostFromItsOrigin()
{
    QFETCH(QString, scale);
    QFETCH(QSize, hostSize);

    HostHelper host(QRect(kHostGeometry.topLeft(), hostSize));
    QVERIFY2(host.window() != 0, "the host helper did not start");

    // Device pixels on the X server, device-independent ones in the toolkit.
    RunOptions options;
    if (!scale.isEmpty())
        options.environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    ProgramRun run(corvaleExecutable(), {QStringLiteral("/p"), host.handle()}, options);

    QString failure;
    const xcb_window_t preview = waitForEmbedding(run, m_x, host.window(), &failure);
    QVERIFY2(preview != XCB_NONE, qPrintable(failure));
    const QRect placed = m_x.geometry(preview);
    // Sizes in device-independent pixels round up to whole ones: the preview
    // may reach past the host's last pixel by less than one of them, where
    // the host clips it.
    const int slack = scale.isEmpty() ? 1 : int(std::ceil(scale.toDouble()));
    const bool fills = placed.topLeft() == QPoint(0, 0) && placed.width() >= hostSize.width()
        && placed.height() >= hostSize.height() && placed.width() < hostSize.width() + slack
        && placed.height() < hostSize.height() + slack;
    QVERIFY2(fills,
             qPrintable(QStringLiteral("preview at %1 inside a %2x%3 host")
                            .arg(describeRect(placed))
                            .arg(hostSize.width())
                            .arg(hostSize.height())));
    QVERIFY2(waitForPicture(host, QString::fromLatin1(QTest::currentDataTag()), &failure), qPrintable(failure));

    QVERIFY(host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
}

void TestPreviewWindow::endsWhenHostGoes_data()
{
    QTest::addColumn<bool>("killProcess");

    // Runs of their own, each well inside the watchdog on a busy machine.
    for (int run = 1; run <= kRepeatedRuns; ++run) {
        QTest::addRow("host window destroyed, run %d", run) << false;
        QTest::addRow("host process killed, run %d", run) << true;
    }
}

void TestPreviewWindow::endsWhenHostGoes()
{
    QFETCH(bool, killProcess);

    // Small, so that many runs stay cheap.
    HostHelper host(QRect(0, 0, 64, 48));
    QVERIFY2(host.window() != 0, "the host helper did not start");
    ProgramRun run({QStringLiteral("/p"), host.handle()});
    QString failure;
    QVERIFY2(waitForPreview(run, host, QString::fromLatin1(QTest::currentDataTag()), &failure) != XCB_NONE,
             qPrintable(failure));
    QVERIFY(killProcess ? host.kill() : host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
    qInfo("started up in %lld ms, ended %lld ms after the host went (bound %d ms)", run.startUpMs(), run.endWaitMs(),
          endAfterHostMs(run.startUpMs()));
}

void TestPreviewWindow::ignoresKeysAndClicks()
{
    HostHelper host(kHostGeometry);
    ProgramRun run({QStringLiteral("/p"), host.handle()});
    QString failure;
    const xcb_window_t preview = waitForPreview(run, host, QStringLiteral("input"), &failure);
    QVERIFY2(preview != XCB_NONE, qPrintable(failure));
    QVERIFY(movePointer(kHostGeometry.center()));
    QVERIFY2(run.send({"windowfocus", "--sync", QString::number(preview)}, &failure), qPrintable(failure));

    const QList<QStringList> inputs = {
        {"key", "Escape"}, {"key", "a"},   {"key", "Shift_L"}, {"key", "space"},
        {"click", "1"},    {"click", "3"}, {"click", "2"},
    };
    // Frames painted after each input prove the program has handled it.
    for (const QStringList &input : inputs)
        QVERIFY2(run.sendAndWaitForFrames(input, &failure), qPrintable(failure));

    QCOMPARE(m_x.children(host.window()), QList<xcb_window_t>{preview});
    QVERIFY(host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
}

void TestPreviewWindow::keepsFirstSizeWhenHostResizes()
{
    HostHelper host(kHostGeometry);
    ProgramRun run({QStringLiteral("/p"), host.handle()});
    QString failure;
    const xcb_window_t preview = waitForPreview(run, host, QStringLiteral("resize"), &failure);
    QVERIFY2(preview != XCB_NONE, qPrintable(failure));
    const QRect first = m_x.geometry(preview);
    for (const QSize size : {QSize(260, 190), QSize(120, 90)}) {
        QVERIFY2(host.resize(size), qPrintable(host.describe()));
        QVERIFY2(run.waitForFrames(&failure), qPrintable(failure));
        const QRect now = m_x.geometry(preview);
        QVERIFY2(now == first,
                 qPrintable(QStringLiteral("host resized to %1x%2: preview went from %3 to %4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(describeRect(first), describeRect(now))));
    }
    QVERIFY(host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
}

void TestPreviewWindow::embedsIntoHostThatAppearsLater()
{
    HostHelper host(kHostGeometry, HostHelper::CreateLater);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    m_x.takeTopLevelMaps();
    ProgramRun run({QStringLiteral("/p"), host.handle()});

    QString failure;
    QVERIFY2(waitForWindowMade(run, m_x, &failure), qPrintable(failure));
    QVERIFY2(m_x.takeTopLevelMaps().isEmpty(), "the preview showed itself before its host existed");

    QVERIFY(host.create());
    const xcb_window_t preview = waitForEmbedding(run, m_x, host.window(), &failure);
    QVERIFY2(preview != XCB_NONE, qPrintable(failure));
    const QRect placed = m_x.geometry(preview);
    QCOMPARE(placed, QRect(QPoint(0, 0), kHostGeometry.size()));
    QVERIFY2(waitForPicture(host, QStringLiteral("later"), &failure), qPrintable(failure));
    // The host is the only window shown on the screen itself.
    const QList<xcb_window_t> mapped = m_x.takeTopLevelMaps();
    QVERIFY2(mapped == QList<xcb_window_t>{host.window()},
             qPrintable(QStringLiteral("%1 window(s) appeared on the screen besides the host")
                            .arg(mapped.size() - mapped.count(host.window()))));

    QVERIFY(host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
