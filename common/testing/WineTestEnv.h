// Helpers for tests that run under Wine: paths handed over from the build
// (Unix paths, as compile definitions) seen through Wine's Z: drive.
#pragma once
#include <windows.h>

#include <string>

namespace testenv {

// A Unix path seen from Wine through its Z: drive; a Windows path is kept.
inline std::wstring WinePath(const std::string& unixPath) {
    std::wstring out;
    if (!unixPath.empty() && unixPath[0] == '/') out = L"Z:";
    for (char c : unixPath) out.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

// True on 64-bit Windows, seen from a 32-bit or a 64-bit test program: only
// there can the 64-bit bridge run.
inline bool On64BitWindows() {
    if (sizeof(void*) == 8) return true;
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

inline std::wstring WindowText(HWND w) {
    wchar_t text[4096] = {};
    ::GetWindowTextW(w, text, 4096);
    return text;
}

inline std::wstring WindowClass(HWND w) {
    wchar_t name[256] = {};
    ::GetClassNameW(w, name, 256);
    return name;
}

}  // namespace testenv
