// Definitions of the installer's process-wide state.
#include "AppState.h"

#include <windows.h>

// Holds the start-up state and finds the program's folder. The objects are constructed in the
// order written, so the two that g_LangOptions takes exist before it.
TInstallInfos g_InstallInfos;
strInstaller g_strInstaller;
TLangOptions g_LangOptions(g_InstallInfos, g_strInstaller);
uint16_t g_wSysLangID = ::GetSystemDefaultLangID();

std::wstring g_strTempDir;
std::wstring g_strResourceDir;
std::wstring g_strSetupIni;
std::wstring g_strLangIni;
std::wstring g_strDevSetupDll;
std::wstring g_strDevSetup64Dll;
std::wstring g_strBridge64Exe;
int g_iWinVer = 0;
bool g_bWow64 = false;
std::vector<std::wstring> g_slPrintersBefore;
std::vector<std::wstring> g_slPrintersAfter;
int g_iSelect = 0;

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A return equal to the buffer's size means the path was cut: 260 characters become 520
        // and the call is repeated.
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}
