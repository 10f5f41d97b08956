// Command line and language tables of the installer.
#include "core/StartupOptions.h"

#include <gtest/gtest.h>

namespace {

// Drives the startup option parser with tables of parameter lists and compares the language,
// manager mode and unattended request it returns. The positional parameters come first, then the
// slash switches, whose faults must end in an error text and no action. The last tests call the
// helpers for port names and network addresses directly, with the same kinds of text that /port
// takes. Each row is parsed from its own list, so the rows do not depend on each other or on their
// order.
struct CommandLineCase {
    std::vector<std::wstring> params;
    std::wstring language;
    bool manager;
};

TEST(StartupOptions, CommandLineTable) {
    // Position decides the meaning: the first parameter can only be a language and the second only
    // MANAGER. Both match in either case, but the language comes back as typed, so "en" stays
    // "en".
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

// The file suffix follows the language parameter and falls back to the system language only when
// that is empty; the key suffix looks at the system language alone. With "sc" on 0x0404 the file
// is _CN while the key is TC.
TEST(StartupOptions, LanguageTables) {
    struct Case { std::wstring language; uint16_t sys; const wchar_t* resource; const wchar_t* key; };
    // The whole language number counts, not just its low byte: 0x0804 gives SC, 0x0404 gives TC
    // and 0x0004 gives EN.
    const Case cases[] = {
        {L"", 0x0804, L"_CN", L"SC"},  {L"", 0x1004, L"_CN", L"SC"},
        {L"", 0x0404, L"_CHT", L"TC"}, {L"", 0x0C04, L"_CHT", L"TC"}, {L"", 0x1404, L"_CHT", L"TC"},
        {L"", 0x0409, L"_EN", L"EN"},  {L"", 0x0004, L"_EN", L"EN"}, {L"", 0x0411, L"_EN", L"EN"},
        {L"en", 0x0804, L"_EN", L"SC"},  // the parameter picks the file, never the key suffix
        {L"TC", 0x0409, L"_CHT", L"EN"}, {L"sc", 0x0404, L"_CN", L"TC"},
    };
    for (const auto& c : cases) {
        // Hexadecimal keeps the trace in the table's notation; 0x0804 would otherwise be printed
        // as 2052.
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
    // Switch names match in either case, and a value starts after the first colon, so it may hold
    // colons itself, as /port:TCP:printer-7.example.com:9101 does.
    const Case cases[] = {
        {{L"/install:1"}, L"", false, UnattendedAction::Install},  // a first switch is no language
        {{L"SC", L"/install:Orvandel TH-80", L"/quiet"}, L"SC", false, UnattendedAction::Install},
        {{L"TC", L"MANAGER", L"/list"}, L"TC", true, UnattendedAction::List},
        {{L"EN", L"/LIST:C:\\out\\printers.json"}, L"EN", false, UnattendedAction::List},
        {{L"/?"}, L"", false, UnattendedAction::Usage},
        {{L"EN", L"/Detect:Orvandel TH-80"}, L"EN", false, UnattendedAction::Detect},
        {{L"/install:1", L"/REINSTALL", L"/port:TCP:printer-7.example.com:9101"}, L"", false, UnattendedAction::Install},
        {{L"/Remove:Orvandel TH-80 (Copy 1)", L"/NoRestart", L"/log:c:\\l.txt"}, L"", false, UnattendedAction::Remove},
        {{L"/remove:q", L"/WhatIf"}, L"", false, UnattendedAction::Remove},
        {{L"EN", L"x", L"y"}, L"EN", false, UnattendedAction::None},  // no switches: the windows as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.params));
        const auto o = core::ParseStartupOptions(c.params);
        EXPECT_EQ(o.language, c.language);
        EXPECT_EQ(o.managerMode, c.manager);
        EXPECT_EQ(o.unattended.action, c.action);
        // An empty error is what sets the row without switches apart from a faulty command line,
        // since both have the action None.
        EXPECT_EQ(o.unattended.error, L"");
        EXPECT_EQ(o.Unattended(), c.action != UnattendedAction::None);
    }
    // Each parameter is already one string, so the spaces in the entry and in the log path need no
    // quotes.
    const auto o = core::ParseStartupOptions({L"/install:Orvandel TH-80", L"/port:USB001", L"/quiet", L"/log:C:\\a b.log"});
    EXPECT_EQ(o.unattended.entry, L"Orvandel TH-80");
    EXPECT_EQ(o.unattended.port, L"USB001");
    EXPECT_EQ(o.unattended.logFile, L"C:\\a b.log");
    EXPECT_TRUE(o.unattended.quiet);
    EXPECT_FALSE(o.unattended.noRestart);
    EXPECT_FALSE(o.unattended.reinstall);
    EXPECT_FALSE(o.unattended.whatIf);
    EXPECT_TRUE(core::ParseStartupOptions({L"/install:1", L"/whatif"}).unattended.whatIf);
    // A local port name leaves the network target empty.
    EXPECT_FALSE(o.unattended.tcp);
    // A bare /list is valid and leaves the file name empty, whereas /list: with nothing after the
    // colon is a fault.
    EXPECT_EQ(core::ParseStartupOptions({L"/list"}).unattended.listFile, L"");
    const auto again = core::ParseStartupOptions({L"/install:1", L"/reinstall", L"/port:tcp:10.0.0.5"}).unattended;
    EXPECT_TRUE(again.reinstall);
    // The tcp: prefix is taken off and the missing port number becomes 9100. The plain port name
    // stays empty, so only one of the two is filled.
    EXPECT_EQ(again.tcp, (core::TcpTarget{L"10.0.0.5", 9100}));
    EXPECT_EQ(again.port, L"");
    EXPECT_EQ(core::ParseStartupOptions({L"/detect:2"}).unattended.entry, L"2");
    // A fault is described, and a log named after it still gets the description.
    const auto bad = core::ParseStartupOptions({L"/frob", L"/install:1", L"/log:c:\\setup.log"});
    // The text quotes the switch as typed, and the valid /install:1 after it does not clear the
    // error.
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
        {L"/detect:1", L"/install:1"},      // two actions
        {L"/detect:1", L"/reinstall"},      // a reinstall without an install
        {L"/remove:q", L"/port:tcp:10.0.0.5"},
        {L"/install:1", L"/port:tcp:"},     // no host
        {L"/install:1", L"/port:tcp:a b"},
        {L"/install:1", L"/reinstall:yes"},
        {L"/list", L"/whatif"},             // a plan of an install or a removal only
        {L"/detect:1", L"/whatif"},
    };
    for (const auto& params : cases) {
        SCOPED_TRACE(testing::PrintToString(params));
        const auto o = core::ParseStartupOptions(params);
        EXPECT_NE(o.unattended.error, L"");
        // A fault also cancels an action that was read correctly: /install:1 followed by
        // /frobnicate gives None, so code that goes by the action alone starts nothing.
        EXPECT_EQ(o.unattended.action, UnattendedAction::None);
        // The request still counts as unattended, which keeps a mistyped switch from being taken
        // for a start without switches.
        EXPECT_TRUE(o.Unattended());
    }
}

// A name is refused when it is empty, holds a double quote or a control character such as a tab or
// 0x7F, or has a space at either end. Colons, dots and backslashes pass.
TEST(StartupOptions, PassablePortNames) {
    for (const wchar_t* ok : {L"LPT1:", L"USB001", L"FILE:", L"IP_10.0.0.5", L"\\\\server\\queue", L"Ne01:"})
        EXPECT_TRUE(core::IsPassablePortName(ok)) << ok;
    for (const wchar_t* bad : {L"", L"A\"B", L"LPT1:\t", L" LPT1:", L"LPT1: ", L"A\x7f"})
        EXPECT_FALSE(core::IsPassablePortName(bad)) << bad;
}

// What /port:tcp: takes: a host with an optional port number, nothing else.
TEST(StartupOptions, NetworkPrinterAddresses) {
    struct Case {
        std::wstring text;
        std::optional<core::TcpTarget> target;
    };
    const std::wstring longest = std::wstring(44, L'a') + L".com";  // 48 characters
    // A host whose last label is all digits has to be a full IPv4 address: four numbers up to 255
    // without leading zeros. That is why 10.0.0 and printer.123 fail while PRN01 passes as a name.
    // The port runs from 1 to 65535, and 9100 stands in when no colon follows the host.
    const Case cases[] = {
        {L"10.0.0.5", core::TcpTarget{L"10.0.0.5", 9100}},
        {L"192.168.1.254:9101", core::TcpTarget{L"192.168.1.254", 9101}},
        {L"printer-7.example.com:1", core::TcpTarget{L"printer-7.example.com", 1}},
        {L"PRN01", core::TcpTarget{L"PRN01", 9100}},
        {L"255.255.255.255:65535", core::TcpTarget{L"255.255.255.255", 65535}},
        {longest, core::TcpTarget{longest, 9100}},
        {L"", std::nullopt},
        {L"10.0.0.5:", std::nullopt},           // a colon without a number
        {L"10.0.0.5:0", std::nullopt},
        {L"10.0.0.5:65536", std::nullopt},
        {L"10.0.0.5:09100", std::nullopt},      // a leading zero
        {L"10.0.0.5:9100:1", std::nullopt},
        {L"256.1.1.1", std::nullopt},
        {L"10.0.0", std::nullopt},              // all digits, but not four numbers
        {L"010.0.0.5", std::nullopt},           // octal to some readers
        {L"1.2.3.4.5", std::nullopt},
        {L"-printer.example.com", std::nullopt},
        {L"printer-.example.com", std::nullopt},
        {L"printer..example.com", std::nullopt},
        {L"printer.example.com.", std::nullopt},
        {L"printer.123", std::nullopt},         // a top-level label of digits
        {L"print_er", std::nullopt},
        {L"printer example", std::nullopt},
        {L"\\\\server\\printer", std::nullopt},
        {L"host\"x", std::nullopt},
        {L"[fe80::1]", std::nullopt},
        {L"pr\u00EBnter", std::nullopt},
        {std::wstring(45, L'a') + L".com", std::nullopt},  // 49 characters: more than the record holds
        {std::wstring(64, L'a') + L".com", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // Two empty optionals compare equal, so this one check covers refused rows as well as host
        // and port of accepted ones.
        EXPECT_EQ(core::ParseTcpTarget(c.text), c.target);
    }
    // The default port 9100 is left out of the port name; another number is appended after an
    // underscore, so 9101 on the same host gets a name of its own.
    EXPECT_EQ(core::TcpPortName({L"10.0.0.5", 9100}), L"IP_10.0.0.5");
    EXPECT_EQ(core::TcpPortName({L"prn.example.com", 9101}), L"IP_prn.example.com_9101");
    // The text form joins host and port with a colon, which ParseTcpTarget accepts as input.
    EXPECT_EQ(core::TcpTargetText({L"prn.example.com", 9101}), L"prn.example.com:9101");
}

}  // namespace
