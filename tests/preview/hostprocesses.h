// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

// Processes that a screensaver host started on the test's display, found
// through /proc: they are not children of the test.

// Running processes of this executable whose DISPLAY is the test's own.
QList<qint64> processesOnThisDisplay(const QString &executable);

// The process's command-line words.
QStringList argumentsOf(qint64 pid);

// Whether the process has ended (a zombie waiting for its parent counts).
bool hasEnded(qint64 pid);
