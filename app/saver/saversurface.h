// SPDX-License-Identifier: MIT
#pragma once

#include "saverlayer.h"

class QScreen;
class QWidget;

// Puts a window that is made but not yet shown on `screen`, covering it
// in `layer`.
void placeSaverWindow(QWidget *window, QScreen *screen, SaverLayer layer);
