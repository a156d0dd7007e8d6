// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Title of the dialogs' group boxes: the program's name with a space on each
// side. The name is the executable's file name up to its first dot, which is
// what the toolkit reports on Windows; elsewhere it reports the whole file
// name, so the rest is cut here to show the same on every platform.
QString groupBoxTitle();
