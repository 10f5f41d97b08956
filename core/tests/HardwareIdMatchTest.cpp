// Hardware-ID match, bounded copies and instance-ID rules of the device search.
#include "core/HardwareIdMatch.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

// Lead bytes of a double-byte code page such as 936.
core::LeadByteTable DoubleByteCodePage() {
    core::LeadByteTable t{};
    for (int b = 0x81; b <= 0xFE; ++b) t[b] = true;
    return t;
}

TEST(HardwareIdMatch, MatchTable) {
    const auto single = core::SingleByteCodePage();
    const auto dbcs = DoubleByteCodePage();
    struct Case {
        std::string_view list;
        std::string_view wanted;
        const core::LeadByteTable* lead;
        std::optional<size_t> at;
    };
    const Case cases[] = {
        // An entry that ends with the wanted ID, and an exact entry.
        {"USBPRINT\\ModelABCD\0ModelABCD\0\0"sv, "ModelABCD", &single, 9},
        {"LPTENUM\\ModelABCD\0\0"sv, "ModelABCD", &single, 8},
        {"ModelABCD\0\0"sv, "ModelABCD", &single, 0},
        {"USBPRINT\\ModelABCD\0\0"sv, "USBPRINT\\ModelABCD", &single, 0},
        // Case-sensitive; a prefix or a middle part is no match.
        {"USBPRINT\\ModelABCD\0\0"sv, "modelabcd", &single, std::nullopt},
        {"USBPRINT\\ModelABCD\0\0"sv, "ModelABC", &single, std::nullopt},
        {"USBPRINT\\ModelABCD\0\0"sv, "PRINT\\Model", &single, std::nullopt},
        // A later entry is searched too.
        {"ACPI\\X\0USBPRINT\\ModelABCD\0\0"sv, "ModelABCD", &single, 16},
        // An empty wanted ID matches nothing (it would equal any entry's end).
        {"USBPRINT\\ModelABCD\0\0"sv, "", &single, std::nullopt},
        // The last position tried leaves room for the wanted text and its end.
        {"ModelABCD"sv, "ModelABCD", &single, std::nullopt},
        {"ModelABCD\0"sv, "ModelABCD", &single, 0},
        {"AB"sv, "ABC", &single, std::nullopt},
        // Two-byte characters are compared whole.
        {"USBPRINT\\\xB0\xA1Model\0\0"sv, "\xB0\xA1Model", &dbcs, 9},
        {"USBPRINT\\\xB0\xA1Model\0\0"sv, "\xB0\xA2Model", &dbcs, std::nullopt},
        // A lead byte with nothing after it ends the text.
        {"Model\xB0\0\0"sv, "Model", &dbcs, 0},
        {"Model\xB0\0\0"sv, "Model", &single, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wanted " << c.wanted << " in " << c.list.size() << " bytes");
        EXPECT_EQ(core::FindHardwareIdMatch(c.list, c.wanted, *c.lead), c.at);
    }
}

TEST(HardwareIdMatch, ListEntryAndBoundedCopies) {
    const auto single = core::SingleByteCodePage();
    const auto dbcs = DoubleByteCodePage();
    EXPECT_EQ(core::FirstListEntry("USBPRINT\\ModelABCD\0ModelABCD\0\0"sv), "USBPRINT\\ModelABCD");
    EXPECT_EQ(core::FirstListEntry("NoTerminator"sv), "NoTerminator");
    EXPECT_EQ(core::FirstListEntry(""sv), "");

    EXPECT_EQ(core::CutToBytes("abcdef", 4, single), "abcd");
    EXPECT_EQ(core::CutToBytes("abc", 4, single), "abc");
    EXPECT_EQ(core::CutToBytes("ab\xB0\xA1", 3, dbcs), "ab");      // never half a character
    EXPECT_EQ(core::CutToBytes("ab\xB0\xA1", 4, dbcs), "ab\xB0\xA1");
    EXPECT_EQ(core::CutToBytes("ab\xB0\xA1", 3, single), "ab\xB0");

    char buffer[8];
    std::string(sizeof buffer, 'X').copy(buffer, sizeof buffer);
    core::CopyToBuffer(buffer, 5, "abcdefgh", single);
    EXPECT_EQ(std::string_view(buffer, 8), "abcd\0XXX"sv);
    core::CopyToBuffer(buffer, 5, "abc\xB0\xA1", dbcs);
    EXPECT_EQ(std::string_view(buffer, 4), "abc\0"sv);
    buffer[0] = 'Q';
    core::CopyToBuffer(buffer, 0, "abc", single);
    EXPECT_EQ(buffer[0], 'Q');
    core::CopyToBuffer(nullptr, 5, "abc", single);  // no buffer: nothing to do
}

TEST(HardwareIdMatch, InstanceIdRules) {
    const struct { std::string_view id; bool root; std::optional<std::string> port; } cases[] = {
        {"USBPRINT\\ModelABCD\\7&2c6b&0&USB001", false, "USB001"},
        {"USB\\VID_1234&PID_5678\\0001", false, "8\\0001"},  // any USB instance: its last six characters
        {"LPTENUM\\ModelABCD\\1&79F5D87&0&LPT2", false, "LPT1:"},
        {"ROOT\\PRINTER\\0000", true, std::nullopt},
        {"root\\printer\\0000", true, std::nullopt},
        {"RoOtX", true, std::nullopt},
        {"ROO", false, std::nullopt},
        {"usbprint\\x\\0&USB001", false, std::nullopt},  // the port rules are case-sensitive
        {"lptenum\\x", false, std::nullopt},
        {"USB", false, "USB"},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(core::IsRootInstanceId(c.id), c.root);
        EXPECT_EQ(core::PortNameForInstance(c.id), c.port);
    }
}

}  // namespace
