// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// The pointer image the X server shows right now, read with XFixes.
struct CursorImage
{
    bool valid = false;
    int width = 0;
    int height = 0;
    int visiblePixels = 0; // pixels with any opacity

    bool isBlank() const { return valid && visiblePixels == 0; }
    bool isShown() const { return valid && visiblePixels > 0; }
    QString describe() const;
};

CursorImage currentCursorImage();

// Waits until the pointer image is blank; returns the last image seen.
CursorImage waitForBlankCursor();
