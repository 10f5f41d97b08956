// The library binding against scripted libraries and the real bridge: probe classes, port check, installs, errors.
#include <windows.h>

#include <gtest/gtest.h>

#include "DevSetupFixture.h"
#include "SpoolerTestEnv.h"
#include "engine/OnlineInstall.h"
#include "system/PortMonitor.h"
#include "system/PrinterQueues.h"
#include "testing/ImportHook.h"
#include "testing/ResultWindow.h"
#include "testing/Waits.h"
#include "win/Files.h"

namespace {

using devsetuptest::Bridge;
using devsetuptest::BridgeFixture;
using devsetuptest::OwnFixture;

using devsetuptest::FixtureContext;
using devsetup::WM_INSTALL_FAILED;
using devsetup::WM_INSTALL_SUCCEEDED;

// Runs the installer's library binding against a scripted library that logs its calls as lines of
// text. A test sets named values for the answers, calls the binding, then compares both its result
// and the logged lines. Probe and install are run in-process and through the separate 64-bit
// bridge, which answers a probe through a file and an install through a window message. The log
// keeps growing, so it is cleared before a step whose calls are counted. The port check also uses
// real spooler ports and queues.
const wchar_t kHwid[] = L"USBPRINT\\OrvandelPT-200";

// The command lines of the processes this program starts while a test watches.
struct StartedCommands {
    static inline std::vector<std::wstring> lines;
    static inline testenv::ImportHook* hook = nullptr;

    // Called through the import slot of CreateProcessW, so signature and calling convention must
    // match it exactly. The hook pointer is used without a check and must be set first.
    static BOOL WINAPI Start(LPCWSTR app, LPWSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL inherit,
                             DWORD flags, LPVOID env, LPCWSTR dir, LPSTARTUPINFOW si, LPPROCESS_INFORMATION pi) {
        // CreateProcessW accepts a null command line, a std::wstring does not, so null is stored
        // as empty. The copy is taken before the call because CreateProcessW may write into the
        // buffer.
        lines.push_back(cmd ? cmd : L"");
        return hook->original<decltype(&::CreateProcessW)>()(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
    }
};

class InstallFunc : public testing::Test {
protected:
    // The bridge is a 64-bit program: on 32-bit Windows it cannot start at all.
    static bool SkipWithoutBridge() { return !testenv::On64BitWindows(); }

