// SPDX-License-Identifier: MIT
// A preview handle is an X window id, so the preview goes through X even
// where the session asks the toolkit for Wayland or another platform.
#include "hosthelper.h"
#include "previewpicture.h"
#include "previewwatch.h"
#include "xwindowprobe.h"

#include <QTest>

class TestPreviewOnX11 : public QObject
{
    Q_OBJECT

private slots:
    void embedsThroughXWhateverPlatformIsAsked_data();
    void embedsThroughXWhateverPlatformIsAsked();

private:
    XWindowProbe m_x;
};

void TestPreviewOnX11::embedsThroughXWhateverPlatformIsAsked_data()
{
    QTest::addColumn<QByteArray>("platform");

    QTest::newRow("wayland") << QByteArray("wayland");
    QTest::newRow("wayland, then xcb") << QByteArray("wayland;xcb");
    QTest::newRow("off-screen") << QByteArray("offscreen");
}

void TestPreviewOnX11::embedsThroughXWhateverPlatformIsAsked()
{
    QFETCH(QByteArray, platform);
    QVERIFY2(m_x.isValid(), "cannot connect to the test's X server");

    HostHelper host(QRect(10, 10, 96, 72));
    QVERIFY2(host.window() != 0, "the host helper did not start");

    RunOptions options;
    options.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(platform));
    options.environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("corvale-no-compositor"));
    ProgramRun run(corvaleExecutable(), {QStringLiteral("/p"), host.handle()}, options);

    QString failure;
    QVERIFY2(waitForEmbedding(run, m_x, host.window(), &failure) != XCB_NONE, qPrintable(failure));
    // Drawing first: Mesa's software loader may crash when the window goes
    // during the very first frame (a known fault of Mesa, not tested here).
    QVERIFY2(PreviewPicture::waitFor(m_x, host.geometry(), HostHelper::kBackground,
                                     QString::fromLatin1(QTest::currentDataTag()), &failure),
             qPrintable(failure));
    QVERIFY(host.destroy());
    QVERIFY2(expectEndAfterHost(run, &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestPreviewOnX11)
#include "tst_previewonx11.moc"
