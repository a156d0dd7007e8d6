// SPDX-License-Identifier: MIT
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CommandResult
{
    int exitCode = -1; // -1: could not start, crashed or timed out
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a command to completion in the given environment (the test's own
// when it is empty).
CommandResult runCommand(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment = QProcessEnvironment(), int timeoutMs = 120000);

// The project as built beside the tests, installed by cmake --install with
// the given prefix, under a staging folder (DESTDIR) when one is given.
class ScratchInstall
{
public:
    ScratchInstall(const QString &prefix, const QString &destDir = QString());

    bool succeeded() const { return m_result.exitCode == 0; }
    // What cmake --install printed, for failure messages.
    QString log() const;

    // Where a path of the prefix ("bin/Corvale.scr") lies on disk now.
    QString pathOf(const QString &relative) const;
    // The same path as the installed files name it, without the staging folder.
    QString installedPath(const QString &relative) const;

private:
    QString m_prefix;
    QString m_destDir;
    CommandResult m_result;
};
