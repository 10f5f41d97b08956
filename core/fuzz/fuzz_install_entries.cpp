// Fuzzes the Setup.Ini entry rules and the language-file lookups with
// arbitrary INI text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/FakeProfile.h"
#include "core/LangStrings.h"

// Feeds the same lines to the entry loader and then to the language lookups, which are built on
// the loaded entries. A configuration error in the first step ends the run, while one in the
// second still lets the escape and integer parsers run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two bytes a character, little-endian, split into lines.
    std::vector<std::wstring> lines(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        // The list starts with one empty line, so back() here and front() below are valid even for
        // empty input.
        if (c == L'\n') lines.emplace_back();
        else if (c != L'\r') lines.back() += c;
    }
    fake::Profile ini(lines);
    fake::Paths paths({L"C:\\P", L"C:\\P\\D"}, {L"C:\\P\\D\\a.inf", L"C:\\P\\a.inf"});
    core::TInstallInfos infos;
    try {
        infos.LoadSettings(&ini, paths, {L"C:\\P\\", 61, L"EN"});
    } catch (const core::EConfigError&) {
        return 0;
    }
    core::strInstaller s;
    core::TLangOptions lang(infos, s);
    try {
        lang.LoadSettings(std::make_unique<fake::Profile>(lines));
    } catch (const core::EConfigError&) {
    }
    (void)core::ApplyCrLfEscape(lines.back());
    (void)core::ParseIniInteger(lines.front(), 0);
    return 0;
}
