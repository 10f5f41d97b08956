// Loading Setup.Ini from disk with the program's folder, Windows version and language.
#include <windows.h>

#include "AppState.h"
#include "IniFile.h"
#include "core/StartupOptions.h"
#include "win/Files.h"

void core::TInstallInfos::LoadFromFile(const std::wstring& fileName) {
    if (!win::FileExists(fileName)) return;
    // Read once: every key of every entry is looked up exactly once.
    TMemIniFile ini(fileName);
    TFilePathProbe paths;
    LoadSettings(&ini, paths, {ProgramPath(), g_iWinVer, core::GetLangKeySuffix(g_wSysLangID)});
}

void core::TLangOptions::LoadFromFile(const std::wstring& fileName) {
    if (!win::FileExists(fileName)) return;
    LoadSettings(std::make_unique<TIniFile>(fileName));
}
