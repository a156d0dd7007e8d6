// SPDX-License-Identifier: MIT
// The saver on KDE Plasma's compositor, KWin, headless with two outputs:
// every output covered with the terrain whichever has focus and over
// another program's focused window, the pointer not drawn over it, the end
// on a key, a click or sustained movement with none of them reaching the
// window beneath, and an output taken away and brought back while it runs;
// the idle companion starting it from KWin's ext-idle-notify-v1 after its
// timeout, over no window and over a focused window, and not while a window
// holds a Wayland idle inhibitor.
// With LayerShellQt (the Qt 5 build) its windows are on the layer shell's
// overlay, else full-screen windows.
#include "desktopsavertest.h"
#include "kwinsession.h"
#include "outputpictures.h"
#include "programrun.h"
#include "timebounds.h"

#include <QtTest>

#include <memory>

namespace {

const QSize kOutputSize(160, 100);
constexpr int kOutputCount = 2;

} // namespace

class TestKWinSaver : public DesktopSaverTest
{
    Q_OBJECT

public:
    TestKWinSaver();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void inhibitorKeepsSaverFromStarting() { checkInhibitorKeepsSaverFromStarting(); }
    void coversAnOutputBroughtBack();

private:
    DesktopSession *session() const override { return m_session.get(); }
    bool click(const QString &output, QPoint position, bool overAWindow, QString *failure) override;
    bool moveOn(const QString &output, int step, QString *failure) override;
    bool bringPointerTo(const QString &output, QPoint position, QString *failure) override;
    QByteArray idleSource() const override { return QByteArrayLiteral("the Wayland compositor's ext-idle-notify-v1"); }

    std::unique_ptr<KWinSession> m_session;
};

TestKWinSaver::TestKWinSaver()
    : DesktopSaverTest(QStringLiteral("Virtual-0"), QStringLiteral("Virtual-1"))
{
}

void TestKWinSaver::initTestCase()
{
    m_session.reset(new KWinSession(kOutputSize, kOutputCount));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
}

void TestKWinSaver::cleanupTestCase()
{
    m_session.reset();
}

bool TestKWinSaver::click(const QString &output, QPoint position, bool, QString *failure)
{
    // KWin's fake input clicks at a point, over a window or not.
    return m_session->clickAt(output, position, failure);
}

bool TestKWinSaver::moveOn(const QString &output, int step, QString *failure)
{
    return m_session->movePointerTo(output, QPoint(10 + step % 100, 10 + step % 60), failure);
}

bool TestKWinSaver::bringPointerTo(const QString &output, QPoint position, QString *failure)
{
    // A move to where the pointer is already is no move: come from beside.
    return m_session->movePointerTo(output, position - QPoint(2, 0), failure)
        && m_session->movePointerTo(output, position, failure);
}

void TestKWinSaver::coversAnOutputBroughtBack()
{
    const QStringList outputs = m_session->outputNames();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = start(corvaleExecutable(), {QStringLiteral("/s")});
    QString failure;
    QVERIFY2(waitForTerrain(outputs, sinceStart, &failure), qPrintable(failure));

    QVERIFY2(m_session->setOutputEnabled(outputs.last(), false, &failure), qPrintable(failure));
    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(waitForSkyOverRock(shoot(), {outputs.first()}, &failure), qPrintable(failure));
    QElapsedTimer sinceBack;
    sinceBack.start();
    QVERIFY2(m_session->setOutputEnabled(outputs.last(), true, &failure), qPrintable(failure));
    // A view made for it, with a clock of its own.
    QVERIFY2(waitForTerrain({outputs.last()}, sinceBack, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));
    QVERIFY2(waitForSkyOverRock(shoot(), {outputs.first()}, &failure), qPrintable(failure));
    QVERIFY2(m_session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestKWinSaver)
#include "tst_kwinsaver.moc"
