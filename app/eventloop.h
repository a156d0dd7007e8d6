// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>

// Ends the application's event loop with exit code 0 and leaves every window
// as it is: what QCoreApplication::quit() does on Qt 5. Qt 6's quit() first
// asks each top-level window to close and drops the request when one does
// not: the preview's window, a child of the host's, never closes that way.
inline void endEventLoop()
{
    QCoreApplication::exit(0);
}
