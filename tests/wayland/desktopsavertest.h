// SPDX-License-Identifier: MIT
#pragma once

#include "companionrun.h"
#include "desktopsession.h"
#include "outputpictures.h"
#include "programrun.h"
#include "stillmatch.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What the tests of the saver on a desktop's own compositor share: programs
// started in its session, another program's window holding the focus, the
// pictures, and the cases every desktop runs. A desktop's test derives from
// it, hands it its session and the names of its first two outputs, and says
// how its desktop clicks and keeps the pointer moving and where the idle
// companion learns of idle there.
class DesktopSaverTest : public QObject
{
    Q_OBJECT

protected:
    static const QPoint kOverTheSky;   // where the picture is plain sky
    static const QPoint kOverTheProbe; // anywhere on the full-screen probe

    DesktopSaverTest(const QString &firstOutput, const QString &secondOutput);

    virtual DesktopSession *session() const = 0;
    // A click where the pointer is, at `position` on `output`;
    // `overAWindow` says whether another program's window was under it as
    // the saver started.
    virtual bool click(const QString &output, QPoint position, bool overAWindow, QString *failure) = 0;
    // The `step`th move of sustained movement on `output`.
    virtual bool moveOn(const QString &output, int step, QString *failure) = 0;
    // The pointer to `position` on `output` by a move the compositor sees,
    // even where the pointer is there already.
    virtual bool bringPointerTo(const QString &output, QPoint position, QString *failure) = 0;
    // What the companion names as its idle source on this desktop, as it
    // says on standard error.
    virtual QByteArray idleSource() const = 0;
    // Waits until a saver window shown holds the keyboard focus, where the
    // desktop says who holds it: a key sent before may reach no window.
    virtual bool waitForSaverFocus(QString *failure)
    {
        Q_UNUSED(failure)
        return true;
    }

    // Starts `program` in the session, its views at full size; the run
    // lives until the test function's end.
    ProgramRun *start(const QString &program, const QStringList &arguments);
    // The focus probe, full screen on `output` and holding the focus.
    ProgramRun *startProbe(const QString &output, QString *failure);
    // The pointer over `output`, and with `overAWindow` the focus probe
    // there too, in `probe`, for the saver to start over.
    bool prepareOutput(const QString &output, bool overAWindow, ProgramRun **probe, QString *failure);
    OutputShot shoot();
    bool waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure);
    // Whether the probe got no key and no button while the saver ran: once
    // it has the focus back, one key more is the only one it reports.
    bool nothingReached(ProgramRun *probe, QString *failure);
    // The idle companion in the session with a timeout of seconds and the
    // real saver; it ends with its saver at the test function's end.
    CompanionRun *startCompanion(QString *failure);
    // A window holding a Wayland idle inhibitor keeps the companion from
    // starting the saver, and once it lets go the saver starts: for the
    // desktops whose compositor holds idle back for it.
    void checkInhibitorKeepsSaverFromStarting();

private slots:
    void cleanup();
    // Every output covered with the terrain wherever the focus is, the
    // pointer not drawn over it, and the end on a key.
    void coversEveryOutput_data();
    void coversEveryOutput();
    // The end on a key, a click or sustained movement, none of them
    // reaching the window beneath.
    void endsOnInput_data();
    void endsOnInput();
    // The idle companion starts the saver after its timeout without input,
    // over no window or over another program's focused window, and a key
    // ends it with none of it reaching the window.
    void companionStartsSaver_data();
    void companionStartsSaver();

private:
    RunOptions runOptions() const;

    QString m_firstOutput;
    QString m_secondOutput;
    QList<QSharedPointer<ProgramRun>> m_runs;
    std::unique_ptr<CompanionRun> m_companion;
    QTemporaryDir m_files;
    StillMatch m_terrain;
};
