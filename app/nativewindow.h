// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// A native window: an HWND on Windows, a window id on X11. 0 names no window.
using NativeWindow = std::uintptr_t;
