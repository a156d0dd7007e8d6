// SPDX-License-Identifier: MIT
// Does to a running program's window what Windows does: tells it that the
// display turned off, dimmed or on, the way Windows tells a window that
// registered for GUID_CONSOLE_DISPLAY_STATE (WM_POWERBROADCAST with
// PBT_POWERSETTINGCHANGE and a POWERBROADCAST_SETTING), or minimises and
// restores it. The setting travels by pointer, which means nothing in
// another process, so it is written into that process's memory first; the
// message then goes through the program's real window procedure. No DLL,
// no test build.
//
//   windowcontrol.exe IMAGE
//
// Waits for a visible top-level window of a process whose image name ends
// in IMAGE ("Corvale.scr") and reports "window HWND". Then, one a line:
// "0" (off), "1" (on), "2" (dimmed): each sent and answered with "answer N",
// N being what the window procedure returned; "minimise", "restore": each
// answered "ok"; "exit" ends the helper.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <string>

// GUID_CONSOLE_DISPLAY_STATE.
static const GUID kConsoleDisplayState = {0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};
static const int kWindowWaitMs = 120000; // ms, Wine's start and the saver's first window
static const int kLookMs = 100;          // ms between looks for the window
static const UINT kAnswerTimeoutMs = 60000;

struct Search
{
    const wchar_t *image;
    HWND found;
};

static bool imageEndsWith(DWORD pid, const wchar_t *image)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    const bool named = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    const size_t wanted = std::wcslen(image);
    return named && length >= wanted && _wcsicmp(path + length - wanted, image) == 0;
}

static BOOL CALLBACK findWindow(HWND window, LPARAM context)
{
    auto *search = reinterpret_cast<Search *>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!IsWindowVisible(window) || !imageEndsWith(pid, search->image))
        return TRUE;
    search->found = window;
    return FALSE;
}

// Writes the setting into the window's process and sends the message there.
static bool tell(HWND window, DWORD state, LRESULT *answer)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return false;
    unsigned char setting[offsetof(POWERBROADCAST_SETTING, Data) + sizeof(DWORD)] = {};
    auto *header = reinterpret_cast<POWERBROADCAST_SETTING *>(setting);
    header->PowerSetting = kConsoleDisplayState;
    header->DataLength = sizeof(DWORD);
    std::memcpy(setting + offsetof(POWERBROADCAST_SETTING, Data), &state, sizeof state);

    void *remote = VirtualAllocEx(process, nullptr, sizeof setting, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = remote && WriteProcessMemory(process, remote, setting, sizeof setting, nullptr);
    DWORD_PTR result = 0;
    sent = sent
        && SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote),
                               SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    *answer = LRESULT(result);
    return sent;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: windowcontrol.exe IMAGE\n");
        return 2;
    }
    Search search = {argv[1], nullptr};
    for (int waited = 0; !search.found && waited < kWindowWaitMs; waited += kLookMs) {
        EnumWindows(findWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(kLookMs);
    }
    if (!search.found) {
        std::fprintf(stderr, "no visible window of %ls\n", argv[1]);
        return 1;
    }
    std::printf("window %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(search.found)));
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "exit")
            break;
        LRESULT answer = 0;
        if (line == "minimise" || line == "restore") {
            ShowWindow(search.found, line == "minimise" ? SW_MINIMIZE : SW_RESTORE);
            std::printf("ok\n");
        } else if (line.size() == 1 && line[0] >= '0' && line[0] <= '2'
                   && tell(search.found, DWORD(line[0] - '0'), &answer))
            std::printf("answer %lld\n", static_cast<long long>(answer));
        else
            std::printf("failed %s: error %lu\n", line.c_str(), GetLastError());
        std::fflush(stdout);
    }
    return 0;
}
