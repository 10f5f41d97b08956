// Process-wide state of the installer: written during start-up, only read afterwards.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "core/LangStrings.h"

using core::strInstaller;
using core::TInstallInfos;
using core::TLangOptions;
using core::TRInstallInfo;

extern TInstallInfos g_InstallInfos;
extern strInstaller g_strInstaller;
extern TLangOptions g_LangOptions;
extern uint16_t g_wSysLangID;

extern std::wstring g_strTempDir;        // workspace folder, no trailing backslash
extern std::wstring g_strResourceDir;    // workspace Resource\ copy, or empty
extern std::wstring g_strSetupIni;
extern std::wstring g_strLangIni;
extern std::wstring g_strDevSetupDll;
extern std::wstring g_strDevSetup64Dll;
extern std::wstring g_strBridge64Exe;
extern int g_iWinVer;                    // major * 10 + minor
extern bool g_bWow64;                    // a 32-bit program on 64-bit Windows
extern std::vector<std::wstring> g_slPrintersBefore;
extern std::vector<std::wstring> g_slPrintersAfter;
extern int g_iSelect;                    // install entry of the skinned window; always 0

// The folder of the program file, with a trailing backslash.
std::wstring ProgramPath();