    // The probe for an entry of that driver, in-process unless through the bridge.
    static TProbeResult Probe(const std::wstring& printerName, const std::wstring& hwid = kHwid,
                              const std::wstring& inf = L"C:\\pkg\\A.inf", bool wow64 = false) {
        // PrinterName is what the port check compares with the drivers of existing queues, so the
        // caller chooses here whether a queue can match. Wow64 picks the route: false stays in
        // this process, true starts the bridge.
        TInstallContext ctx = FixtureContext(L"full", hwid, inf);
        ctx.Entry.PrinterName = printerName;
        ctx.Windows.Wow64 = wow64;
        return ExistReqInlineSetupDevice(ctx);
    }
    // An INF on the bridge's drive (it need not exist), so that it goes relative.
    static std::wstring InfBesideBridge() {
        return win::ExpandFileName(win::ExtractFileDir(Bridge()) + L"\\..\\pkg dir\\Drivers\\A.inf");
    }
    devsetuptest::Script m_script;
};

TEST_F(InstallFunc, ProbeCodeClassesInProcess) {
    // Code 0 has two meanings, told apart by Installed: a probe of 0 gives 0 and true, while a
    // probe of 5 whose port check finds no queue gives 0 and false.
    struct Case { const wchar_t* code; DWORD result; bool installed; bool portCheck; };
    const Case cases[] = {
        {L"0", 0, true, false},
        {L"2", 0, false, true},
        {L"5", 0, false, true},
        {L"2148204800", 0, false, true},  // TRUST_E_NOSIGNATURE
        {L"3758096943", 0, false, true},  // ERROR_NO_CATALOG_FOR_OEM_INF
        {L"259", 0, false, false},        // present, without a port check
        {L"3758096907", 0xE000020B, false, false},
        {L"1067", 1067, false, false},
    };
    // Codes are scripted as decimal text: 3758096907 is 0xE000020B and comes back unchanged, as
    // 1067 does, while 259 turns into 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_script.ClearLog();
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", c.code);
        const TProbeResult probe = Probe(L"Orvandel Driver Without Queues");
        EXPECT_EQ(probe.Code, c.result);
        EXPECT_EQ(probe.Installed, c.installed);
        const auto probes = m_script.CallsOf(L"DevSetup_IsInlineDeviceExist");
        ASSERT_EQ(probes.size(), 1u);
        EXPECT_EQ(probes[0], L"DevSetup_IsInlineDeviceExist owner=0 hwid=USBPRINT\\OrvandelPT-200 inf=C:\\pkg\\A.inf flags=4");
        // The device search belongs to the port check, so its line in the log shows whether the
        // check ran, even where the result is 0 either way.
        EXPECT_EQ(m_script.CallsOf(L"FuncFindExistDevice").size(), c.portCheck ? 1u : 0u);
    }
}

TEST_F(InstallFunc, PortCheckFindsAQueueAlreadyOnline) {
    const std::wstring driver = L"Orvandel Probe Test Driver";
    ASSERT_TRUE(spoolertest::InstallTestDriver(driver));
    // Ports named like USB printer ports, of this process alone.
    const std::wstring serial = std::to_wstring(100 + ::GetCurrentProcessId() % 800);
    // For process 4242 these are USB342 and USB342X, since 4242 % 800 is 242; the number stays
    // between 100 and 899.
    const std::wstring usbPort = L"USB" + serial, otherUsbPort = L"USB" + serial + L"X";
    spoolertest::PortCleanup ports;
    for (const auto& p : {usbPort, otherUsbPort}) {
        ASSERT_TRUE(AddLocalPort(p) || PortExists(p)) << p;
        ports.names.push_back(p);
    }
    // Declared after the ports and so destroyed before them: the queue must be gone before the
    // port it prints to is removed.
    spoolertest::QueueCleanup queues;
    const std::wstring queue = queues.Add(spoolertest::UniqueName(L"Orvandel probe queue"), driver);

    // The port name stands after the last & of the instance ID. USB342 is compared as it is, while
    // LPT1 has to match a queue on LPT1: with a colon.
    const std::wstring usbDevice = L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&" + usbPort;
    const std::wstring lptDevice = L"LPTENUM\\ORVANDELPT-200\\5&1A2B&0&LPT1";
    struct Case { const wchar_t* code; std::wstring device; std::wstring queuePort; bool online; std::wstring driver; DWORD result; };
    // The first row meets the conditions together: a code that leads to the port check, a device
    // with a port, and an online queue of the entry's driver on that port. The rows that give 0
    // break one of them each. The sixth still matches although its device is on LPT1 and its queue
    // on a USB port.
    const Case cases[] = {
        {L"5", usbDevice, usbPort, true, driver, ReqOfflineInstall},           // online on the detected port
        {L"5", usbDevice, usbPort, false, driver, 0},                          // works offline: not counted
        {L"5", usbDevice, usbPort, true, L"orvandel probe TEST driver", ReqOfflineInstall},  // driver names ignore case
        {L"5", usbDevice, usbPort, true, L"Orvandel Other Driver", 0},         // another driver's queue
        {L"2", lptDevice, L"LPT1:", true, driver, ReqOfflineInstall},
        {L"2148204800", lptDevice, otherUsbPort, true, driver, ReqOfflineInstall},  // any USB port counts
        {L"3758096943", lptDevice, L"FILE:", true, driver, 0},
        {L"259", usbDevice, usbPort, true, driver, 0},                         // no port check for 259
        {L"5", L"USB\\VID_1234&PID_5678\\0001", usbPort, true, driver, 0},     // another bus: no port
        {L"5", L"", usbPort, true, driver, 0},                                 // no device found
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "probe " << c.code << ", device " << c.device << ", queue on " << c.queuePort
                                        << (c.online ? " online" : " offline") << ", entry's driver " << c.driver);
        // One queue serves the whole table, so port and online state are both set for each row; a
        // leftover from the row before could decide the result.
        ASSERT_TRUE(SetPrinterPort(queue, c.queuePort)) << c.queuePort;
        ASSERT_TRUE(SetPrinterOnline(queue, c.online));
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", c.code);
        m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", c.device);
        const TProbeResult probe = Probe(c.driver);
        EXPECT_EQ(probe.Code, c.result);
        EXPECT_FALSE(probe.Installed);
    }
}

