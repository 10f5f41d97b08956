// Command line and language tables of the installer.
#include "core/StartupOptions.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    std::vector<std::wstring> params;
    std::wstring language;
    bool manager;
};

TEST(StartupOptions, CommandLineTable) {
    const CommandLineCase cases[] = {
        {{}, L"", false},
        {{L"en"}, L"en", false},
        {{L"Tc", L"x"}, L"Tc", false},
        {{L"SC", L"manager"}, L"SC", true},
        {{L"DE", L"MANAGER"}, L"", true},      // unknown language, manager still counts
        {{L"MANAGER"}, L"", false},            // a lone MANAGER is an unknown language
        {{L"", L"MANAGER", L"extra"}, L"", true},
        {{L"ENG"}, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.params));
        const auto o = core::ParseStartupOptions(c.params);
        EXPECT_EQ(o.language, c.language);
        EXPECT_EQ(o.managerMode, c.manager);
    }
}

TEST(StartupOptions, LanguageTables) {
    struct Case { std::wstring language; uint16_t sys; const wchar_t* resource; const wchar_t* key; };
    const Case cases[] = {
        {L"", 0x0804, L"_CN", L"SC"},  {L"", 0x1004, L"_CN", L"SC"},
        {L"", 0x0404, L"_CHT", L"TC"}, {L"", 0x0C04, L"_CHT", L"TC"}, {L"", 0x1404, L"_CHT", L"TC"},
        {L"", 0x0409, L"_EN", L"EN"},  {L"", 0x0004, L"_EN", L"EN"}, {L"", 0x0411, L"_EN", L"EN"},
        {L"en", 0x0804, L"_EN", L"SC"},  // the parameter picks the file, never the key suffix
        {L"TC", 0x0409, L"_CHT", L"EN"}, {L"sc", 0x0404, L"_CN", L"TC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.sys);
        EXPECT_EQ(core::GetLangResourceSuffix(L"_", c.language, c.sys), c.resource);
        EXPECT_EQ(core::GetLangKeySuffix(c.sys), c.key);
    }
}

}  // namespace
