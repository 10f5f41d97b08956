// Command line of the 64-bit bridge: tokens, switches, last value wins.
#include "core/BridgeCommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(BridgeCommandLine, SplitsOnBlanksAndKeepsQuotedSpaces) {
    const struct { std::wstring line; std::vector<std::wstring> tokens; } cases[] = {
        {L"", {}},
        {L"   \t ", {}},
        {L"\"C:\\a b\\bridge64.exe\" /Handle 123", {L"C:\\a b\\bridge64.exe", L"/Handle", L"123"}},
        {L"x  /Dll \"..\\dev setup64.dll\"\t/Inf a.inf", {L"x", L"/Dll", L"..\\dev setup64.dll", L"/Inf", L"a.inf"}},
        {L"x \"\" y", {L"x", L"", L"y"}},
        {L"x a\"b c\"d", {L"x", L"ab cd"}},
        {L"x \"unterminated quote", {L"x", L"unterminated quote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(core::SplitCommandLine(c.line), c.tokens);
    }
}

TEST(BridgeCommandLine, SwitchTable) {
    struct Case {
        std::wstring args;
        std::wstring dll, inf, hwid, find;
        uint32_t handle;
    };
    const Case cases[] = {
        // The installer's own form, install and probe.
        {L"/Handle 1234 /Dll \"devsetup64.dll\" /Inf \"drv\\a.inf\" /HWID USBPRINT\\ModelABCD",
         L"devsetup64.dll", L"drv\\a.inf", L"USBPRINT\\ModelABCD", L"", 1234},
        {L"/Handle 0 /Dll \"d.dll\" /Inf \"a.inf\" /HWID X /FindHWID \"C:\\t\\tmp1.tmp\"",
         L"d.dll", L"a.inf", L"X", L"C:\\t\\tmp1.tmp", 0},
        // Switch names in any case.
        {L"/hwid abc /dLL d /FINDHWID f /handle 7 /INF i", L"d", L"i", L"abc", L"f", 7},
        // The last value wins, also for a switch given twice.
        {L"/Inf a.inf b.inf", L"", L"b.inf", L"", L"", 0},
        {L"/Inf a.inf /Dll d /Inf c.inf", L"d", L"c.inf", L"", L"", 0},
        // An unknown switch drops the values after it until the next known one.
        {L"/Inf a.inf /Port LPT1: b.inf /HWID h", L"", L"a.inf", L"h", L"", 0},
        {L"/ x /Inf a", L"", L"a", L"", L"", 0},
        // Values before any switch are dropped.
        {L"stray /Dll d", L"d", L"", L"", L"", 0},
        // A hardware ID with a space keeps only its last word.
        {L"/HWID Model ABCD", L"", L"", L"ABCD", L"", 0},
        // The handle: signed decimal up to the first non-digit, kept as 32 bits.
        {L"/Handle -1", L"", L"", L"", L"", 0xFFFFFFFFu},
        {L"/Handle 66050xyz", L"", L"", L"", L"", 66050},
        {L"/Handle abc", L"", L"", L"", L"", 0},
        {L"/Handle 99999999999", L"", L"", L"", L"", 0x7FFFFFFFu},
        {L"/Handle -99999999999", L"", L"", L"", L"", 0x80000000u},
        {L"/Handle 5 6", L"", L"", L"", L"", 6},
        // A quoted empty exchange file is no probe.
        {L"/FindHWID \"\"", L"", L"", L"", L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.args.begin(), c.args.end()));
        const auto r = core::ParseBridgeCommandLine(core::SplitCommandLine(c.args));
        EXPECT_EQ(r.dll, c.dll);
        EXPECT_EQ(r.inf, c.inf);
        EXPECT_EQ(r.hwid, c.hwid);
        EXPECT_EQ(r.findHwid, c.find);
        EXPECT_EQ(r.handle, c.handle);
        EXPECT_EQ(r.probeMode(), !c.find.empty());
    }
}

TEST(BridgeCommandLine, LeadingInt32) {
    const struct { std::wstring text; int32_t value; } cases[] = {
        {L"0", 0}, {L"", 0}, {L"-", 0}, {L"+12", 12}, {L"  42", 42}, {L"-2147483648", INT32_MIN},
        {L"2147483647", INT32_MAX}, {L"2147483648", INT32_MAX}, {L"12 34", 12}, {L"0x10", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(core::ParseLeadingInt32(c.text), c.value);
    }
}

}  // namespace