TEST_F(InstallFunc, BridgeProbeAnswersThroughTheExchangeFile) {
    if (SkipWithoutBridge()) GTEST_SKIP() << "32-bit Windows: no bridge";
    // On the bridge's drive the INF goes relative to the bridge's folder (its
    // current folder); on another drive it stays absolute.
    struct Case { std::wstring inf; bool relative; };
    const Case cases[] = {{InfBesideBridge(), true}, {m_script.Folder() + L"\\pkg dir\\A.inf", false}};
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"3758096907");
    // The hook sits in this program's own module, where the binding is linked in, so starts made
    // by other processes are not recorded.
    testenv::ImportHook starts(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateProcessW",
                               reinterpret_cast<const void*>(&StartedCommands::Start));
    ASSERT_TRUE(starts.installed());
    StartedCommands::hook = &starts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inf);
        m_script.ClearLog();
        StartedCommands::lines.clear();
        EXPECT_EQ(ExistInlineDevice64(FixtureContext(L"full", kHwid, c.inf), 7), 0xE000020Bu);
        // The answer came through a file beside the bridge (the installer's
        // workspace), which is gone again.
        ASSERT_EQ(StartedCommands::lines.size(), 1u);
        const std::wstring& cmd = StartedCommands::lines[0];
        // The file name stands in quotes after the switch. The searched text is 12 characters
        // long, so from + 12 is the name's first character, and the next quote ends it.
        const size_t from = cmd.find(L" /FindHWID \"");
        ASSERT_NE(from, std::wstring::npos) << cmd;
        const std::wstring exchange = cmd.substr(from + 12, cmd.find(L'"', from + 12) - from - 12);
        EXPECT_EQ(win::ExtractFileDir(exchange), win::ExtractFileDir(Bridge())) << cmd;
        EXPECT_FALSE(win::FileExists(exchange)) << exchange;
        const auto probes = m_script.CallsOf(L"DevSetup_IsInlineDeviceExist");
        ASSERT_EQ(probes.size(), 1u);
        const std::wstring& line = probes[0];
        EXPECT_EQ(line.rfind(L"DevSetup_IsInlineDeviceExist owner=0 hwid=USBPRINT\\OrvandelPT-200 inf=", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(L" flags=7")) << line;  // the flags went through the exchange file
        // The path lies between " inf=" (5 characters) and the last " flags=". Splitting at spaces
        // would cut it, since both paths contain "pkg dir".
        const size_t at = line.find(L" inf=") + 5;
        const std::wstring passed = line.substr(at, line.rfind(L" flags=") - at);
        if (c.relative) {
            EXPECT_TRUE(passed.starts_with(L"..\\")) << passed;
            // With a bridge in D:\out, ..\pkg dir\Drivers\A.inf expands to D:\pkg
            // dir\Drivers\A.inf, the full path the test began with.
            EXPECT_EQ(win::ExpandFileName(win::ExtractFileDir(Bridge()) + L"\\" + passed), c.inf);
        } else {
            EXPECT_EQ(passed, c.inf);
        }
    }
    StartedCommands::hook = nullptr;
}

