// SPDX-License-Identifier: MIT
// The saver in a Wayland session covers every output with the terrain,
// whichever has focus, above another program's full-screen window and
// without the layer shell, and draws no pointer over it. CTest runs the two
// functions as processes of their own (CMakeLists.txt): a new function goes
// into one of them.
#include "programrun.h"
#include "waitfor.h"
#include "waylandfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QPoint kOverTheSky(70, 8); // on the first output, where the picture is plain sky
constexpr int kPointerSize = 24; // px, the default cursor's picture fits in this square

// Whether sway's tree holds a full-screen window of the process `pid`.
bool hasFullScreenWindow(const QJsonValue &node, qint64 pid)
{
    const QJsonObject object = node.toObject();
    if (qint64(object.value(QStringLiteral("pid")).toDouble()) == pid
        && object.value(QStringLiteral("fullscreen_mode")).toInt() == 1)
        return true;
    for (const QJsonValue &child : object.value(QStringLiteral("nodes")).toArray()) {
        if (hasFullScreenWindow(child, pid))
            return true;
    }
    return false;
}

} // namespace

class TestWaylandPicture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void coversEveryOutput_data();
    void coversEveryOutput();
    void coversEveryOutputOverWindows_data();
    void coversEveryOutputOverWindows();

private:
    WaylandFixture m_wayland;
};

void TestWaylandPicture::init()
{
    QString failure;
    QVERIFY2(m_wayland.startSession(&failure), qPrintable(failure));
}

void TestWaylandPicture::cleanup()
{
    m_wayland.endAll();
}

void TestWaylandPicture::coversEveryOutput_data()
{
    const QStringList outputs = WaylandFixture::kOutputNames;
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("fullScreenWindow");
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("focus on the first output") << outputs.at(0) << false << QStringList();
    QTest::newRow("focus on the second output") << outputs.at(1) << false << QStringList();
}

void TestWaylandPicture::coversEveryOutputOverWindows_data()
{
    const QStringList outputs = WaylandFixture::kOutputNames;
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("fullScreenWindow");
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("over a full-screen window") << outputs.at(0) << true << QStringList();
    // Where the compositor offers no layer shell: full-screen windows.
    QTest::newRow("without the layer shell")
        << outputs.at(1) << false << QStringList{QStringLiteral("QT_WAYLAND_SHELL_INTEGRATION=xdg-shell")};
}

void TestWaylandPicture::coversEveryOutputOverWindows()
{
    coversEveryOutput();
}

void TestWaylandPicture::coversEveryOutput()
{
    QFETCH(QString, focus);
    QFETCH(bool, fullScreenWindow);
    QFETCH(QStringList, environment);
    const QStringList outputs = WaylandFixture::kOutputNames;
    SwaySession *session = m_wayland.session();
    QString failure;
    QVERIFY2(session->command({QStringLiteral("focus"), QStringLiteral("output"), focus}, &failure),
             qPrintable(failure));
    if (fullScreenWindow) {
        // Another program's full-screen window: the one-colour program as a
        // plain Wayland window on the focused output.
        ProgramRun *other = m_wayland.start(qEnvironmentVariable("CORVALE_FLAT"), {QStringLiteral("/s")},
                                            {QStringLiteral("QT_WAYLAND_SHELL_INTEGRATION=xdg-shell")});
        QVERIFY2(
            waitFor(
                [&] {
                    QByteArray tree;
                    return !other->isRunning()
                        || (session->command({QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")},
                                             &failure, &tree)
                            && hasFullScreenWindow(QJsonDocument::fromJson(tree).object(), other->pid()));
                },
                kWindowMs, kToolPollMs),
            qPrintable(QStringLiteral("no full-screen window: %1").arg(other->describe())));
        QVERIFY2(other->isRunning(), qPrintable(other->describe()));
    }

    QElapsedTimer sinceStart;
    sinceStart.start();
    ProgramRun *saver = m_wayland.start(corvaleExecutable(), {QStringLiteral("/s")}, environment);
    QVERIFY2(m_wayland.waitForTerrain(outputs, sinceStart, &failure),
             qPrintable(failure + QLatin1Char(' ') + saver->describe()));

    // The pointer over the saver is not drawn: the sky under it stays sky.
    VncPointer *pointer = session->pointer(outputs.at(0), &failure);
    QVERIFY2(pointer, qPrintable(failure));
    QVERIFY2(pointer->moveTo(kOverTheSky - QPoint(2, 0), &failure) && pointer->moveTo(kOverTheSky, &failure),
             qPrintable(failure));
    QImage shot;
    int pointerPixels = 0;
    waitFor(
        [&] {
            shot = session->screenshot(outputs.at(0), true, &failure);
            pointerPixels = 0;
            for (int y = kOverTheSky.y(); y < qMin(shot.height() / 3, kOverTheSky.y() + kPointerSize); ++y) {
                for (int x = kOverTheSky.x() - 4; x < kOverTheSky.x() + kPointerSize; ++x)
                    pointerPixels += isSky(shot.pixel(x, y)) ? 0 : 1;
            }
            return pointerPixels > 0;
        },
        kOvertimeMs, kToolPollMs);
    const QString savedAs = m_wayland.filePath(QStringLiteral("pointer.png"));
    shot.save(savedAs);
    QVERIFY2(pointerPixels == 0,
             qPrintable(QStringLiteral("%1 pixels of a pointer over the sky, in %2").arg(pointerPixels).arg(savedAs)));

    QVERIFY2(saver->isRunning(), qPrintable(saver->describe()));
    QVERIFY2(session->pressKey(&failure), qPrintable(failure));
    QVERIFY2(saver->expectExit(0, kEndAfterInputMs, &failure), qPrintable(failure));
}

QTEST_MAIN(TestWaylandPicture)
#include "tst_waylandpicture.moc"
