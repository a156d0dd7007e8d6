// SPDX-License-Identifier: MIT
#include "offscreenpicture.h"
#include "previewpicture.h"
#include "privatewineprefix.h"
#include "programrun.h"
#include "terrainmatch.h"
#include "windowsprograms.h"
#include "winepreviewhost.h"
#include "xtools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QScopedPointer>
#include <QTest>

constexpr int kScaledDpi = 144;      // Windows' 150 % display scaling
const QRect kScreen(0, 0, 320, 240); // the test's screen (see CMakeLists.txt)

// Corvale under Wine with the display scaled to 144 dots per inch, as many
// Windows users have it: the saver covers the screen exactly in device
// pixels and draws the terrain at that size, and the preview fills its
// host's client area in device pixels (the host is DPI aware, like the
// settings page). The scaling is set in a prefix of the test's own.
class TestWineScaling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void saverCoversScreenInDevicePixels();
    void previewFillsHostInDevicePixels();
    void cleanupTestCase();

private:
    QScopedPointer<PrivateWinePrefix> m_prefix;
};

void TestWineScaling::initTestCase()
{
    m_prefix.reset(new PrivateWinePrefix);
    QVERIFY2(m_prefix->isReady(), qPrintable(m_prefix->failure()));
    QVERIFY(WineRegistry::setDword(QStringLiteral("HKCU\\Control Panel\\Desktop"), QStringLiteral("LogPixels"),
                                   kScaledDpi));
}

void TestWineScaling::saverCoversScreenInDevicePixels()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun run({QStringLiteral("/s")});
    QString failure;
    QVERIFY2(run.waitForPaintingWindows(1, &failure), qPrintable(failure));
    QCOMPARE(describeRect(windowGeometry(run.windows().constFirst())), describeRect(kScreen));
    QVERIFY2(run.waitForFrames(&failure), qPrintable(failure));

    const QImage picture = grabScreenArea(kScreen);
    QVERIFY2(!picture.isNull(), "cannot read the screen");
    picture.save(QDir::current().absoluteFilePath(QStringLiteral("wine-saver-144dpi.png")));
    // The view's clock started before its window was first seen.
    const qint64 pictureMs = sinceStart.elapsed();
    const QString mismatch =
        terrainMismatch(picture, QStringLiteral("wine-saver-144dpi.png"), pictureMs, pictureMs - run.startUpMs());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QVERIFY2(run.send({QStringLiteral("key"), QStringLiteral("Escape")}, &failure), qPrintable(failure));
    QVERIFY2(run.expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

void TestWineScaling::previewFillsHostInDevicePixels()
{
    // The settings page's monitor picture, 152x112 at 96 dpi, drawn at 150 %.
    const QSize client(228, 168);
    QElapsedTimer sinceStart;
    sinceStart.start();
    WinePreviewHost host(client, windowsProgram());
    QString failure;
    QVERIFY2(host.waitForWindow(&failure), qPrintable(failure));
    // Without this the test would prove nothing about scaling.
    QCOMPARE(host.dpi(), kScaledDpi);

    const WinePreviewHost::Child child = host.waitForPreviewChild(&failure);
    QVERIFY2(child.found, qPrintable(failure));
    QCOMPARE(child.hostClient, client);
    QCOMPARE(child.rect, QRect(QPoint(0, 0), client));

    const PreviewLandscape landscape = waitForPreviewLandscape(client);
    const QImage &picture = landscape.picture;
    const QString saved = PreviewPicture::save(picture, QStringLiteral("wine-preview-144dpi"));
    QVERIFY2(landscape.window, qPrintable("no landscape drawn at the host's size; last picture: " + saved));
    const QString mismatch = terrainMismatch(picture, saved, sinceStart.elapsed());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QVERIFY(host.destroyWindow());
    QCOMPARE(host.waitForPreviewExit(kWineEndAfterHostMs), 0);
}

void TestWineScaling::cleanupTestCase()
{
    m_prefix.reset();
}

QTEST_GUILESS_MAIN(TestWineScaling)
#include "tst_winescaling.moc"
