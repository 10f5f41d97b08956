// The installer's process-wide state: the package's entries, the language
// and its texts, the workspace's paths and the configuration, written during
// start-up (WinMain, Workspace) and only read afterwards by the windows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/InstallInfos.h"
#include "core/LangStrings.h"
#include "engine/InstallContext.h"

using core::strInstaller;
using core::TInstallInfos;
using core::TLangOptions;
using core::TRInstallInfo;

extern TInstallInfos g_InstallInfos;
extern strInstaller g_strInstaller;
extern TLangOptions g_LangOptions;
extern uint16_t g_wSysLangID;

extern std::wstring g_strTempDir;        // workspace folder, no trailing backslash
extern std::wstring g_strResourceDir;    // workspace Resource\ copy once whole (ResourceFolder), or empty
extern std::wstring g_strSetupIni;
extern std::wstring g_strLangIni;
extern std::wstring g_strDevSetupDll;
extern std::wstring g_strDevSetup64Dll;
extern std::wstring g_strBridge64Exe;
extern int g_iWinVer;                    // major * 10 + minor
extern bool g_bWow64;                    // a 32-bit program on 64-bit Windows
extern DWORD g_dwBridgeProbeLimitMs;     // each install's limit for the bridge's probe (a test build shortens it)

// The Windows the program runs on, as start-up found it.
TWindowsInfo AppWindowsInfo();

// What an install of entry `entryIndex` from the window `owner` needs, copied
// from the process-wide state: the window or thread that installs owns it.
// Raises core::EConfigError for an index out of range.
TInstallContext MakeInstallContext(int entryIndex, HWND owner);
// The device-install library this process loads in-process: the 64-bit
// build of the installer loads the 64-bit one.
const std::wstring& InProcessDevSetupDll();

// Removals from the manager: no maker, so no uninstall entry is touched.
TRemovalContext MakeRemovalContext();
