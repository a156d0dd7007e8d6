// SPDX-License-Identifier: MIT
#include "xresetguard.h"

#include <X11/Xlib.h>

XResetGuard::XResetGuard()
    : m_display(XOpenDisplay(nullptr))
{
}

XResetGuard::~XResetGuard()
{
    if (m_display)
        XCloseDisplay(m_display);
}
