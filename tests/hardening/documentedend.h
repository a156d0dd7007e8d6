// SPDX-License-Identifier: MIT
#pragma once

#include "xwindowprobe.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// How a run of the program must end.
enum class Ending {
    ExitsAtOnce,    // ends by itself with the given code, waiting for nothing
    ExitsAfterWait, // waits for a host that never comes, then ends with the given code
    RunsWindow,     // shows a window and runs until SIGTERM, then exits 0
};
Q_DECLARE_METATYPE(Ending)

// Runs a program and checks that it ends in its documented way, within a
// bound measured against this machine's pace in the same run: a signal's
// against the run's own start-up, a refusal's against a preview's run just
// before.
class DocumentedEnd
{
public:
    // Sets failure and returns false where the run ends otherwise.
    bool expect(const QString &program, const QStringList &arguments, Ending ending, int code, QString *failure);

private:
    XWindowProbe m_x;
};
