// Test helper: what a window shows, saved as a bitmap file for a person to
// look at (the windows' tests keep one per window and language).
#pragma once
#include <windows.h>

#include <string>

#include "win/Handle.h"

namespace testenv {

// Copies `area` of the device context `source` into a 24-bit BMP file;
// false when it is empty or the file could not be written.
inline bool SaveArea(HDC source, const RECT& area, const std::wstring& path) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (!source || w <= 0 || h <= 0) return false;
    const win::MemoryDC mem(::CreateCompatibleDC(source));
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win::Bitmap bmp(::CreateDIBSection(mem.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!mem || !bmp || !bits) return false;
    {
        const win::SelectedObject selected(mem.get(), bmp.get());
        ::BitBlt(mem.get(), 0, 0, w, h, source, area.left, area.top, SRCCOPY);
        ::GdiFlush();
    }
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD imageBytes = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + imageBytes;
    const win::FileHandle f(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD n = 0;
    return f && ::WriteFile(f.get(), &fh, sizeof fh, &n, nullptr) &&
           ::WriteFile(f.get(), &bi.bmiHeader, sizeof bi.bmiHeader, &n, nullptr) &&
           ::WriteFile(f.get(), bits, imageBytes, &n, nullptr);
}

// Copies the window's rectangle of the screen (frame included) into a 24-bit
// BMP file; false when it could not be written.
inline bool SaveScreenshot(HWND window, const std::wstring& path) {
    RECT r = {};
    if (!::GetWindowRect(window, &r)) return false;
    const win::WindowDC screen(nullptr);
    return SaveArea(screen.get(), r, path);
}

}  // namespace testenv
