// SPDX-License-Identifier: MIT
// Reads an executable the way Windows' shell does: its icon group by name
// at given sizes, and its version block through the version API. One fact a
// line, for a test to compare.
//
//   fileinfo.exe FILE
#include <windows.h>

#include <cstdio>

// Prints what an executable's resources hold, one fact a line on standard output. wmain maps the
// file as data, so none of its code runs, and lends that module to reportIcon for each size. The
// icon group count and reportVersion work from the path instead, so the module can be freed before
// the version is read. A missing icon or version block is itself a printed fact and leaves the
// exit code at 0; only a failed load gives 1 and a wrong argument count 2.
static const int kIconSizes[] = {256, 16}; // px: the largest image and the smallest
static const wchar_t *const kVersionStrings[] = {
    L"CompanyName",      L"FileDescription", L"FileVersion",    L"LegalCopyright",
    L"OriginalFilename", L"ProductName",     L"ProductVersion",
};

static void reportIcon(HMODULE module, int size)
{
    // Loaded without LR_SHARED, so this function owns the icon and must destroy it.
    HICON icon = static_cast<HICON>(LoadImageW(module, L"IDI_ICON1", IMAGE_ICON, size, size, 0));
    if (!icon) {
        std::printf("icon %d missing error %lu\n", size, GetLastError());
        return;
    }
    ICONINFO info = {};
    BITMAP colour = {};
    // A monochrome icon has no colour bitmap, so it is reported as unreadable.
    if (GetIconInfo(icon, &info) && info.hbmColor && GetObjectW(info.hbmColor, sizeof colour, &colour))
        std::printf("icon %d loaded %ldx%ld bits %u\n", size, colour.bmWidth, colour.bmHeight,
                    static_cast<unsigned>(colour.bmBitsPixel));
    else
        std::printf("icon %d unreadable\n", size);
    // GetIconInfo hands out new bitmaps that DestroyIcon does not free. The zeroed info keeps both
    // checks valid when the call failed.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

static void reportVersion(const wchar_t *file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) {
        std::printf("version missing error %lu\n", GetLastError());
        return;
    }
    BYTE *block = new BYTE[size];
    if (!GetFileVersionInfoW(file, 0, size, block)) {
        std::printf("version unreadable error %lu\n", GetLastError());
        delete[] block;
        return;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The result points into block, so it needs no freeing but ends with it. Each DWORD packs two
    // parts, high word first: 0x00010002 prints as 1.2.
    if (VerQueryValueW(block, L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed) {
        std::printf("fixed file %u.%u.%u.%u product %u.%u.%u.%u mask 0x%lx flags 0x%lx os 0x%lx type %lu subtype %lu\n",
                    unsigned(HIWORD(fixed->dwFileVersionMS)), unsigned(LOWORD(fixed->dwFileVersionMS)),
                    unsigned(HIWORD(fixed->dwFileVersionLS)), unsigned(LOWORD(fixed->dwFileVersionLS)),
                    unsigned(HIWORD(fixed->dwProductVersionMS)), unsigned(LOWORD(fixed->dwProductVersionMS)),
                    unsigned(HIWORD(fixed->dwProductVersionLS)), unsigned(LOWORD(fixed->dwProductVersionLS)),
                    fixed->dwFileFlagsMask, fixed->dwFileFlags, fixed->dwFileOS, fixed->dwFileType,
                    fixed->dwFileSubtype);
    }
    WORD *translation = nullptr;
    // Four bytes are one language and code page pair. Only the first pair is used, even if the
    // file lists more.
    if (VerQueryValueW(block, L"\\VarFileInfo\\Translation", reinterpret_cast<void **>(&translation), &length)
        && length >= 4) {
        std::printf("translation %04x %04x\n", translation[0], translation[1]);
        for (const wchar_t *name : kVersionStrings) {
            wchar_t path[128];
            // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\ProductName.
            // The longest name makes 41 characters, well within the buffer.
            swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
            wchar_t *value = nullptr;
            // An empty string prints as "name=", which keeps it distinct from a missing one.
            if (VerQueryValueW(block, path, reinterpret_cast<void **>(&value), &length))
                std::printf("string %ls=%ls\n", name, length > 0 && value ? value : L"");
            else
                std::printf("string %ls missing\n", name);
        }
    }
    delete[] block;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fileinfo.exe FILE\n");
        return 2;
    }
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module) {
        std::printf("load failed error %lu\n", GetLastError());
        return 1;
    }
    for (int size : kIconSizes)
        reportIcon(module, size);
    // Index -1 with no icon arrays asks for the count and extracts nothing.
    std::printf("icon-groups %u\n", ExtractIconExW(argv[1], -1, nullptr, nullptr, 0));
    FreeLibrary(module);
    reportVersion(argv[1]);
    return 0;
}