// Runs on 32-bit Windows too, as the real bridge is not started: its path is replaced, or the ID
// is refused first. The library is scripted to answer 0, so a call that reached it would look like
// a printer found.
TEST_F(InstallFunc, BridgeProbeWithoutAnAnswer) {
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"0");
    const std::wstring inf = L"C:\\pkg\\A.inf";
    // No bridge, and a program that ends without writing an answer.
    for (const std::wstring& bridge : {m_script.Folder() + L"\\none.exe", testenv::WinePath(ORV_CMDFIXTURE_EXE)}) {
        SCOPED_TRACE(bridge);
        TInstallContext ctx = FixtureContext(L"full", kHwid, inf);
        ctx.Libraries.Bridge64Exe = bridge;
        EXPECT_EQ(ExistInlineDevice64(ctx, 4), kBridgeNoAnswer);
    }
    // IDs the bridge would read otherwise are refused before it starts.
    for (const wchar_t* hwid : {L"USBPRINT\\Orvandel PT-200", L"USBPRINT\\Orvandel\"PT", L"/Dll"}) {
        // A space would split the ID into two arguments, a quote would disturb the quoting, and a
        // leading slash has the form of a switch such as /FindHWID.
        SCOPED_TRACE(hwid);
        EXPECT_EQ(ExistInlineDevice64(FixtureContext(L"full", hwid, inf), 4), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_TRUE(m_script.CallsOf(L"DevSetup_IsInlineDeviceExist").empty());
}

TEST_F(InstallFunc, ProbeGoesThroughTheBridgeOn64BitWindows) {
    if (SkipWithoutBridge()) GTEST_SKIP() << "32-bit Windows: no bridge";
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"0");
    TProbeResult probe = Probe(L"Orvandel Driver Without Queues", kHwid, InfBesideBridge(), /*wow64=*/true);
    EXPECT_EQ(probe.Code, 0u);
    EXPECT_TRUE(probe.Installed);
    const auto probes = m_script.CallsOf(L"DevSetup_IsInlineDeviceExist");
    ASSERT_EQ(probes.size(), 1u);
    // In-process the INF arrives as its full path, so a relative one shows that the probe took the
    // bridge.
    EXPECT_NE(probes[0].find(L"inf=..\\"), std::wstring::npos) << "not the bridge's relative path: " << probes[0];

    // A hardware ID that cannot be passed is a failed probe, not a wait.
    m_script.ClearLog();
    probe = Probe(L"Orvandel Driver Without Queues", L"USBPRINT\\Orvandel PT-200", InfBesideBridge(), /*wow64=*/true);
    EXPECT_EQ(probe.Code, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(probe.Installed);
    EXPECT_TRUE(m_script.CallsOf(L"DevSetup_IsInlineDeviceExist").empty());
}

TEST_F(InstallFunc, OnlineInstallInProcess) {
    struct Case { const wchar_t* result; const wchar_t* device; bool installed; const wchar_t* port; };
    // Results 0 and 1 count as installed, 2 and -1 do not. The port is the last part of the
    // instance ID: ...&0&LPT2 becomes LPT2: with a colon, while ...&0&USB003 stays USB003.
    const Case cases[] = {
        {L"0", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB003", true, L"USB003"},
        {L"1", L"LPTENUM\\ORVANDELPT-200\\5&1A2B&0&LPT2", true, L"LPT2:"},
        {L"2", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB003", false, L"USB003"},
        {L"-1", L"", false, L"LPT1:"},  // no device found: LPT1:
    };
    m_script.Set(L"ORV_FIXTURE_LAST_ERROR", L"1234");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_script.ClearLog();
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", c.device);
        TInstallContext ctx = FixtureContext(L"full", kHwid, L"C:\\pkg\\A.inf");
        ctx.Entry.INFX64 = L"C:\\pkg\\x64\\A.inf";  // never the 64-bit INF in-process
        const TOnlineInstall online = InstallSpecPrinter2k(ctx);
        EXPECT_EQ(online.Installed, c.installed);
        // The library's last error is taken over whatever the result, so a successful install
        // carries 1234 too; Installed tells the outcome, not this code.
        EXPECT_EQ(online.LastErrorCode, 1234u);
        EXPECT_EQ(online.DisConnectPort, c.port);
        const auto calls = m_script.Calls();
        // The search has to come before the install, because the port it finds is an argument of
        // FuncDevSetup.
        ASSERT_GE(calls.size(), 3u);
        EXPECT_EQ(calls[0], L"RefreshHW");  // a re-scan before the search
        EXPECT_EQ(calls[1], L"FuncFindExistDevice hwid=USBPRINT\\OrvandelPT-200");
        EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup"),
                  std::vector<std::wstring>{L"FuncDevSetup inf=C:\\pkg\\A.inf hwid=USBPRINT\\OrvandelPT-200 port=" +
                                            std::wstring(c.port) + L" owner=0"});
    }
}

TEST_F(InstallFunc, OnlineInstallThroughTheBridgeReportsToTheWindow) {
    if (SkipWithoutBridge()) GTEST_SKIP() << "32-bit Windows: no bridge";
    struct Case { const wchar_t* result; UINT message; };
    // The bridge route judges -1 differently: it is reported as a success here, while
    // InstallSpecPrinter2k gives Installed false for it.
    const Case cases[] = {{L"0", WM_INSTALL_SUCCEEDED}, {L"-1", WM_INSTALL_SUCCEEDED}, {L"2", WM_INSTALL_FAILED}};
    m_script.Set(L"ORV_FIXTURE_LAST_ERROR", L"4321");
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB005");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        testenv::ResultWindow sink;
        TInstallContext ctx = FixtureContext(L"full", kHwid, L"C:\\pkg\\A.inf");
        // The bridge sends its result to this window, so it must exist before the start and
        // outlive the bridge.
        ctx.Owner = sink.hwnd();
        ctx.Windows.Wow64 = true;  // the 32-bit installer on 64-bit Windows
        const TBridgeInstall started = InstallSpecPrinter64(ctx);
        // The call returns while the install is still to finish: the process handle and the port
        // are known now, the result comes later as a message. An empty handle means that nothing
        // was started.
        ASSERT_TRUE(started.Bridge64);
        EXPECT_EQ(started.DisConnectPort, L"USB005");
        // The window belongs to this thread, so its messages must be pumped during the wait;
        // waiting on the process alone would not deliver them.
        EXPECT_TRUE(sink.PumpUntilEnded(started.Bridge64.get())) << "the bridge did not end";
        ASSERT_EQ(sink.received.size(), 1u) << testing::PrintToString(m_script.Calls());
        EXPECT_EQ(sink.received[0].message, c.message);
        // The last error comes with a success as well, so the message has to tell the outcome.
        EXPECT_EQ(sink.received[0].lParam, 4321);
    }
    // Refused before the start: no process, so no message is awaited.
    m_script.ClearLog();
    EXPECT_FALSE(InstallSpecPrinter64(FixtureContext(L"full", L"USBPRINT\\Orvandel PT-200", L"C:\\pkg\\A.inf")).Bridge64);
    EXPECT_TRUE(m_script.CallsOf(L"FuncDevSetup").empty());
}

