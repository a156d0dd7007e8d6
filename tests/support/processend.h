// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;
class QProcessEnvironment;

// A signal by its name ("SIGSEGV"); "signal N" for one without a name here.
QString signalName(int signal);

// How a process stands, for failure messages: "did not start (...)", "is
// still running", "ended with exit code 3" or "was killed by SIGSEGV".
QString describeState(const QProcess &process);

// The last part of a process's output, where its last words are.
QString outputTail(const QByteArray &output);

// Runs a session's tool (swaymsg, kscreen-doctor, ...) in `environment` to
// its end, within kToolMs. False, with `failure` saying what it did and
// said, unless it ended with 0; `output`, if given, gets what it printed.
bool runSessionTool(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
                    QString *failure, QByteArray *output);
