// This test program's windows are left unmanaged: under Xvfb no window
// manager runs, yet Wine waits up to two seconds for one whenever a managed
// window is destroyed. Wine reads the setting at process start, so it takes
// effect from the second test process in a fresh prefix on.
#include <windows.h>

namespace {

const bool g_unmanagedWindows = [] {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\setup_tests.exe\\X11 Driver", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const wchar_t no[] = L"N";
    ::RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>(no), sizeof no);
    ::RegCloseKey(key);
    return true;
}();

}  // namespace