TEST_F(InstallFunc, LibraryCallsCarryTheirArguments) {
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", L"C:\\windows\\inf\\oem7.inf");
    EXPECT_EQ(CopyOemInf(OwnFixture(L"full"), L"C:\\stage\\A.inf"), L"C:\\windows\\inf\\oem7.inf");
    EXPECT_EQ(m_script.CallsOf(L"DevSetup_RegistryInf"),
              std::vector<std::wstring>{L"DevSetup_RegistryInf inf=C:\\stage\\A.inf media=(null) capacity=512"});
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", nullptr);
    EXPECT_EQ(CopyOemInf(OwnFixture(L"full"), L"C:\\stage\\A.inf"), std::nullopt);

    m_script.Set(L"ORV_FIXTURE_FOUND_HWID", L"USBPRINT\\OrvandelPT-200");
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB001");
    const TFoundDevice device = FindExistDevice(OwnFixture(L"full"), L"OrvandelPT-200", false);
    EXPECT_TRUE(device.Found);
    EXPECT_EQ(device.HardwareId, L"USBPRINT\\OrvandelPT-200");
    EXPECT_EQ(device.Port, L"USB001");
    EXPECT_TRUE(m_script.CallsOf(L"RefreshHW").empty());  // no re-scan unless asked

    m_script.ClearLog();
    SetShowErrorCode(OwnFixture(L"full"), false);
    SetShowErrorCode(OwnFixture(L"full"), true);
    // True reaches the library as -1, with all bits set, not as 1.
    EXPECT_EQ(m_script.Calls(), (std::vector<std::wstring>{L"ShowErrorCode 0", L"ShowErrorCode -1"}));

    m_script.ClearLog();
    RefreshSystemHW_Thread(OwnFixture(L"full"));
    // The call may return before the re-scan is logged, so the log is polled for up to 5 seconds
    // before the count is checked.
    testenv::WaitFor([&] { return !m_script.CallsOf(L"RefreshHW").empty(); }, 5000);
    EXPECT_EQ(m_script.CallsOf(L"RefreshHW").size(), 1u);

    m_script.Set(L"ORV_FIXTURE_LAST_ERROR", L"77");
    win::Library lib(::LoadLibraryW(OwnFixture(L"full").c_str()));
    ASSERT_TRUE(lib);
    EXPECT_EQ(GetLastInstallErrorCode(lib.get()), 77u);
    // 1 stands for a code that could not be asked for, whether the entry or the module is missing.
    // The 77 above differs from it and so must come from the library.
    EXPECT_EQ(GetLastInstallErrorCode(::GetModuleHandleW(L"kernel32.dll")), 1u);  // no such export
    EXPECT_EQ(GetLastInstallErrorCode(nullptr), 1u);
}

