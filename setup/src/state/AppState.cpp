// Definitions of the installer's process-wide state, and the install
// contexts made from it.
#include "state/AppState.h"

// Holds the values start-up fills in and snapshots them into contexts, so a context made too early
// keeps the empty or zero defaults.
TInstallInfos g_InstallInfos;
strInstaller g_strInstaller;
// Must stay below the two objects it is built from: initialization here follows definition order.
TLangOptions g_LangOptions(g_InstallInfos, g_strInstaller);
uint16_t g_wSysLangID = ::GetSystemDefaultLangID();

std::wstring g_strTempDir;
std::wstring g_strResourceDir;
std::wstring g_strSetupIni;
std::wstring g_strLangIni;
std::wstring g_strDevSetupDll;
std::wstring g_strDevSetup64Dll;
DWORD g_dwBridgeProbeLimitMs = kBridgeProbeLimitMs;
std::wstring g_strBridge64Exe;
// Version 6.1 gives 61, 10.0 gives 100; 0 means not yet read or the query failed.
int g_iWinVer = 0;
bool g_bWow64 = false;

TWindowsInfo AppWindowsInfo() { return {g_iWinVer, g_bWow64}; }

// Pointer size picks the library, since a process can only load DLLs of its own bitness.
const std::wstring& InProcessDevSetupDll() { return sizeof(void*) == 8 ? g_strDevSetup64Dll : g_strDevSetupDll; }

TInstallContext MakeInstallContext(int entryIndex, HWND owner) {
    TInstallContext ctx;
    g_InstallInfos.GetInstallInfo(entryIndex, ctx.Entry);
    ctx.Manufactor = g_strInstaller.OEMManufactor;
    // The workspace thread writes these paths, so call only after AwaitWorkspace has returned.
    ctx.Libraries.DevSetupDll = InProcessDevSetupDll();
    ctx.Libraries.DevSetup64Dll = g_strDevSetup64Dll;
    ctx.Libraries.Bridge64Exe = g_strBridge64Exe;
    ctx.Windows = AppWindowsInfo();
    ctx.Owner = owner;
    ctx.Texts = g_strInstaller;
    ctx.BridgeProbeLimitMs = g_dwBridgeProbeLimitMs;
    return ctx;
}

TRemovalContext MakeRemovalContext() { return {std::wstring(), AppWindowsInfo()}; }
