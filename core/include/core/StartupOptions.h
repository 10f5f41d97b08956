// The installer's command line and the language tables that follow from it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct StartupOptions {
    std::wstring language;   // "EN", "SC" or "TC" as given, or empty: the system decides
    bool managerMode = false; // the printer and port manager is the main window
};

// Parameters after the program name. The first is a language when it is
// EN, SC or TC in any case; the second selects the manager only when at
// least two parameters are present. Anything else is ignored.
StartupOptions ParseStartupOptions(const std::vector<std::wstring>& params);

// Suffix of the embedded language file: from the language parameter when
// one was given, otherwise from the system language ("EN", "CN", "CHT").
std::wstring GetLangResourceSuffix(const std::wstring& separator, const std::wstring& language, uint16_t sysLangId);

// Suffix of the language-dependent Setup.Ini keys: always from the system language.
std::wstring GetLangKeySuffix(uint16_t sysLangId);

}  // namespace core
