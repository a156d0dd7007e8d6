// SPDX-License-Identifier: MIT
// The saver in a Wayland session, started by swayidle when the seat has
// been idle, covers every output and ends on a key.
#include "programrun.h"
#include "waitfor.h"
#include "waylandfixture.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

class TestWaylandIdle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsWhenIdle();

private:
    WaylandFixture m_wayland;
};

void TestWaylandIdle::init()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
}

void TestWaylandIdle::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandIdle::startsWhenIdle()
{
    // swayidle runs its command through the shell; the saver's process id is
    // written on the way.
    const QString pidFile = m_wayland.filePath(QStringLiteral("idle.pid"));
    QFile::remove(pidFile);
    const QString command = QStringLiteral("echo $$ > '%1'; exec '%2' /s").arg(pidFile, corvaleExecutable());
    ProgramRun *idle = m_wayland.start(QStringLiteral("swayidle"),
                                       {QStringLiteral("-w"), QStringLiteral("timeout"), QStringLiteral("1"), command});
    QByteArray pid;
    QVERIFY2(waitFor(
                 [&] {
                     QFile file(pidFile);
                     pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
                     return !pid.isEmpty() || !idle->isRunning();
                 },
                 kStartMs),
             qPrintable(QStringLiteral("swayidle started nothing: %1").arg(idle->describe())));
    // The views' clocks are judged from the saver's start, when its id was
    // written, not from swayidle's: the search over the clocks goes back
    // from the latest time they can show, and the idle time before the
    // start would add frames to it on every look.
    QElapsedTimer sinceSeen;
    sinceSeen.start();
    const qint64 startedBeforeMs =
        qMax<qint64>(0, QFileInfo(pidFile).lastModified().msecsTo(QDateTime::currentDateTime()));
    QString failure;
    QVERIFY2(m_wayland.waitForTerrain(WaylandFixture::kOutputNames, sinceSeen, &failure, startedBeforeMs),
             qPrintable(failure));

    QVERIFY2(m_wayland.session()->pressKey(&failure), qPrintable(failure));
    // Its parent is swayidle's, not ours: its end is its process gone.
    const QString stat = QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid));
    QVERIFY2(waitFor(
                 [&] {
                     QFile file(stat);
                     return !file.open(QIODevice::ReadOnly) || file.readAll().contains(") Z ");
                 },
                 kEndAfterInputMs),
             "the saver that swayidle started did not end on a key");
}

QTEST_MAIN(TestWaylandIdle)
#include "tst_waylandidle.moc"
