// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Where the Windows programs of the cross build are, and how to start one
// under Wine from a test (see run-windows-program.sh).

// The deploy folder: Corvale.scr with everything it needs beside it.
QString windowsDeployDir();

// A helper program of the Windows test build (corvale-previewhost.exe, ...).
QString windowsHelper(const QString &name);

// The program and arguments that start a Windows program under Wine.
QString wineRunner();

// The Wine prefix's C: drive, as a Linux path.
QString wineSystemDir();
