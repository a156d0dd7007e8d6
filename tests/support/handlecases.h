// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QStringList>

// Preview-mode command lines whose handle names no host window, and how the
// program must end with each: with its exit code, without showing anything.
struct HandleCase
{
    enum Wait {
        AtOnce,      // the handle cannot name a window: no wait
        BoundedWait, // a possible window id: the wait for the host gives up
    };

    const char *name;
    QStringList arguments; // after the program's name
    int exitCode;
    Wait wait;
};

const QList<HandleCase> &handlesNamingNoHost();
