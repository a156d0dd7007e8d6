// SPDX-License-Identifier: MIT
#pragma once

#include "nativewindow.h"

// The screensaver host's preview window, seen through the few operations the
// preview needs. One implementation per platform, chosen by the build.

struct HostClientSize
{
    int width = 0;  // device pixels
    int height = 0; // device pixels
};

// Whether a number read from the command line can name a window here at all.
// Numbers outside the platform's range name none; they are never narrowed.
bool isHostHandleInRange(long long value);

// Whether `host` names an existing window that belongs to another program.
// `own` is any native window of this program: a handle that has meanwhile
// been handed to one of our own windows is not a host.
bool hostWindowExists(NativeWindow host, NativeWindow own);

// Makes `child`, a native window of this program, a child of `host`, placed
// in the host's client coordinates. False when that failed.
bool makeChildOfHost(NativeWindow child, NativeWindow host);

// The size of the host's client area; false when it cannot be read.
bool readHostClientSize(NativeWindow host, HostClientSize *size);

// Gives back what embedding and the questions about the host took. Call
// once the preview window is gone, while the toolkit still runs.
void releaseHost();

// Blocks the calling thread; a signal may end the sleep early.
void sleepMilliseconds(int milliseconds);
