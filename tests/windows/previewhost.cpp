// SPDX-License-Identifier: MIT
// A stand-in for the Screen Saver settings page: opens a window of the size
// of its preview monitor, starts the saver in it with "/p HWND" as Windows
// does, and answers questions about it on standard input and output.
//
//   previewhost.exe PROGRAM|- [WIDTH HEIGHT]
//
// With "-" it only opens the window and reports its handle, for a preview
// that the caller starts itself.
//
// Commands, one a line: "query" (the preview's window as the host sees it),
// "destroy" (destroys the host window), "hide", "show", "minimise",
// "restore" (the host window, each answered "ok"), "exit" (ends the host).
// Reports: "dpi N" (the display's dots per inch), "host HWND", "preview-pid PID", "child ...", "none",
// "preview-exit CODE" once the preview has ended, "destroyed".
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const UINT kCommandMessage = WM_APP + 1;
static const int kDefaultWidth = 152;  // px, the settings page's monitor picture
static const int kDefaultHeight = 112; // px

static HWND g_host = nullptr;
static HANDLE g_preview = nullptr;
static DWORD g_previewPid = 0;

static void report(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
    std::fflush(stdout);
}

struct ChildSearch
{
    HWND found = nullptr;
};

// The preview's window: of the process we started, or of any other process
// when the caller started it.
static BOOL CALLBACK findPreviewChild(HWND window, LPARAM context)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const bool ours = g_previewPid ? pid == g_previewPid : pid != GetCurrentProcessId();
    if (!ours)
        return TRUE;
    reinterpret_cast<ChildSearch *>(context)->found = window;
    return FALSE;
}

static void queryPreview()
{
    ChildSearch search;
    if (IsWindow(g_host))
        EnumChildWindows(g_host, findPreviewChild, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        report("none");
        return;
    }
    HWND child = search.found;
    RECT host = {0, 0, 0, 0};
    GetClientRect(g_host, &host);
    RECT area = {0, 0, 0, 0};
    GetWindowRect(child, &area);
    MapWindowPoints(HWND_DESKTOP, g_host, reinterpret_cast<POINT *>(&area), 2);
    POINT origin = {0, 0};
    ClientToScreen(g_host, &origin);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    report("child %llu parent %llu ancestor %llu child-style %d visible %d rect %ld %ld %ld %ld host %ld %ld screen "
           "%ld %ld",
           static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(child)),
           static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetParent(child))),
           static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(GetAncestor(child, GA_PARENT))),
           (style & WS_CHILD) ? 1 : 0, IsWindowVisible(child) ? 1 : 0, area.left, area.top, area.right - area.left,
           area.bottom - area.top, host.right - host.left, host.bottom - host.top, origin.x, origin.y);
}

// The settings page hidden, or its window minimised.
static bool showCommand(const char *command)
{
    static const struct
    {
        const char *name;
        int show;
    } kCommands[] = {{"hide", SW_HIDE}, {"show", SW_SHOW}, {"minimise", SW_MINIMIZE}, {"restore", SW_RESTORE}};
    for (const auto &known : kCommands) {
        if (std::strcmp(command, known.name) == 0) {
            ShowWindow(g_host, known.show);
            return true;
        }
    }
    return false;
}

static LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        report("destroyed");
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        // A colour the terrain never shows, so uncovered host pixels stand out.
        RECT client;
        GetClientRect(window, &client);
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(reinterpret_cast<HDC>(wParam), &client, magenta);
        DeleteObject(magenta);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static DWORD WINAPI readCommands(LPVOID thread)
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
        char *copy = _strdup(line);
        PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(thread)), kCommandMessage, 0,
                           reinterpret_cast<LPARAM>(copy));
    }
    PostThreadMessageW(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(thread)), kCommandMessage, 0,
                       reinterpret_cast<LPARAM>(_strdup("exit")));
    return 0;
}

static DWORD WINAPI waitForPreview(LPVOID)
{
    WaitForSingleObject(g_preview, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(g_preview, &code);
    report("preview-exit %lu", code);
    return 0;
}

static bool startPreview(const char *program)
{
    std::string commandLine =
        std::string("\"") + program + "\" /p " + std::to_string(reinterpret_cast<UINT_PTR>(g_host));
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "cannot start %s: error %lu\n", program, GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    g_preview = process.hProcess;
    g_previewPid = process.dwProcessId;
    report("preview-pid %lu", g_previewPid);
    CreateThread(nullptr, 0, waitForPreview, nullptr, 0, nullptr);
    return true;
}

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: previewhost.exe PROGRAM|- [WIDTH HEIGHT]\n");
        return 2;
    }
    // The settings page is DPI aware: the sizes it gives and reads are
    // device pixels at any display scaling.
    SetProcessDPIAware();
    const int width = argc == 4 ? std::atoi(argv[2]) : kDefaultWidth;
    const int height = argc == 4 ? std::atoi(argv[3]) : kDefaultHeight;

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"CorvalePreviewHost";
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    RegisterClassW(&windowClass);

    // The settings page's monitor picture is a child of a dialog; a plain
    // top-level window with that client size stands in for the dialog.
    RECT frame = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN;
    AdjustWindowRect(&frame, style, FALSE);
    g_host = CreateWindowW(L"CorvalePreviewHost", L"Preview host", style | WS_VISIBLE, 40, 40, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!g_host) {
        std::fprintf(stderr, "cannot create the host window\n");
        return 1;
    }
    // The frame that AdjustWindowRect predicts is not always the one the
    // window gets (Wine at a scaled DPI): the client area is what counts.
    RECT client = {};
    GetClientRect(g_host, &client);
    if (client.right != width || client.bottom != height) {
        RECT outer = {};
        GetWindowRect(g_host, &outer);
        SetWindowPos(g_host, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                     outer.bottom - outer.top + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
    }
    const HDC screen = GetDC(nullptr);
    report("dpi %d", GetDeviceCaps(screen, LOGPIXELSX));
    ReleaseDC(nullptr, screen);
    report("host %llu", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(g_host)));

    if (std::strcmp(argv[1], "-") != 0 && !startPreview(argv[1]))
        return 1;
    CreateThread(nullptr, 0, readCommands, reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(GetCurrentThreadId())), 0,
                 nullptr);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kCommandMessage) {
            char *command = reinterpret_cast<char *>(message.lParam);
            const bool exit = std::strcmp(command, "exit") == 0;
            if (std::strcmp(command, "query") == 0)
                queryPreview();
            else if (std::strcmp(command, "destroy") == 0 && IsWindow(g_host))
                DestroyWindow(g_host);
            else if (showCommand(command))
                report("ok");
            std::free(command);
            if (exit)
                break;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
