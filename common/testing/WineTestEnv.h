// Helpers for tests that run under Wine: paths handed over from the build
// (Unix paths, as compile definitions) seen through Wine's Z: drive, the
// prefix's settings for test programs, a window's text and class.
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

// Leaves the windows of the program with this file name unmanaged in the
// test prefix: under Xvfb no window manager runs, yet Wine waits up to two
// seconds for one whenever a managed window is destroyed. Wine reads the
// setting when a program starts.
inline bool LeaveWindowsOfUnmanaged(const std::wstring& program) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, (L"Software\\Wine\\AppDefaults\\" + program + L"\\X11 Driver").c_str(), 0,
                          nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const wchar_t no[] = L"N";
    const bool set = ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return set;
}

// Links the dialog font (Tahoma, also "MS Shell Dlg") to the CJK font the
// bootstrap installs, as Windows links its own, so that Chinese texts are
// drawn, not boxes. Wine writes its own defaults over the link whenever a
// program starts under another code page than the last one (the tests in a
// Chinese locale do), so each test program sets it again at its start: the
// programs it starts read it then. Both registry views, for 32-bit programs
// under WOW64.
inline bool LinkDialogFontToCjk() {
    static const wchar_t link[] = L"wqy-microhei.ttc,WenQuanYi Micro Hei\0";
    bool set = true;
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink",
                              0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr) != ERROR_SUCCESS) {
            set = false;
            continue;
        }
        set = ::RegSetValueExW(key, L"Tahoma", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(link), sizeof link) ==
                  ERROR_SUCCESS &&
              set;
        ::RegCloseKey(key);
    }
    return set;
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
