// SPDX-License-Identifier: MIT
#include "exitcodes.h"
#include "handlecases.h"
#include "hosthelper.h"
#include "previewpicture.h"
#include "previewwatch.h"
#include "waitfor.h"
#include "xwindowid.h"
#include "xwindowprobe.h"

#include <QTest>

constexpr qint64 kWindowIdRange = kLargestWindowId + 1; // ids below this may name a window
const QRect kHostGeometry(10, 10, 80, 60);

// Handles that name no host: the program must end with its documented exit
// code, without showing anything, and never wait for a handle that cannot
// name a window.
// CTest runs the functions in two processes (CMakeLists.txt): a new
// function goes into one of them.
class TestPreviewHandles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endsWithoutUsableHandle_data();
    void endsWithoutUsableHandle();
    void neverNarrowsIntoExistingWindow_data();
    void neverNarrowsIntoExistingWindow();
    void givesUpWaitingForAbsentHost();
    void staleHandleOfOwnWindowIsNoHost();
    void hostThatRefusesChildIsNoHost();

private:
    void expectNothingShown(ProgramRun &run);
    void expectRefusal(const QStringList &arguments, int exitCode, HandleCase::Wait wait);

    XWindowProbe m_x;
};

void TestPreviewHandles::initTestCase()
{
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");
    QVERIFY2(!corvaleExecutable().isEmpty(), "CORVALE_EXECUTABLE is not set");
}

void TestPreviewHandles::expectNothingShown(ProgramRun &run)
{
    const QList<xcb_window_t> mapped = m_x.takeTopLevelMaps();
    QVERIFY2(
        mapped.isEmpty(),
        qPrintable(QStringLiteral("%1 window(s) appeared on the screen; %2").arg(mapped.size()).arg(run.describe())));
}

// Timed against a preview's run just before: a wait for the host would add
// seconds, and one that does not give up would never end.
void TestPreviewHandles::expectRefusal(const QStringList &arguments, int exitCode, HandleCase::Wait wait)
{
    qint64 previewRunMs = 0;
    QString failure;
    QVERIFY2(timePreviewRun(m_x, &previewRunMs, &failure), qPrintable(failure));
    const bool atOnce = wait == HandleCase::AtOnce;
    const int boundMs = atOnce ? noHostAtOnceMs(previewRunMs) : hostWaitGivesUpMs(previewRunMs);
    m_x.takeTopLevelMaps();
    ProgramRun run(arguments);
    QVERIFY2(expectCleanExit(run, exitCode, boundMs, &failure),
             qPrintable(QStringLiteral("%1 (a preview's run took %2 ms)").arg(failure).arg(previewRunMs)));
    qInfo("ended after %lld ms, a preview's run took %lld ms (bound %d ms)", run.endWaitMs(), previewRunMs, boundMs);
    if (!atOnce) {
        QVERIFY2(
            run.endWaitMs() >= kHostWaitLeastMs,
            qPrintable(QStringLiteral("gave up after %1 ms on a handle that may name a window").arg(run.endWaitMs())));
    }
    expectNothingShown(run);
}

Q_DECLARE_METATYPE(HandleCase::Wait)

void TestPreviewHandles::endsWithoutUsableHandle_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<HandleCase::Wait>("wait");
    for (const HandleCase &handle : handlesNamingNoHost())
        QTest::newRow(handle.name) << handle.arguments << handle.exitCode << handle.wait;
}

void TestPreviewHandles::endsWithoutUsableHandle()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(HandleCase::Wait, wait);

    expectRefusal(arguments, exitCode, wait);
}

void TestPreviewHandles::neverNarrowsIntoExistingWindow_data()
{
    QTest::addColumn<qint64>("offset");

    // Each of these, cut to 29 or 32 bits or reinterpreted, would be the host.
    QTest::newRow("plus 2^29") << kWindowIdRange;
    QTest::newRow("plus 2^32") << (qint64(1) << 32);
    QTest::newRow("minus 2^32") << -(qint64(1) << 32);
    QTest::newRow("plus 2^63 - 2^32") << (std::numeric_limits<qint64>::max() - (qint64(1) << 32) + 1);
}

