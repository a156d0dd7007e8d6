// SPDX-License-Identifier: MIT
#include "hostwindow.h"

#include "hoststandin.h"

#include <windows.h>

#include <cstdint>

static HWND toHwnd(NativeWindow window)
{
    return reinterpret_cast<HWND>(window);
}

bool isHostHandleInRange(long long value)
{
    // A handle is pointer-sized; the host writes it as an unsigned number.
    return value > 0 && static_cast<unsigned long long>(value) <= UINTPTR_MAX;
}

bool hostWindowExists(NativeWindow host, NativeWindow own)
{
    (void)own; // the owning process tells our windows apart on Windows
    if (host == 0 || !IsWindow(toHwnd(host)))
        return false;
    DWORD process = 0;
    GetWindowThreadProcessId(toHwnd(host), &process);
    return process != GetCurrentProcessId();
}

bool makeChildOfHost(NativeWindow child, NativeWindow host)
{
    // The toolkit calls SetParent and turns the pop-up into a WS_CHILD
    // window; a bare SetParent would leave it a top-level window in its
    // eyes, placed and sized as one. Whether it worked, only Windows knows.
    if (!reparentIntoStandIn(child, host))
        return false;
    return GetAncestor(toHwnd(child), GA_PARENT) == toHwnd(host)
        && (GetWindowLongPtrW(toHwnd(child), GWL_STYLE) & WS_CHILD) != 0;
}

bool readHostClientSize(NativeWindow host, HostClientSize *size)
{
    RECT client = {0, 0, 0, 0};
    if (!GetClientRect(toHwnd(host), &client))
        return false;
    size->width = client.right - client.left;
    size->height = client.bottom - client.top;
    return true;
}

void releaseHost()
{
    releaseStandIn();
}

void sleepMilliseconds(int milliseconds)
{
    Sleep(static_cast<DWORD>(milliseconds));
}
