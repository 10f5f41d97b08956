// The 64-bit bridge run as a program against stand-in libraries with scripted
// results: the exchange file of a probe, the messages of an install, its
// boxes for a missing library or entry point, and its command line.
#include "win/Handle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devsetup/BridgeMessages.h"
#include "testing/DeviceInstances.h"
#include "testing/MessageBoxWatch.h"
#include "testing/ResultWindow.h"
#include "testing/TempFiles.h"
#include "testing/WineTestEnv.h"

namespace {

using devsetup::WM_INSTALL_FAILED;
using devsetup::WM_INSTALL_SUCCEEDED;

using testenv::ResultWindow;

struct Script {
    const wchar_t* probeResult = L"0";
    const wchar_t* installResult = L"0";
    const wchar_t* lastError = L"0";
};

struct BridgeRun {
    bool ended = false;
    DWORD exitCode = 0;
    std::vector<testenv::SeenBox> boxes;
    std::vector<std::string> calls;  // what the stand-in library was asked, in order
};

std::vector<std::string> ReadLines(const std::wstring& path) {
    std::vector<std::string> lines;
    std::ifstream in(path.c_str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class Bridge : public testing::Test {
protected:
    // Runs the bridge in the stand-ins' folder with the arguments after its
    // path, pumping this thread's messages and closing its boxes meanwhile.
    BridgeRun Run(const std::wstring& args, const Script& script = {}) {
        ::DeleteFileW(m_log.c_str());
        ::SetEnvironmentVariableW(L"ORV_FIXTURE_DEVSETUP_LOG", m_log.c_str());
        ::SetEnvironmentVariableW(L"ORV_FIXTURE_PROBE_RESULT", script.probeResult);
        ::SetEnvironmentVariableW(L"ORV_FIXTURE_INSTALL_RESULT", script.installResult);
        ::SetEnvironmentVariableW(L"ORV_FIXTURE_LAST_ERROR", script.lastError);

        const std::wstring bridge = testenv::WinePath(ORV_BRIDGE64_EXE);
        const std::wstring folder = testenv::WinePath(ORV_FIXTURE_DEVSETUP_DIR);
        std::wstring line = L"\"" + bridge + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION pi{};
        BridgeRun run;
        if (!::CreateProcessW(bridge.c_str(), line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                              folder.c_str(), &si, &pi)) {
            ADD_FAILURE() << "bridge not started: " << ::GetLastError();
            return run;
        }
        win::KernelHandle process(pi.hProcess), thread(pi.hThread);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            const HANDLE h = process.get();
            const DWORD wait = ::MsgWaitForMultipleObjects(1, &h, FALSE, 50, QS_ALLINPUT);
            for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (wait == WAIT_OBJECT_0) {
                run.ended = true;
                break;
            }
            if (auto box = testenv::DismissMessageBox(pi.dwProcessId)) run.boxes.push_back(*box);
        }
        if (!run.ended) ::TerminateProcess(process.get(), 99);
        ::GetExitCodeProcess(process.get(), &run.exitCode);
        run.calls = ReadLines(m_log);
        EXPECT_TRUE(run.ended) << "bridge did not end";
        EXPECT_EQ(run.exitCode, 0u);
        return run;
    }

    std::wstring Ret() const {
        wchar_t value[256] = {};
        ::GetPrivateProfileStringW(L"Data", L"Ret", L"<none>", value, 256, m_exchange.c_str());
        return value;
    }
    void SetFlag(const wchar_t* flag) { ::WritePrivateProfileStringW(L"Data", L"Flag", flag, m_exchange.c_str()); }

    // The installer's command line: library and INF relative to the bridge's folder.
    std::wstring Args(const wchar_t* variant, bool probe) const {
        std::wstring args = L"/Handle " + m_window.decimal() + L" /Dll \"" + variant +
                            L"\\devsetup64.dll\" /Inf \"drv\\a.inf\" /HWID USBPRINT\\ModelABCD";
        if (probe) args += L" /FindHWID \"" + m_exchange + L"\"";
        return args;
    }

    ResultWindow m_window;
    // Made empty, as the installer makes its exchange file.
    testenv::TempFile m_logFile{L"tmp"}, m_exchangeFile{L"tmp"};
    const std::wstring& m_log = m_logFile.Path();
    const std::wstring& m_exchange = m_exchangeFile.Path();
};

TEST_F(Bridge, ProbeWritesTheCodeAsAnUnsignedDecimalNumber) {
    const struct {
        const wchar_t* flag;  // null: no "Flag" key
        const wchar_t* result;
        const wchar_t* ret;
        const char* flagsSeen;
    } cases[] = {
        {L"7", L"3758096907", L"3758096907", "7"},  // 0xE000020B: no device carries the ID
        {nullptr, L"0", L"0", "4"},                 // without "Flag" the probe is non-interactive
        {L"4", L"259", L"259", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ::WritePrivateProfileStringW(L"Data", nullptr, nullptr, m_exchange.c_str());
        if (c.flag) SetFlag(c.flag);
        Script s;
        s.probeResult = c.result;
        m_window.received.clear();
        const auto run = Run(Args(L"full", true), s);
        EXPECT_EQ(Ret(), c.ret);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_TRUE(m_window.received.empty());  // a probe sends nothing, even with /Handle
        const std::vector<std::string> expected = {
            "ShowErrorCode 0",
            std::string("DevSetup_IsInlineDeviceExist owner=0 hwid=USBPRINT\\ModelABCD inf=drv\\a.inf flags=") +
                c.flagsSeen,
        };
        EXPECT_EQ(run.calls, expected);
    }
}

TEST_F(Bridge, InstallReportsTheResultToTheWindow) {
    const struct {
        const wchar_t* result;
        const wchar_t* lastError;
        UINT message;
        LPARAM lParam;
    } cases[] = {
        {L"0", L"0", WM_INSTALL_SUCCEEDED, 0},
        {L"1", L"5", WM_INSTALL_SUCCEEDED, 5},                                      // installed, restart needed
        {L"-1", L"1223", WM_INSTALL_SUCCEEDED, 1223},                               // no function driver counts as done
        {L"2", L"3758096907", WM_INSTALL_FAILED, static_cast<LPARAM>(0xE000020Bu)},  // kept unsigned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_window.received.clear();
        Script s;
        s.installResult = c.result;
        s.lastError = c.lastError;
        const auto run = Run(Args(L"full", false), s);
        EXPECT_TRUE(run.boxes.empty());
        ASSERT_EQ(m_window.received.size(), 1u);
        EXPECT_EQ(m_window.received[0].message, c.message);
        EXPECT_EQ(m_window.received[0].wParam, 0u);
        EXPECT_EQ(m_window.received[0].lParam, c.lParam);
        const std::vector<std::string> expected = {
            "ShowErrorCode 0",
            "FuncDevSetup inf=drv\\a.inf hwid=USBPRINT\\ModelABCD port=LPT1: owner=0",
            "LastInstallErrorCode",
        };
        EXPECT_EQ(run.calls, expected);
    }
    EXPECT_EQ(Ret(), L"<none>");  // an install never touches an exchange file
}

TEST_F(Bridge, OlderInstallEntryReportsWithoutAnErrorCode) {
    const struct { const wchar_t* result; UINT message; } cases[] = {{L"0", WM_INSTALL_SUCCEEDED}, {L"2", WM_INSTALL_FAILED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        m_window.received.clear();
        Script s;
        s.installResult = c.result;
        s.lastError = L"77";
        const auto run = Run(Args(L"legacy", false), s);
        ASSERT_EQ(m_window.received.size(), 1u);
        EXPECT_EQ(m_window.received[0].message, c.message);
        EXPECT_EQ(m_window.received[0].lParam, 0);
        const std::vector<std::string> expected = {"DevSetup inf=drv\\a.inf hwid=USBPRINT\\ModelABCD port=LPT1: owner=0"};
        EXPECT_EQ(run.calls, expected);
    }
}

TEST_F(Bridge, MissingLibraryOrEntryShowsABox) {
    const struct {
        const wchar_t* variant;
        bool probe;
        const wchar_t* text;
    } cases[] = {
        {L"none", false, L"装载DLL失败！"},
        {L"none", true, L"装载DLL失败！"},
        {L"bare", false, L"装载DevSetup()失败！"},
        {L"bare", true, L"在DLL中查找不到函數：DevSetup_IsInlineDeviceExist"},
        {L"legacy", true, L"在DLL中查找不到函數：DevSetup_IsInlineDeviceExist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.probe ? "probe " : "install ") << c.variant);
        m_window.received.clear();
        const auto run = Run(Args(c.variant, c.probe));
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, L"错误");
        EXPECT_EQ(run.boxes[0].text, c.text);
        EXPECT_TRUE(run.calls.empty());  // nothing of the library ran
        if (c.probe) {
            EXPECT_EQ(Ret(), L"<none>");  // the caller then reads its default
            EXPECT_TRUE(m_window.received.empty());
        } else {
            ASSERT_EQ(m_window.received.size(), 1u);
            EXPECT_EQ(m_window.received[0].message, WM_INSTALL_FAILED);
            EXPECT_EQ(m_window.received[0].lParam, 0);
        }
    }
}

TEST_F(Bridge, CommandLineSwitches) {
    const std::wstring h = m_window.decimal();
    const struct {
        std::wstring args;
        std::string call;  // the install call the library saw
        bool message;
    } cases[] = {
        // Any case; the last value wins; values after an unknown switch are dropped.
        {L"/handle " + h + L" /dll full\\devsetup64.dll /inf a.inf b.inf /Port LPT2: c.inf /hwid Model ABCD",
         "FuncDevSetup inf=b.inf hwid=ABCD port=LPT1: owner=0", true},
        // No window, or window 0: the install runs and nothing is reported.
        {L"/Dll full\\devsetup64.dll /Inf a.inf /HWID X", "FuncDevSetup inf=a.inf hwid=X port=LPT1: owner=0", false},
        {L"/Handle 0 /Dll full\\devsetup64.dll /Inf a.inf /HWID X", "FuncDevSetup inf=a.inf hwid=X port=LPT1: owner=0",
         false},
        // An absolute library path; a quoted empty exchange file is no probe.
        {L"/Handle " + h + L" /Dll \"" + testenv::WinePath(ORV_FIXTURE_DEVSETUP_DIR) +
             L"\\full\\devsetup64.dll\" /Inf a.inf /HWID X /FindHWID \"\"",
         "FuncDevSetup inf=a.inf hwid=X port=LPT1: owner=0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        m_window.received.clear();
        const auto run = Run(c.args);
        ASSERT_EQ(run.calls.size(), 3u);
        EXPECT_EQ(run.calls[1], c.call);
        EXPECT_EQ(m_window.received.size(), c.message ? 1u : 0u);
    }
}

// The real library over device instances in the prefix, with the stand-in
// driver update (fixtures/newdev): what reaches the window and the exchange
// file is the system's own answer as the library passes it on.
TEST_F(Bridge, RealLibraryPassesTheSystemsCodeOn) {
    ASSERT_TRUE(testenv::DriverUpdateIsTheStandIn());
    const std::string tag = "OrvBr" + std::to_string(::GetCurrentProcessId()) + "T" + std::to_string(::GetTickCount());
    const std::string present = "USBPRINT\\" + tag + "Present", restart = "USBPRINT\\" + tag + "Restart",
                      refused = "USBPRINT\\" + tag + "Refused", absent = "USBPRINT\\" + tag + "Absent";
    testenv::DeviceInstances devices;
    for (const auto& hwid : {present, restart, refused})
        ASSERT_TRUE(devices.Create(hwid + "\\7&1&0&USB001", {hwid})) << hwid << " error " << ::GetLastError();
    ASSERT_TRUE(testenv::SetDeviceValue(restart + "\\7&1&0&USB001", "FixtureRestart", 1));
    ASSERT_TRUE(testenv::SetDeviceValue(refused + "\\7&1&0&USB001", "FixtureError", ERROR_ACCESS_DENIED));
    const testenv::TempFile infFile(L"tmp");  // only its presence matters to the driver update
    const std::wstring& inf = infFile.Path();
    const std::wstring common = L" /Dll \"" + testenv::WinePath(ORV_DEVSETUP_DLL) + L"\" /Inf \"" + inf + L"\" /HWID ";

    const struct {
        std::string hwid;
        UINT message;
        LPARAM lParam;
        const wchar_t* probe;  // "Ret" of a probe for the same ID
    } cases[] = {
        {present, WM_INSTALL_SUCCEEDED, 0, L"0"},
        {restart, WM_INSTALL_SUCCEEDED, 0, L"0"},
        {refused, WM_INSTALL_FAILED, ERROR_ACCESS_DENIED, L"5"},
        {absent, WM_INSTALL_FAILED, static_cast<LPARAM>(0xE000020Bu), L"3758096907"},  // kept unsigned
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hwid);
        m_window.received.clear();
        const std::wstring hwid(c.hwid.begin(), c.hwid.end());
        const auto run = Run(L"/Handle " + m_window.decimal() + common + hwid);
        EXPECT_TRUE(run.boxes.empty());
        ASSERT_EQ(m_window.received.size(), 1u);
        EXPECT_EQ(m_window.received[0].message, c.message);
        EXPECT_EQ(m_window.received[0].lParam, c.lParam);

        ::WritePrivateProfileStringW(L"Data", nullptr, nullptr, m_exchange.c_str());
        Run(common + hwid + L" /FindHWID \"" + m_exchange + L"\"");
        EXPECT_EQ(Ret(), c.probe);
    }
}

}  // namespace
