// The TCP/IP port record's layout and the values of a raw port.
#include "core/PortData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads up to the first zero, so the sizes compared below also depend on each field being
// terminated.
std::u16string Text(const char16_t* field) { return field; }

// The layout itself is fixed by the header's static_asserts in every build.
TEST(PortData, RawPortOn9100WithSnmpOff) {
    const auto d = core::MakeRawTcpPortData(L"IP_10.0.0.7", L"printer.example");
    EXPECT_EQ(Text(d.sztPortName), u"IP_10.0.0.7");
    EXPECT_EQ(d.dwVersion, 1u);
    EXPECT_EQ(d.dwProtocol, 1u);
    EXPECT_EQ(d.cbSize, 964u);
    EXPECT_EQ(d.dwReserved, 0u);
    EXPECT_EQ(Text(d.sztHostAddress), u"printer.example");
    EXPECT_EQ(Text(d.sztIPAddress), u"printer.example");  // the same text, name or address
    EXPECT_EQ(Text(d.sztSNMPCommunity), u"");
    EXPECT_EQ(Text(d.sztQueue), u"");
    EXPECT_EQ(d.dwDoubleSpool, 0u);
    EXPECT_EQ(d.dwPortNumber, 9100u);
    EXPECT_EQ(d.dwSNMPEnabled, 0u);
    EXPECT_EQ(d.dwSNMPDevIndex, 0u);
    // ASSERT stops at the first stray byte instead of reporting each one.
    for (uint8_t b : d.Reserved) ASSERT_EQ(b, 0);
    EXPECT_EQ(core::MakeRawTcpPortData(L"IP_p_9101", L"p", 9101).dwPortNumber, 9101u);
}

TEST(PortData, DeleteRecordNamesThePort) {
    const auto d = core::MakeDeletePortData(L"IP_10.0.0.7");
    EXPECT_EQ(Text(d.psztPortName), u"IP_10.0.0.7");
    EXPECT_EQ(d.dwVersion, 1u);
    for (char16_t c : d.Reserved) ASSERT_EQ(c, 0);
    // 63 characters and the closing zero remain of the 80.
    EXPECT_EQ(Text(core::MakeDeletePortData(std::wstring(80, L'P')).psztPortName).size(), 63u);
}

TEST(PortData, TextsAreCutToTheirFields) {
    struct Case { size_t length; size_t port, host, ip; };
    // Lengths at and just past each limit: 15 for the IP address, 48 for the host and 63 for the
    // port name. Each field is cut by itself, so a text of 49 keeps 49, 48 and 15 characters.
    const Case cases[] = {{15, 15, 15, 15}, {16, 16, 16, 15}, {48, 48, 48, 15}, {49, 49, 48, 15},
                          {63, 63, 48, 15}, {64, 63, 48, 15}, {300, 63, 48, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        const std::wstring text(c.length, L'7');
        // One text serves as both name and host, so a single length tries all three limits.
        const auto d = core::MakeRawTcpPortData(text, text);
        EXPECT_EQ(Text(d.sztPortName).size(), c.port);
        EXPECT_EQ(Text(d.sztHostAddress).size(), c.host);
        EXPECT_EQ(Text(d.sztIPAddress).size(), c.ip);
        EXPECT_EQ(d.dwVersion, 1u);  // a full text never runs into the next field
        EXPECT_EQ(d.dwDoubleSpool, 0u);
        EXPECT_EQ(d.dwPortNumber, 9100u);
    }
}

TEST(PortData, CutKeepsSurrogatePairsWhole) {
    // Fourteen letters and one surrogate pair make 16 units. The address field holds 15, which
    // would keep half the pair, so the cut moves back to 14; the host field has room for all 16.
    std::wstring host(14, L'a');
    host += static_cast<wchar_t>(0xD83D);
    host += static_cast<wchar_t>(0xDE00);
    const auto d = core::MakeRawTcpPortData(L"P", host);
    EXPECT_EQ(Text(d.sztIPAddress), std::u16string(14, u'a'));  // the pair would straddle the cut
    EXPECT_EQ(Text(d.sztHostAddress).size(), 16u);
}

}  // namespace
