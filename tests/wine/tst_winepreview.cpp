// SPDX-License-Identifier: MIT
#include "exitcodes.h"
#include "previewpicture.h"
#include "programrun.h"
#include "terrainmatch.h"
#include "windowsprograms.h"
#include "winepreviewhost.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

// Corvale.scr /p HWND under Wine, started the way the Screen Saver settings
// page starts it, inside a window of another Windows process. Wine does not
// show OpenGL in a child window of another process (see offscreenpicture.h):
// the picture is read from where Wine keeps it instead of from the screen.
class TestWinePreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsAsChildFillingHost_data();
    void drawsAsChildFillingHost();
    void endsWhenHostProcessIsKilled();
    void endsWithoutHost_data();
    void endsWithoutHost();

private:
    QString m_program;
};

void TestWinePreview::initTestCase()
{
    m_program = windowsProgram();
    QVERIFY2(QFile::exists(m_program), qPrintable(m_program + " does not exist"));
}

void TestWinePreview::drawsAsChildFillingHost_data()
{
    QTest::addColumn<QSize>("client");
    QTest::newRow("settings page monitor, 152x112") << QSize(152, 112);
    QTest::newRow("larger host, 200x150") << QSize(200, 150);
}

void TestWinePreview::drawsAsChildFillingHost()
{
    QFETCH(QSize, client);
    QElapsedTimer sinceStart;
    sinceStart.start();
    WinePreviewHost host(client, m_program);
    QString failure;
    QVERIFY2(host.waitForWindow(&failure), qPrintable(failure));

    const WinePreviewHost::Child child = host.waitForPreviewChild(&failure);
    QVERIFY2(child.found, qPrintable(failure));
    QVERIFY2(child.parent == host.handle() && child.ancestor == host.handle(), qPrintable(child.line));
    QVERIFY2(child.childStyle, qPrintable("the preview is no WS_CHILD window: " + child.line));
    QCOMPARE(child.hostClient, client);
    QCOMPARE(child.rect, QRect(QPoint(0, 0), client));

    // The landscape at the host's size, at some moment since the start.
    const PreviewLandscape landscape = waitForPreviewLandscape(client);
    const QImage &picture = landscape.picture;
    const QString name = QStringLiteral("wine-preview-%1x%2").arg(client.width()).arg(client.height());
    const QString saved = PreviewPicture::save(picture, name);
    QVERIFY2(landscape.window, qPrintable("no landscape drawn at the host's size; last picture: " + saved));
    const QString mismatch = terrainMismatch(picture, saved, sinceStart.elapsed());
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QVERIFY(host.destroyWindow());
    QCOMPARE(host.waitForPreviewExit(kWineEndAfterHostMs), 0);
}

void TestWinePreview::endsWhenHostProcessIsKilled()
{
    WinePreviewHost host(QSize(152, 112));
    QString failure;
    QVERIFY2(host.waitForWindow(&failure), qPrintable(failure));
    ProgramRun preview({QStringLiteral("/p"), QString::number(host.handle())});
    const WinePreviewHost::Child child = host.waitForPreviewChild(&failure);
    QVERIFY2(child.found, qPrintable(failure));

    host.kill();
    QVERIFY2(preview.expectExit(0, kWineEndAfterHostMs, &failure),
             qPrintable(QStringLiteral("the preview outlived its host's process: ") + failure));
}

void TestWinePreview::endsWithoutHost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no handle") << QStringList{"/p"} << int(kExitMissingHandle);
    QTest::newRow("a handle that names no window") << QStringList{"/p", "12345"} << int(kExitNoHost);
    QTest::newRow("not a number") << QStringList{"/p", "host"} << int(kExitNoHost);
}

void TestWinePreview::endsWithoutHost()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    ProgramRun preview(arguments);
    QString failure;
    QVERIFY2(preview.expectExit(exitCode, kWineNoHostEndMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWinePreview)
#include "tst_winepreview.moc"
