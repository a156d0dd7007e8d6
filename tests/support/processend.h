// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

// A signal by its name ("SIGSEGV"); "signal N" for one without a name here.
QString signalName(int signal);

// How a process stands, for failure messages: "did not start (...)", "is
// still running", "ended with exit code 3" or "was killed by SIGSEGV".
QString describeState(const QProcess &process);

// The last part of a process's output, where its last words are.
QString outputTail(const QByteArray &output);