TEST_F(InstallFunc, MissingLibraryOrEntry) {
    const std::wstring missing = m_script.Folder() + L"\\nothere.dll";
    // The Part's text, then the loader's call and the system's reason.
    const std::wstring expected = L"DllNotFound :\r\n" + missing + L"\r\nLoadLibrary: " + win::codeWithText(ERROR_MOD_NOT_FOUND);
    TInstallContext ctx = FixtureContext(L"full", kHwid, L"A.inf");
    ctx.Libraries.DevSetupDll = missing;
    // Turns a call into its error text. A call that throws nothing gives "(no error)", which fails
    // the comparison readably; exceptions of other types pass through to gtest.
    const auto message = [](auto&& call) -> std::wstring {
        try {
            call();
        } catch (const EDllError& e) {
            return e.Message();
        }
        return L"(no error)";
    };
    EXPECT_EQ(message([&] { CopyOemInf(missing, L"A.inf"); }), expected);
    EXPECT_EQ(message([&] { FindExistDevice(missing, kHwid, false); }), expected);
    EXPECT_EQ(message([&] { SetShowErrorCode(missing, false); }), expected);
    EXPECT_EQ(message([&] { ExistReqInlineSetupDevice(ctx); }), expected);
    EXPECT_EQ(message([&] { InstallSpecPrinter2k(ctx); }), expected);
    RefreshSystemHW(missing);  // silently nothing

    // A library without the install entry.
    const TInstallContext bare = FixtureContext(L"bare", kHwid, L"A.inf");
    // This library loads but lacks the entry, so the text begins with DllFileError and names the
    // entry, unlike DllNotFound above.
    EXPECT_EQ(message([&] { InstallSpecPrinter2k(bare); }), L"DllFileError\r\nFuncDevSetup is missing from " + bare.Libraries.DevSetupDll);
    // Without the search or registration entries: nothing found, nothing registered.
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"USBPRINT\\X\\7&1&0&USB001");
    // A device is scripted above, so the empty answer is due to the missing search entry, not to a
    // missing device.
    const TFoundDevice device = FindExistDevice(OwnFixture(L"bare"), kHwid, false);
    EXPECT_FALSE(device.Found);
    EXPECT_EQ(device.HardwareId + device.Port, L"");
    EXPECT_EQ(CopyOemInf(OwnFixture(L"bare"), L"A.inf"), std::nullopt);
    // Without the probe entry the printer is not found.
    EXPECT_EQ(ExistReqInlineSetupDevice(bare).Code, static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

}  // namespace
