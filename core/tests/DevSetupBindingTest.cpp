// The library binding's portable pieces: ports of instance IDs, relative paths, the bridge command line, probe results.
#include "core/DevSetupBinding.h"

#include <gtest/gtest.h>

#include "FakeProfile.h"
#include "core/BridgeCommandLine.h"

namespace {

// Checks the text handling around a run of the bridge executable, with tables of inputs and
// expected results. A port is read from an instance ID, paths are made relative to a folder, and a
// BridgeRequest becomes a command line that must parse back to the same values. The answer travels
// the other way: ReadProbeAnswer takes a number from the exchange file, and ClassifyProbeCode
// turns a code into a decision. The tests share no state and start no process.
TEST(DevSetupBinding, PortFromInstanceIdTable) {
    struct Case { const wchar_t* id; const wchar_t* port; };
    const Case cases[] = {
        {L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB001", L"USB001"},
        {L"LPTENUM\\ORVANDELPT-200\\5&1A2B&0&LPT1", L"LPT1:"},
        {L"USB\\VID_1234&PID_5678\\0001", L""},                 // another bus
        {L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB00", L"USB00"}, // what is there, at most six
        {L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0", L""},            // no "&USB" at all
        {L"usbprint\\x\\7&0&USB001", L""},                        // the bus names are upper case
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(core::PortFromInstanceId(c.id), c.port) << c.id;
}

// Leading folders in common are dropped whatever their case, and each folder left over in the base
// becomes one "..". From C:\tmp\ws to c:\TMP\pkg\Drivers\A.inf only ws is left over, giving
// ..\pkg\Drivers\A.inf in the path's own spelling. A ".." cannot cross a drive or \\server\share
// root, so those paths come back whole.
TEST(DevSetupBinding, RelativePathTable) {
    struct Case { const wchar_t* folder; const wchar_t* path; const wchar_t* relative; };
    const Case cases[] = {
        {L"C:\\tmp\\ws", L"C:\\tmp\\ws\\devsetup64.dll", L"devsetup64.dll"},
        {L"C:\\tmp\\ws\\", L"C:\\tmp\\ws\\devsetup64.dll", L"devsetup64.dll"},
        {L"C:\\tmp\\ws", L"c:\\TMP\\pkg\\Drivers\\A.inf", L"..\\pkg\\Drivers\\A.inf"},
        {L"C:\\tmp\\ws", L"C:\\A.inf", L"..\\..\\A.inf"},
        {L"C:\\tmp\\ws", L"D:\\pkg\\A.inf", L"D:\\pkg\\A.inf"},                        // another drive
        {L"\\\\srv\\share\\ws", L"\\\\srv\\share\\pkg\\A.inf", L"..\\pkg\\A.inf"},
        {L"\\\\srv\\share\\ws", L"\\\\srv\\other\\pkg\\A.inf", L"\\\\srv\\other\\pkg\\A.inf"},
        {L"C:\\tmp\\ws", L"\\\\srv\\share\\A.inf", L"\\\\srv\\share\\A.inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::RelativePathFrom(c.folder, c.path), c.relative) << c.path;
}

TEST(DevSetupBinding, CommandLineReadsBackPieceByPiece) {
    core::BridgeRequest r;
    r.bridgePath = L"C:\\Users\\a b\\Temp\\Orvandel\\Drovane\\tmp1\\bridge64.exe";
    r.ownerWindow = -131072;
    r.dll = L"devsetup64.dll";
    r.inf = L"..\\..\\..\\..\\pkg dir\\Drivers\\OPT200\\OPT200.inf";
    r.hwid = L"USBPRINT\\OrvandelPT-2006B2C";

    const auto install = core::BuildBridgeCommandLine(r);
    ASSERT_TRUE(install);
    // Paths are quoted but the hardware ID stands bare, so an ID with a blank could not be read
    // back as one piece. With exchangeFile still empty, no switch for it appears.
    EXPECT_EQ(*install, L"\"C:\\Users\\a b\\Temp\\Orvandel\\Drovane\\tmp1\\bridge64.exe\" /Handle -131072 /Dll "
                        L"\"devsetup64.dll\" /Inf \"..\\..\\..\\..\\pkg dir\\Drivers\\OPT200\\OPT200.inf\" /HWID "
                        L"USBPRINT\\OrvandelPT-2006B2C");

    // This one field turns the same request into a probe; its path must come back as findHwid.
    r.exchangeFile = L"C:\\Users\\a b\\Temp\\tmp1F.tmp";
    const auto probe = core::BuildBridgeCommandLine(r);
    ASSERT_TRUE(probe);
    auto tokens = core::SplitCommandLine(*probe);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.front(), r.bridgePath);
    // The parser takes only the arguments, so the program path is removed first. The ASSERT above
    // keeps front() and erase() off an empty list.
    tokens.erase(tokens.begin());
    const core::BridgeCommandLine back = core::ParseBridgeCommandLine(tokens);
    EXPECT_EQ(back.dll, r.dll);
    EXPECT_EQ(back.inf, r.inf);
    EXPECT_EQ(back.hwid, r.hwid);
    EXPECT_EQ(back.findHwid, r.exchangeFile);
    EXPECT_EQ(static_cast<int32_t>(back.handle), r.ownerWindow);
}

TEST(DevSetupBinding, RefusesWhatTheBridgeWouldReadOtherwise) {
    const wchar_t* badIds[] = {L"USBPRINT\\Model ABCD", L"Model\"ABCD", L"Model\tABCD", L"", L"/FindHWID",
                               L"/Dll"};
    // Everything but the hardware ID is valid here, so a refusal in the loop can only come from
    // the ID. The successful build after the loop confirms it.
    core::BridgeRequest r;
    r.bridgePath = L"C:\\ws\\bridge64.exe";
    r.dll = L"devsetup64.dll";
    r.inf = L"A.inf";
    for (const wchar_t* id : badIds) {
        r.hwid = id;
        EXPECT_FALSE(core::HardwareIdFitsBridgeCommandLine(id)) << id;
        EXPECT_FALSE(core::BuildBridgeCommandLine(r)) << id;
    }
    r.hwid = L"LPTENUM\\ModelABCD";
    EXPECT_TRUE(core::BuildBridgeCommandLine(r));
    const std::wstring badPaths[] = {
        L"A\".inf",                     // a quote would end the quoted path early
        L"/pkg/A.inf",                  // read as a switch once the quotes are gone
        std::wstring(L"A\0.inf", 6),    // the line would end at the zero
    };
    for (const auto& path : badPaths) {
        using Field = std::wstring core::BridgeRequest::*;
        // Each bad path goes into one field of a fresh copy, so no other field can cause the
        // refusal. exchangeFile is empty in r, so setting it tests the probe form as well.
        for (Field field : {&core::BridgeRequest::bridgePath, &core::BridgeRequest::dll, &core::BridgeRequest::inf,
                            &core::BridgeRequest::exchangeFile}) {
            core::BridgeRequest bad = r;
            bad.*field = path;
            EXPECT_FALSE(core::BuildBridgeCommandLine(bad)) << path;
        }
    }
    r.inf = L"dir\\";    // a trailing backslash must not swallow the closing quote
    const auto line = core::BuildBridgeCommandLine(r);
    ASSERT_TRUE(line);
    EXPECT_NE(line->find(L" /Inf \"dir\\\\\" /HWID "), std::wstring::npos) << *line;
}

TEST(DevSetupBinding, ProbeResultTable) {
    // The text is read as a signed 64-bit decimal and cut to 32 bits: 4294967298 is 2^32 + 2, so 2
    // remains. Text that is not wholly a number gives no value, which keeps it distinct from a
    // real 0.
    struct Case { const wchar_t* text; std::optional<uint32_t> code; };
    const Case cases[] = {
        {L"0", 0u},
        {L"3758096907", 0xE000020Bu},
        {L"1067", 1067u},
        {L"-1", 0xFFFFFFFFu},
        {L"4294967298", 2u},            // low 32 bits of a 64-bit number
        {L"9223372036854775807", 0xFFFFFFFFu},
        {L"9223372036854775808", std::nullopt},
        {L"", std::nullopt},
        {L"12a", std::nullopt},
        {L"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::ParseProbeResult(c.text), c.code) << c.text;
}

TEST(DevSetupBinding, ProbeAnswerFromTheExchangeFile) {
    struct Case { std::vector<std::wstring> lines; uint32_t code; };
    const Case cases[] = {
        {{L"[Data]", L"Flag=4", L"Ret=3758096907"}, 0xE000020B},
        {{L"[data]", L"  ret =  -1  "}, 0xFFFFFFFF},  // names in any case, blanks around the value
        {{L"[Data]", L"Flag=4"}, core::kProbeNoAnswer},        // the bridge wrote nothing
        {{L"[Data]", L"Ret=busy"}, core::kProbeNoAnswer},
        {{L"[Other]", L"Ret=0"}, core::kProbeNoAnswer},
        {{}, core::kProbeNoAnswer},
    };
    // A missing section, a missing Ret and an unreadable Ret all end in kProbeNoAnswer, so callers
    // have one failure code to handle.
    for (const auto& c : cases) {
        fake::Profile exchange(c.lines);
        EXPECT_EQ(core::ReadProbeAnswer(exchange), c.code) << testing::PrintToString(c.lines);
    }
}

}  // namespace

namespace {

TEST(DevSetupBinding, ProbeClassTable) {
    // Only code 0 means installed. Codes with result 0 and checkPort set still need the port
    // compared, while codes such as 87 pass through unchanged as the result.
    struct Case { uint32_t code; uint32_t result; bool installed; bool checkPort; };
    const Case cases[] = {
        {0, 0, true, false},
        {2, 0, false, true},
        {5, 0, false, true},
        {0x800B0100, 0, false, true},
        {0xE000022F, 0, false, true},
        {259, 0, false, false},                 // present, and no port check
        {0xE000020B, 0xE000020B, false, false}, // no such device
        {1067, 1067, false, false},             // the bridge gave no answer
        {87, 87, false, false},
    };
    for (const auto& c : cases) {
        const core::ProbeClass p = core::ClassifyProbeCode(c.code);
        EXPECT_EQ(p.result, c.result) << c.code;
        EXPECT_EQ(p.installed, c.installed) << c.code;
        EXPECT_EQ(p.checkPort, c.checkPort) << c.code;
    }
}

}  // namespace