void TestPreviewHandles::neverNarrowsIntoExistingWindow()
{
    QFETCH(qint64, offset);

    HostHelper host(kHostGeometry);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    expectRefusal({QStringLiteral("/p"), QString::number(qint64(host.window()) + offset)}, kExitNoHost,
                  HandleCase::AtOnce);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_x.children(host.window()).isEmpty(), "the program embedded into the host all the same");
}

void TestPreviewHandles::givesUpWaitingForAbsentHost()
{
    // A real id of the helper's, for a window that is never made.
    HostHelper host(kHostGeometry, HostHelper::CreateLater);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    expectRefusal({QStringLiteral("/p"), host.handle()}, kExitNoHost, HandleCase::BoundedWait);
}

// The X server hands the id range of a client that has gone to the next
// client that connects: a host's stale handle may then name a window of the
// program itself. Provoked here on purpose, with the program's own preview
// window as the stale handle.
void TestPreviewHandles::staleHandleOfOwnWindowIsNoHost()
{
    const quint32 clientBits = m_x.clientBits();

    // Where in its client's id range the program puts its preview window.
    quint32 previewOffset = 0;
    {
        HostHelper host(kHostGeometry);
        ProgramRun run({QStringLiteral("/p"), host.handle()});
        QString failure;
        const xcb_window_t preview = waitForEmbedding(run, m_x, host.window(), &failure);
        QVERIFY2(preview != XCB_NONE, qPrintable(failure));
        previewOffset = preview & ~clientBits;
        // Drawing first: Mesa's software loader may crash when the window goes
        // during the very first frame (a known fault of Mesa, not tested here).
        QVERIFY2(PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground,
                                         QStringLiteral("stale-handle-first-preview"), &failure),
                 qPrintable(failure));
        QVERIFY(host.destroy());
        QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
    }

    // A host that reserved its window id and went away; its client's range is free again.
    quint32 staleHandle = 0;
    {
        HostHelper gone(kHostGeometry, HostHelper::CreateLater);
        QVERIFY2(gone.window() != 0, "the host helper did not start");
        staleHandle = (gone.window() & clientBits) | previewOffset;
        QVERIFY(gone.close());
    }

    qint64 previewRunMs = 0;
    QString failure;
    QVERIFY2(timePreviewRun(m_x, &previewRunMs, &failure), qPrintable(failure));
    m_x.takeTopLevelMaps();
    ProgramRun run({QStringLiteral("/p"), QString::number(staleHandle)});
    waitFor([&] { return m_x.exists(staleHandle) || !run.isRunning(); }, kWindowMs);
    QVERIFY2(m_x.pidOf(staleHandle) == run.pid(),
             qPrintable(QStringLiteral("the X server did not give the stale handle %1 to the program's window; %2")
                            .arg(staleHandle)
                            .arg(run.describe())));

    QVERIFY2(expectCleanExit(run, kExitNoHost, hostWaitGivesUpMs(previewRunMs), &failure), qPrintable(failure));
    expectNothingShown(run);
}

// The X server refuses a window that shows as the child of an InputOnly
// one: the handle names a window, but not one that can hold the preview.
void TestPreviewHandles::hostThatRefusesChildIsNoHost()
{
    HostHelper host(kHostGeometry, HostHelper::CreateInputOnly);
    QVERIFY2(host.window() != 0, "the host helper did not start");
    QVERIFY2(m_x.exists(host.window()), "the InputOnly host was not made");
    expectRefusal({QStringLiteral("/p"), host.handle()}, kExitNoHost, HandleCase::AtOnce);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_x.children(host.window()).isEmpty(), "a window of the program sits in the InputOnly host");
}

QTEST_GUILESS_MAIN(TestPreviewHandles)
#include "tst_previewhandles.moc"
