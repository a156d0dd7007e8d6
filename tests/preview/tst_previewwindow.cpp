// SPDX-License-Identifier: MIT
#include "framewatch.h"
#include "hosthelper.h"
#include "previewpicture.h"
#include "previewrun.h"
#include "xtools.h"
#include "xwindowprobe.h"

#include <QTest>

#include <cmath>

constexpr int kRepeatedRuns = 10;      // the end must come every time, not just mostly
constexpr int kFramesAfterInput = 3;   // the first may have begun before the input
constexpr int kFrameTimeoutMs = 30000; // ms, for those frames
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
    bool sendAndWaitForFrames(PreviewRun &run, FrameWatch &frames, const QStringList &input, QString *failure);

    XWindowProbe m_x;
};

static QString describe(const QRect &rect)
{
    return QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

void TestPreviewWindow::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

bool TestPreviewWindow::waitForPicture(HostHelper &host, const QString &name, QString *failure)
{
    return PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground, name, failure);
}

bool TestPreviewWindow::sendAndWaitForFrames(PreviewRun &run, FrameWatch &frames, const QStringList &input,
                                             QString *failure)
{
    frames.restart();
    if (xdotool(input).exitCode != 0) {
        *failure = QStringLiteral("xdotool %1 failed").arg(input.join(QLatin1Char(' ')));
        return false;
    }
    // Frames painted after the input prove the program has handled it.
    const int shown = frames.waitForFrames(kFramesAfterInput, kFrameTimeoutMs);
    if (shown < kFramesAfterInput || !run.process().isRunning()) {
        *failure = QStringLiteral("after xdotool %1: %2 frames; %3")
                       .arg(input.join(QLatin1Char(' ')))
                       .arg(shown)
                       .arg(run.describe());
        return false;
    }
    return true;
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
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale.toLatin1());
    PreviewRun run(host.handle());
    qunsetenv("QT_SCALE_FACTOR");

    QString failure;
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    const QRect placed = m_x.geometry(run.preview());
    // Sizes in device-independent pixels round up to whole ones: the preview
    // may reach past the host's last pixel by less than one of them, where
    // the host clips it.
    const int slack = scale.isEmpty() ? 1 : int(std::ceil(scale.toDouble()));
    const bool fills = placed.topLeft() == QPoint(0, 0) && placed.width() >= hostSize.width()
        && placed.height() >= hostSize.height() && placed.width() < hostSize.width() + slack
        && placed.height() < hostSize.height() + slack;
    QVERIFY2(fills,
             qPrintable(QStringLiteral("preview at %1 inside a %2x%3 host")
                            .arg(describe(placed))
                            .arg(hostSize.width())
                            .arg(hostSize.height())));
    QVERIFY2(waitForPicture(host, QString::fromLatin1(QTest::currentDataTag()), &failure), qPrintable(failure));

    QVERIFY(host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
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
    PreviewRun run(host.handle());
    QString failure;
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    QVERIFY2(waitForPicture(host, QString::fromLatin1(QTest::currentDataTag()), &failure), qPrintable(failure));
    QVERIFY(killProcess ? host.kill() : host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
    qInfo("started up in %lld ms, ended %lld ms after the host went (bound %d ms)", run.startUpMs(), run.exitWaitMs(),
          run.promptEndMs());
}

void TestPreviewWindow::ignoresKeysAndClicks()
{
    HostHelper host(kHostGeometry);
    PreviewRun run(host.handle());
    QString failure;
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    QVERIFY2(waitForPicture(host, QStringLiteral("input"), &failure), qPrintable(failure));

    FrameWatch frames(run.preview());
    QVERIFY2(frames.isValid(), "cannot watch the preview for frames (no DAMAGE extension?)");
    const QString preview = QString::number(run.preview());
    const QPoint centre = kHostGeometry.center();
    QVERIFY(xdotool({"mousemove", "--sync", QString::number(centre.x()), QString::number(centre.y())}).exitCode == 0);
    QVERIFY(xdotool({"windowfocus", "--sync", preview}).exitCode == 0);

    const QList<QStringList> inputs = {
        {"key", "Escape"}, {"key", "a"},   {"key", "Shift_L"}, {"key", "space"},
        {"click", "1"},    {"click", "3"}, {"click", "2"},
    };
    for (const QStringList &input : inputs)
        QVERIFY2(sendAndWaitForFrames(run, frames, input, &failure), qPrintable(failure));

    QCOMPARE(m_x.children(host.window()), QList<xcb_window_t>{run.preview()});
    QVERIFY(host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
}

void TestPreviewWindow::keepsFirstSizeWhenHostResizes()
{
    HostHelper host(kHostGeometry);
    PreviewRun run(host.handle());
    QString failure;
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    QVERIFY2(waitForPicture(host, QStringLiteral("resize"), &failure), qPrintable(failure));
    const QRect first = m_x.geometry(run.preview());

    FrameWatch frames(run.preview());
    QVERIFY2(frames.isValid(), "cannot watch the preview for frames (no DAMAGE extension?)");
    for (const QSize size : {QSize(260, 190), QSize(120, 90)}) {
        QVERIFY(host.resize(size));
        frames.restart();
        QVERIFY2(frames.waitForFrames(kFramesAfterInput, kFrameTimeoutMs) >= kFramesAfterInput,
                 qPrintable(run.describe()));
        const QRect now = m_x.geometry(run.preview());
        QVERIFY2(now == first,
                 qPrintable(QStringLiteral("host resized to %1x%2: preview went from %3 to %4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(describe(first), describe(now))));
    }
    QVERIFY(host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
}

void TestPreviewWindow::embedsIntoHostThatAppearsLater()
{
    HostHelper host(kHostGeometry, HostHelper::CreateLater);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    m_x.takeTopLevelMaps();
    PreviewRun run(host.handle());

    QString failure;
    QVERIFY2(run.waitForWindowMade(m_x, &failure), qPrintable(failure));
    QVERIFY2(m_x.takeTopLevelMaps().isEmpty(), "the preview showed itself before its host existed");

    QVERIFY(host.create());
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    const QRect placed = m_x.geometry(run.preview());
    QCOMPARE(placed, QRect(QPoint(0, 0), kHostGeometry.size()));
    QVERIFY2(waitForPicture(host, QStringLiteral("later"), &failure), qPrintable(failure));
    // The host is the only window shown on the screen itself.
    const QList<xcb_window_t> mapped = m_x.takeTopLevelMaps();
    QVERIFY2(mapped == QList<xcb_window_t>{host.window()},
             qPrintable(QStringLiteral("%1 window(s) appeared on the screen besides the host")
                            .arg(mapped.size() - mapped.count(host.window()))));

    QVERIFY(host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestPreviewWindow)
#include "tst_previewwindow.moc"
