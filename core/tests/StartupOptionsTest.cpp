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

namespace {

using core::UnattendedAction;

TEST(StartupOptions, SwitchesFollowThePositionalParameters) {
    struct Case {
        std::vector<std::wstring> params;
        std::wstring language;
        bool manager;
        UnattendedAction action;
    };
    const Case cases[] = {
        {{L"/install:1"}, L"", false, UnattendedAction::Install},  // a first switch is no language
        {{L"SC", L"/install:Orvandel TH-80", L"/quiet"}, L"SC", false, UnattendedAction::Install},
        {{L"TC", L"MANAGER", L"/list"}, L"TC", true, UnattendedAction::List},
        {{L"EN", L"/LIST:C:\\out\\printers.json"}, L"EN", false, UnattendedAction::List},
        {{L"/?"}, L"", false, UnattendedAction::Usage},
        {{L"/Remove:Orvandel TH-80 (Copy 1)", L"/NoRestart", L"/log:c:\\l.txt"}, L"", false, UnattendedAction::Remove},
        {{L"EN", L"x", L"y"}, L"EN", false, UnattendedAction::None},  // no switches: the windows as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.params));
        const auto o = core::ParseStartupOptions(c.params);
        EXPECT_EQ(o.language, c.language);
        EXPECT_EQ(o.managerMode, c.manager);
        EXPECT_EQ(o.unattended.action, c.action);
        EXPECT_EQ(o.unattended.error, L"");
        EXPECT_EQ(o.Unattended(), c.action != UnattendedAction::None);
    }
    const auto o = core::ParseStartupOptions({L"/install:Orvandel TH-80", L"/port:USB001", L"/quiet", L"/log:C:\\a b.log"});
    EXPECT_EQ(o.unattended.entry, L"Orvandel TH-80");
    EXPECT_EQ(o.unattended.port, L"USB001");
    EXPECT_EQ(o.unattended.logFile, L"C:\\a b.log");
    EXPECT_TRUE(o.unattended.quiet);
    EXPECT_FALSE(o.unattended.noRestart);
    EXPECT_EQ(core::ParseStartupOptions({L"/list"}).unattended.listFile, L"");
    // A fault is described, and a log named after it still gets the description.
    const auto bad = core::ParseStartupOptions({L"/frob", L"/install:1", L"/log:c:\\setup.log"});
    EXPECT_EQ(bad.unattended.error, L"Unknown switch /frob.");
    EXPECT_EQ(bad.unattended.logFile, L"c:\\setup.log");
}

TEST(StartupOptions, BadSwitchesAreDescribed) {
    const std::vector<std::vector<std::wstring>> cases = {
        {L"/install"},                      // no value
        {L"/install:"},                     // empty value
        {L"/install:1", L"/install:2"},     // twice
        {L"/install:1", L"/remove:q"},      // two actions
        {L"/quiet"},                        // nothing to do
        {L"/quiet:yes", L"/install:1"},     // a value where none belongs
        {L"/list:"},                        // a colon without a file
        {L"/install:1", L"/frobnicate"},    // unknown
        {L"/install:1", L"EN"},             // positional after a switch
        {L"/remove:q", L"/port:LPT1:"},     // a port without an install
        {L"/install:1", L"/port:USB001\" /x"},  // a port that would add to the printer UI's command line
        {L"/install:1", L"/port: LPT1:"},
        {L"/install:1", L"/port:" + std::wstring(129, L'P')},
        {L"/install:a\nb"},
        {L"/install:1", L"/log:a\"b"},
    };
    for (const auto& params : cases) {
        SCOPED_TRACE(testing::PrintToString(params));
        const auto o = core::ParseStartupOptions(params);
        EXPECT_NE(o.unattended.error, L"");
        EXPECT_EQ(o.unattended.action, UnattendedAction::None);
        EXPECT_TRUE(o.Unattended());
    }
}

TEST(StartupOptions, PassablePortNames) {
    for (const wchar_t* ok : {L"LPT1:", L"USB001", L"FILE:", L"IP_10.0.0.5", L"\\\\server\\queue", L"Ne01:"})
        EXPECT_TRUE(core::IsPassablePortName(ok)) << ok;
    for (const wchar_t* bad : {L"", L"A\"B", L"LPT1:\t", L" LPT1:", L"LPT1: ", L"A\x7f"})
        EXPECT_FALSE(core::IsPassablePortName(bad)) << bad;
}

}  // namespace
