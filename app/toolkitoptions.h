// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The command line as the application object will leave it, for reading the
// mode before that object exists: Qt 5.15 and 6.4 take their own options, and
// the values of those that have one, out of argv, in the single- and the
// double-dash form; "Corvale.scr -platform offscreen /s" is the saver.
// `platform` is what Qt is asked for before its command line
// (QT_QPA_PLATFORM, or its default); a -platform option replaces it.
//
// X11's -geometry, -title and -icon, and the xcb plugin's -display, -name,
// -visual, -nograb and -dograb, are Qt's only where the platform is xcb. Where
// Qt falls back to X11 from an earlier entry ("wayland;xcb", its default in a
// Wayland session) it also takes the plugin's options; here they stay.
QStringList withoutToolkitOptions(const QStringList &arguments, const QString &platform);

// The value of the last -platform option the toolkit takes from
// `arguments`, read as above; empty where it takes none. A word that another
// option takes as its value is none: "-title -platform" on X11.
QString platformOptionOf(const QStringList &arguments, const QString &platform);

// argv as a list. What the program is to do, and so what it needs of the
// windowing system, must be known before the toolkit starts: without a
// display the toolkit aborts.
QStringList commandLineOf(int argc, char *argv[]);
