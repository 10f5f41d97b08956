// Loading the installer's two configuration files.
#pragma once
#include <string>
#include <string_view>

#include "core/InstallInfos.h"
#include "core/LangStrings.h"

// Replaces the list with the entries of Setup.Ini, read once; a missing
// file leaves the list as it is. Raises core::EConfigError for a faulty entry.
void LoadInstallInfos(core::TInstallInfos& infos, const std::wstring& fileName,
                      const core::TEntryEnvironment& environment);

// Opens the language file, read once into memory with the profile
// functions' lookup rules, and fills the text record. A missing file leaves
// every text empty. Raises core::EConfigError when Setup.Ini had no entry.
void LoadLangOptions(core::TLangOptions& lang, const std::wstring& fileName);
// The same from the language file's text.
void LoadLangText(core::TLangOptions& lang, std::wstring_view text);
