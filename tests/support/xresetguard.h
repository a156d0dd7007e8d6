// SPDX-License-Identifier: MIT
#pragma once

typedef struct _XDisplay Display;

// An X server resets when its last client leaves, and a client that connects
// during the reset is turned away. Tests that start and end one program after
// another hold this connection open so that the next one can always connect.
class XResetGuard
{
public:
    XResetGuard();
    ~XResetGuard();

    XResetGuard(const XResetGuard &) = delete;
    XResetGuard &operator=(const XResetGuard &) = delete;

    bool isConnected() const { return m_display != nullptr; }

private:
    Display *m_display = nullptr;
};
