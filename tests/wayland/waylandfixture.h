// SPDX-License-Identifier: MIT
#pragma once

#include "outputpictures.h"
#include "programrun.h"
#include "stillmatch.h"
#include "swaysession.h"

#include <QElapsedTimer>
#include <QList>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>

// What the Wayland tests share: a headless sway of the test's own with two
// outputs of different sizes, programs started there, and the wait for the
// terrain on its outputs. DISPLAY stays set throughout: a Wayland session
// takes the program whatever it says.
class WaylandFixture
{
public:
    static const QList<QSize> kOutputs;
    static const QStringList kOutputNames; // sway's names for kOutputs

    // A new session with kOutputs, or one inside an outer session whose
    // windows are its outputs, so that one can go; sets failure if sway did
    // not start.
    bool startSession(QString *failure);
    bool startNestedSession(QString *failure);
    // Ends the session, and so every program still connected to it.
    void endSession();
    // Ends every program started here, then the sessions.
    void endAll();

    SwaySession *session() const { return m_session.data(); }
    // A file of this test's, in a folder that lives as long as the fixture.
    QString filePath(const QString &name) const { return m_files.filePath(name); }

    // Starts `program` in the session, its views at full size; `environment`
    // adds NAME=value settings. The run lives until endAll().
    ProgramRun *start(const QString &program, const QStringList &arguments,
                      const QStringList &environment = QStringList());

    // Waits until each output shows the terrain at a time the clock of a
    // view made after `sinceStart` began can stand at; `startedBeforeMs`
    // moves that beginning earlier, for a program seen only after its start;
    // `clocks` narrows later looks at the same views (see outputpictures.h).
    // A failure keeps the pictures it names and the programs' standard error.
    bool waitForTerrain(const QStringList &outputs, const QElapsedTimer &sinceStart, QString *failure,
                        qint64 startedBeforeMs = 0, ViewClocks *clocks = nullptr);

private:
    QScopedPointer<SwaySession> m_outer; // where a nested session's outputs are windows
    QScopedPointer<SwaySession> m_session;
    QList<QSharedPointer<ProgramRun>> m_runs;
    QTemporaryDir m_files;
    StillMatch m_terrain;
};
