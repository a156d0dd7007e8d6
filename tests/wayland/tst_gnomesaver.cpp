// SPDX-License-Identifier: MIT
// The saver on GNOME Shell, headless with two monitors of different sizes:
// every monitor covered with the terrain wherever the pointer is and over
// another program's focused window, the pointer not drawn over it, the end
// on a key, a click or sustained movement with none of them reaching the
// window beneath; the idle companion starting it from Mutter's idle monitor
// after its timeout, over no window and over a focused window. Mutter has no
// layer shell: the saver's windows are full-screen windows, and take the
// keyboard focus a moment after they show: input is sent once the Shell
// says the saver has it. Nor has it Wayland's idle-inhibit protocol:
// a program's inhibitor reaches the companion through GNOME's session
// manager, which tst_idlegnome stands in for.
#include "desktopsavertest.h"
#include "gnomesession.h"
#include "timebounds.h"
#include "waitfor.h"

#include <QtTest>

#include <memory>

namespace {

const QList<QSize> kMonitors{QSize(320, 200), QSize(256, 200)}; // GNOME Shell's panels need room
const QString kSaverWindowClass = QStringLiteral("Corvale");    // the saver's app id: its file's name, suffix dropped

} // namespace

class TestGnomeSaver : public DesktopSaverTest
{
    Q_OBJECT

public:
    TestGnomeSaver();

private slots:
    void initTestCase();
    void cleanupTestCase();
    // No inhibitor case: Mutter 43 has no Wayland idle-inhibit; the desktop's own go through its session manager.

private:
    DesktopSession *session() const override { return m_session.get(); }
    bool click(const QString &output, QPoint position, bool overAWindow, QString *failure) override;
    bool moveOn(const QString &output, int step, QString *failure) override;
    bool bringPointerTo(const QString &output, QPoint position, QString *failure) override;
    QByteArray idleSource() const override { return QByteArrayLiteral("GNOME's org.gnome.Mutter.IdleMonitor"); }
    bool waitForSaverFocus(QString *failure) override;

    std::unique_ptr<GnomeSession> m_session;
};

TestGnomeSaver::TestGnomeSaver()
    : DesktopSaverTest(QStringLiteral("Meta-0"), QStringLiteral("Meta-1"))
{
}

void TestGnomeSaver::initTestCase()
{
    m_session.reset(new GnomeSession(kMonitors));
    QVERIFY2(m_session->isReady(), qPrintable(m_session->failure()));
}

void TestGnomeSaver::cleanupTestCase()
{
    m_session.reset();
}

bool TestGnomeSaver::click(const QString &, QPoint, bool overAWindow, QString *failure)
{
    // Where the pointer was over no window, Mutter gives it to the saver's
    // only at the next pointer event: a click alone goes nowhere. Over a
    // window, the first click is the saver's.
    if (!overAWindow && !m_session->moveBy(QPoint(1, 0), failure))
        return false;
    return m_session->click(failure);
}

bool TestGnomeSaver::moveOn(const QString &, int step, QString *failure)
{
    // Small moves to and fro: a move to a place goes through a corner.
    return m_session->moveBy(QPoint(step % 2 ? -3 : 3, 1), failure);
}

bool TestGnomeSaver::bringPointerTo(const QString &output, QPoint position, QString *failure)
{
    // Through a corner: never a move in place.
    return m_session->movePointerTo(output, position, failure);
}

bool TestGnomeSaver::waitForSaverFocus(QString *failure)
{
    // Mutter hands the focus to a new window a moment after it shows on a
    // busy machine; a key before then reaches no window at all.
    QString focused;
    QString listFailure;
    if (waitFor([&] { return (focused = m_session->focusedWindowClass(&listFailure)) == kSaverWindowClass; }, kWindowMs,
                kToolPollMs))
        return true;
    *failure = QStringLiteral("the saver never had the keyboard focus; \"%1\" has it %2").arg(focused, listFailure);
    return false;
}

QTEST_MAIN(TestGnomeSaver)
#include "tst_gnomesaver.moc"
