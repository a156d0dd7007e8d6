// SPDX-License-Identifier: MIT
// A preview handle is an X window id, so the preview goes through X even
// where the session asks the toolkit for Wayland or another platform.
#include "hosthelper.h"
#include "previewrun.h"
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

    const QByteArray testPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform);
    qputenv("WAYLAND_DISPLAY", "corvale-no-compositor");
    PreviewRun run(host.handle());
    qputenv("QT_QPA_PLATFORM", testPlatform);
    qunsetenv("WAYLAND_DISPLAY");

    QString failure;
    QVERIFY2(run.waitForEmbedding(m_x, host.window(), &failure), qPrintable(failure));
    QVERIFY(host.destroy());
    QVERIFY2(run.waitForExit(0, run.promptEndMs(), &failure), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestPreviewOnX11)
#include "tst_previewonx11.moc"
