// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// Where the Windows programs of the cross build are, and how to start one
// under Wine from a test (see run-windows-program.sh).

// The folder a Windows user downloads: Corvale.scr, the still tool and the
// licences.
QString windowsDeployDir();

// The Corvale.scr that the tests run: a copy alone in an empty folder.
QString windowsProgram();

// A helper program of the Windows test build (corvale-previewhost.exe, ...).
QString windowsHelper(const QString &name);

// The program and arguments that start a Windows program under Wine.
QString wineRunner();

// The Wine prefix's C: drive, as a Linux path.
QString wineSystemDir();
