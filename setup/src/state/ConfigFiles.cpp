// Loading Setup.Ini and the language file, each read once.
#include "state/ConfigFiles.h"

#include <memory>

#include "system/IniFile.h"
#include "win/Files.h"

void LoadInstallInfos(core::TInstallInfos& infos, const std::wstring& fileName,
                      const core::TEntryEnvironment& environment) {
    if (!win::FileExists(fileName)) return;
    TMemIniFile ini(fileName);
    TFilePathProbe paths;
    infos.LoadSettings(&ini, paths, environment);
}

void LoadLangOptions(core::TLangOptions& lang, const std::wstring& fileName) {
    if (!win::FileExists(fileName)) return;
    // Read once: the file is written by this run just before and does not change while it runs.
    lang.LoadSettings(std::make_unique<TMemIniFile>(fileName));
}

void LoadLangText(core::TLangOptions& lang, std::wstring_view text) {
    lang.LoadSettings(std::make_unique<core::TIniText>(text));
}
