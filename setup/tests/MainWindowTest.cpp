// The classic main window driven as a user drives it: the installer (with
// the device-install library's scripted stand-ins inside) runs on a copy of
// the sample package; the test picks a printer, clicks Install, reads and
// answers each box, and then looks at Wine's spooler.
#include <windows.h>
#include <commctrl.h>
#include <wincodec.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>

#include "Accessibility.h"
#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "InstallerRun.h"
#include "RemoteControls.h"
#include "SampleInstallTest.h"
#include "SetupProcess.h"
#include "devsetup/BridgeMessages.h"
#include "engine/DriverStaging.h"
#include "engine/OfflineInstall.h"
#include "system/InstallMutex.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "testing/Screenshot.h"
#include "win/Files.h"
#include "win/Process.h"

namespace {

using namespace setuptest;
using enginetest::EnvSwitch;

constexpr wchar_t kSplashClass[] = L"OrvandelSetupLayered";
// The main window's controls (forms/ControlIds.h) beside those of InstallerRun.h.
constexpr int kGroupId = 1001, kHintsId = 1003, kGuideId = 1004, kManualId = 1006, kManagerId = 1007;
constexpr int kLogoId = 1011, kTitleId = 1012;
constexpr int kSearchHeadingId = 1401, kSearchNoticeId = 1403, kSearchAgainId = 1404, kSearchCancelId = 1405;


// The tests that look for a document's editor take turns: the editor's
// window is found by its title among every program's windows, and a test
// beside it in the same prefix would find (and close) it too.
struct EditorTurn : testenv::NamedTestLock {
    EditorTurn() : NamedTestLock(L"Local\\OrvandelDocumentEditorTests") {}
};

// Waits for the text editor's window of a document the shell opened (in
// the editor's own process) and closes it: who started the editor (the
// desktop shell, never the installer, which runs with administrator
// rights), or empty when no editor came. It waits until the editor has gone.
std::wstring CloseEditorOf(const wchar_t* document, DWORD ms = 20000) {
    HWND editor = testenv::WaitForTopWindow({0, L"Notepad", document}, ms);
    if (!editor) return {};
    DWORD process = 0;
    ::GetWindowThreadProcessId(editor, &process);
    const std::wstring opener = ParentProcessName(process);
    ::PostMessageW(editor, WM_CLOSE, 0, 0);
    // Gone before the test goes on: the next document opened is not this one closing.
    WaitFor([&] { return !::IsWindow(editor); }, 10000);
    return opener.empty() ? L"(unknown)" : opener;
}

class MainWindow : public enginetest::SampleInstallTest {};

const std::wstring kRestartNote = L"\r\nNote: Some components would take effects only after restarting the computer.";

std::wstring Installed(const std::wstring& queue, const std::wstring& port) {
    return L"Printer driver (" + queue + L") has been successfully installed to print port " + port + L".";
}

TEST_F(MainWindow, SelectingAndDeselectingShowTheEntry) {
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ(run.Text(kGroupId), L"Select printer : Orvandel PT-200");
    EXPECT_EQ(run.Text(kHintsId), L"Hints : Select printer then click Install.");
    EXPECT_TRUE(::IsWindowEnabled(run.Item(kGuideId)));    // Docs\InstallGuide.txt is there
    EXPECT_FALSE(::IsWindowEnabled(run.Item(kManualId)));  // the entry names no manual
    EXPECT_TRUE(::IsWindowEnabled(run.Item(kStartId)));

    run.Select(TH80);
    EXPECT_EQ(run.Text(kGroupId), L"Select printer : Orvandel TH-80");

    // A click on the list's empty space takes the selection away.
    HWND list = run.Item(kListId);
    ::PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 220));
    ::PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(500, 220));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindowEnabled(run.Item(kStartId)); }, 5000));
    EXPECT_EQ(run.Text(kGroupId), L"Select printer :");
    EXPECT_EQ(run.Text(kHintsId), L"Hints : left click the mouse to select a driver.");
}

// The guide link opens the entry's document as the signed-in user: the
// installer runs with administrator rights (as under Wine), so the desktop
// shell's process opens it (in the text editor's own process); the link of a
// document the entry does not have is off.
TEST_F(MainWindow, TheGuideLinkOpensTheDocument) {
    const EditorTurn turn;
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    EXPECT_FALSE(::IsWindowEnabled(run.Item(kManualId)));
    HWND guide = run.Item(kGuideId);
    ::PostMessageW(guide, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(guide, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(CloseEditorOf(L"InstallGuide"), L"explorer.exe") << "the installation guide was not opened by the desktop shell";

    // By keyboard: Tab reaches the link, Enter and Space open it; a screen reader reads a link of that name.
    for (const UINT key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(run.TabTo(kGuideId));
        const auto read = ReadAccessible(guide);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->name, L"Installation Guide");
        EXPECT_EQ(read->role, ROLE_SYSTEM_LINK);
        run.Key(key);
        EXPECT_EQ(CloseEditorOf(L"InstallGuide"), L"explorer.exe") << "the key did not open the guide";
    }
}

// Where no desktop shell answers, nothing is opened with administrator
// rights: the window says where the document is, in each language.
TEST_F(MainWindow, WithoutADesktopShellTheGuideIsNotOpenedButFound) {
    const EditorTurn turn;
    EnvSwitch noDesktop(L"ORV_STANDIN_FAULTS", L"NoDesktopShell");
    struct Case {
        const wchar_t* language;
        std::wstring text, caption;  // the text up to the path, which follows it
    };
    const Case cases[] = {
        {L"EN",
         L"It was not opened: the installer runs with administrator rights and opens no document, link or program with "
         L"them, and no desktop of the signed-in user could open it. You will find it here:\r\n",
         L"Notice"},
        {L"SC", L"未打开：安装程序以管理员权限运行，不会以该权限打开任何文档、链接或程序，且已登录用户的桌面无法打开它。它在这里：\r\n",
         L"提示"},
        {L"TC", L"未開啟：安裝程式以系統管理員權限執行，不會以該權限開啟任何文件、連結或程式，且已登入使用者的桌面無法開啟它。它在這裡：\r\n",
         L"提示"},
    };
    const std::wstring shots = testenv::WinePath(ORV_SHOTS_DIR) + L"\\";
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.language));
        TInstallerRun run(c.language);
        ASSERT_TRUE(run.Ready());
        HWND guide = run.Item(kGuideId);
        ::PostMessageW(guide, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ::PostMessageW(guide, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        const auto box = run.Box();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, c.text + run.Package() + L"\\Docs\\InstallGuide.txt");
        EXPECT_EQ(box->caption, c.caption);
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(box->window, shots + L"not_opened_" + c.language + L".bmp"));  // for a person to look at
        TInstallerRun::Press(*box, IDOK);
        EXPECT_EQ(CloseEditorOf(L"InstallGuide", 2000), L"") << "opened all the same";
    }
}

// Without the Print Spooler service no window could do anything: a box
// says so in the user's language, and the program ends.
TEST_F(MainWindow, AStoppedSpoolerIsToldBeforeAnyWindow) {
    EnvSwitch stopped(L"ORV_STANDIN_FAULTS", L"NoSpooler");
    std::wstring systemText = win::systemErrorText(RPC_S_SERVER_UNAVAILABLE);
    ASSERT_EQ(systemText.back(), L'.');
    systemText.pop_back();  // in parentheses inside the sentence
    struct Case {
        const wchar_t* language;
        std::wstring text, caption;
    };
    const Case cases[] = {
        {L"EN",
         L"The Print Spooler service is not running, so no printer can be installed or changed (" + systemText +
             L"). Please start the Print Spooler service (Services, or \"net start spooler\" as an administrator), then run "
             L"Setup again.",
         L"Error"},
        {L"SC",
         L"Print Spooler（打印后台处理程序）服务未运行，因此无法安装或更改打印机（" + systemText +
             L"）。请启动 Print Spooler 服务（在“服务”中，或以管理员身份运行“net start spooler”），然后重新运行安装程序。",
         L"错误"},
        {L"TC",
         L"Print Spooler（列印多工緩衝處理器）服務未執行，因此無法安裝或變更印表機（" + systemText +
             L"）。請啟動 Print Spooler 服務（在「服務」中，或以系統管理員身分執行「net start spooler」），然後重新執行安裝程式。",
         L"錯誤"},
    };
    const std::wstring shots = testenv::WinePath(ORV_SHOTS_DIR) + L"\\";
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.language));
        TInstallerRun run(c.language);
        const auto box = run.Box();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, c.text);
        EXPECT_EQ(box->caption, c.caption);
        EXPECT_EQ(run.Window(kFormClass, nullptr, 0), nullptr) << "a window came first";
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(box->window, shots + L"spooler_stopped_" + c.language + L".bmp"));  // for a person to look at
        TInstallerRun::Press(*box, IDOK);
        EXPECT_EQ(run.ExitCode(), 1u);
    }
}

// The keyboard alone: Tab visits the buttons in the order the eye reads
// them, each button has an access key of its own in each language, and an
// install goes from the list to the success box with arrows and Enter.
TEST_F(MainWindow, TheKeyboardAloneInstallsAPrinter) {
    struct Case {
        const wchar_t* language;
        std::vector<std::wstring> captions;  // Printer Port Setting, Install, Exit
    };
    const Case cases[] = {
        {L"EN", {L"Printer Port &Setting", L"&Install", L"E&xit"}},
        {L"SC", {L"打印机端口设置(&S)", L"安装(&I)", L"退出(&X)"}},
        {L"TC", {L"印表機連接埠設定(&S)", L"安裝(&I)", L"結束(&X)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.language));
        TInstallerRun run(c.language);
        ASSERT_TRUE(run.Ready());
        const std::vector<int> buttons = {kManagerId, kStartId, kExitId};
        std::set<wchar_t> keys;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const std::wstring caption = ControlText(run.Item(buttons[i]));
            EXPECT_EQ(caption, c.captions[i]);
            const size_t amp = caption.find(L'&');
            ASSERT_NE(amp, std::wstring::npos) << win::toUtf8(caption);
            EXPECT_TRUE(keys.insert(static_cast<wchar_t>(::towupper(caption[amp + 1]))).second) << "access key used twice";
        }
        // Tab from the list goes round the window in visual order: the buttons below it, the document
        // link at the top (the entry has no manual: that link is off), the manager's button, the list.
        ASSERT_TRUE(run.TabTo(kListId));
        std::vector<int> order;
        for (int i = 0; i < 5; ++i) {
            run.Tab();
            order.push_back(run.FocusedId());
        }
        EXPECT_EQ(order, (std::vector<int>{kStartId, kExitId, kGuideId, kManagerId, kListId}));
    }

    // An install by keyboard: arrows in the list, Enter, Enter on the question, Enter on the success box.
    RegisterStaged(L"Orvandel PT-200", L"OPT200.inf");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    ASSERT_TRUE(run.TabTo(kListId));
    run.Key(VK_END);
    run.Key(VK_LEFT);
    ASSERT_TRUE(WaitFor([&] {
        return ::SendMessageW(run.Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == TH58;
    }, 5000));
    run.Key(VK_HOME);
    ASSERT_TRUE(WaitFor([&] {
        return ::SendMessageW(run.Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == PT200;
    }, 5000));
    const auto pressEnter = [](const TBox& box) {
        ::Sleep(200);
        PressKey(box.window, VK_RETURN);
        return WaitFor([&] { return !::IsWindow(box.window) || !::IsWindowVisible(box.window); }, 10000);
    };
    run.Key(VK_RETURN);
    auto box = run.Box();  // is the printer connected and on? Yes is the default
    ASSERT_TRUE(box);
    ASSERT_TRUE(pressEnter(*box));
    box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel PT-200", L"LPT1:") + kRestartNote);
    ASSERT_TRUE(pressEnter(*box));
    ASSERT_TRUE(run.Idle());
    EXPECT_TRUE(PrinterExists(L"Orvandel PT-200"));
    // Esc is Exit.
    run.Key(VK_ESCAPE);
    EXPECT_EQ(run.ExitCode(), 0u);
}

// The splash by keyboard: Enter, Esc or Space hurries it as the double-click
// on its first picture does (left alone it shows for more than four seconds).
TEST_F(MainWindow, AKeyHurriesTheSplash) {
    for (const UINT key : {VK_RETURN, VK_ESCAPE, VK_SPACE}) {
        SCOPED_TRACE(key);
        TInstallerRun run;
        HWND splash = run.Window(kSplashClass);
        ASSERT_NE(splash, nullptr);
        const ULONGLONG pressed = ::GetTickCount64();
        PressKey(splash, key);
        ASSERT_TRUE(WaitFor([&] { return !run.Window(kSplashClass, nullptr, 0); }, 10000));
        EXPECT_LT(::GetTickCount64() - pressed, 3000u) << "the splash was not hurried";
        EXPECT_NE(run.Window(kFormClass), nullptr);
    }
}

// What a screen reader reads, in each language: every control the keyboard
// reaches has a name (the caption it shows, the list the caption above it),
// and the document link says it is a link. Under Wine the system's own
// objects give every other control the role of a plain window, so the other
// roles are those of the controls' classes, which Windows reads.
TEST_F(MainWindow, ScreenReadersReadANameForEveryControl) {
    struct Case {
        const wchar_t* language;
        std::map<int, std::wstring> names;
    };
    const Case cases[] = {
        {L"EN", {{kGuideId, L"Installation Guide"}, {kManagerId, L"Printer Port Setting"}, {kListId, L"Select printer"},
                 {kStartId, L"Install"}, {kExitId, L"Exit"}}},
        {L"SC", {{kGuideId, L"安装指南"}, {kManagerId, L"打印机端口设置(S)"}, {kListId, L"选择打印机"},
                 {kStartId, L"安装(I)"}, {kExitId, L"退出(X)"}}},
        {L"TC", {{kGuideId, L"安裝指南"}, {kManagerId, L"印表機連接埠設定(S)"}, {kListId, L"選擇印表機"},
                 {kStartId, L"安裝(I)"}, {kExitId, L"結束(X)"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win::toUtf8(c.language));
        TInstallerRun run(c.language);
        ASSERT_TRUE(run.Ready());
        const auto read = ReadTabStops(run.Main());
        std::map<int, std::wstring> names;
        for (const auto& [id, object] : read) names[id] = object.name;
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(read.at(kGuideId).role, ROLE_SYSTEM_LINK);
        for (const int id : {kManagerId, kStartId, kExitId}) EXPECT_EQ(WindowClass(run.Item(id)), L"Button");
        EXPECT_EQ(WindowClass(run.Item(kListId)), L"SysListView32");
    }
}

TEST_F(MainWindow, AQuietEntryNotAttachedIsInstalledOnLpt1) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    const auto box = run.Install(TH80);  // no question first: the entry is quiet
    ASSERT_TRUE(box);
    EXPECT_EQ(box->caption, L"Notice");
    EXPECT_EQ(box->text, Installed(L"Orvandel TH-80", L"LPT1:"));
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());

    const auto info = ReadPrinterInfo2(L"Orvandel TH-80");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, L"LPT1:");
    EXPECT_EQ(info->PrintProcessor, L"WinPrint");
    EXPECT_FALSE(info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
    EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 0u);
    // The record a software-distribution tool detects the install by.
    const auto record = InstallRecordOf(L"Orvandel TH-80");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Queue, L"Orvandel TH-80");
    EXPECT_EQ(record->Port, L"LPT1:");
    EXPECT_EQ(record->DriverVersion, L"2.1.0.0");

    // A failure the bridge reports after the install ended is explained by the window.
    ::PostMessageW(run.Main(), devsetup::WM_INSTALL_FAILED, 0, ERROR_ACCESS_DENIED);
    const auto failed = run.Box();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->text, L"Printer driver installation process failed: \r\n" + win::systemErrorText(5) +
                                L"\r\nPlease install it later!");
    TInstallerRun::Press(*failed, IDOK);
}

// The shipped installer with its own device-install library (and, on 64-bit
// Windows, its own bridge): Wine has no such printer attached, so the probe
// finds none and the printer is installed offline.
TEST_F(MainWindow, TheShippedInstallerInstallsAnAbsentPrinterOffline) {
    TInstallerRun run(L"EN", ORV_SETUP_EXE);
    ASSERT_TRUE(run.Ready());
    const auto box = run.Install(TH80, 60000);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel TH-80", L"LPT1:"));
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    const auto info = ReadPrinterInfo2(L"Orvandel TH-80");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, L"LPT1:");
    EXPECT_EQ(info->DriverName, L"Orvandel TH-80");
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80 (Copy 1)"));
}

// Two installs never run at once: while another installer holds the lock
// the window says so in its language and installs nothing; afterwards it
// installs, and its step log is there for a user to send to support.
TEST_F(MainWindow, AnotherInstallKeepsTheWindowsInstallOutAndEachInstallIsLogged) {
    struct Case {
        const wchar_t* language;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"EN", L"Another installation of a printer driver is in progress. Please install it after that one has finished."},
        {L"SC", L"另一个打印机驱动程序正在安装。请在其完成后再安装。"},
        {L"TC", L"另一個印表機驅動程式正在安裝。請在其完成後再安裝。"},
    };
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const std::wstring dir = testenv::WinePath(ORV_SHOTS_DIR) + L"\\";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const InstallTurn turn;
        TInstallMutex other;  // as another installer, unattended or not, holds it
        ASSERT_EQ(other.TryAcquire(), TInstallMutex::TState::Held);
        TInstallerRun run(c.language);
        ASSERT_TRUE(run.Ready());
        const auto box = run.Install(TH80);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, c.text);
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(box->window, dir + L"another_install_" + std::wstring(c.language) + L".bmp"));
        TInstallerRun::Press(*box, IDOK);
        ASSERT_TRUE(run.Idle());
        EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));

        other.Release();
        run.ClickInstall();
        const auto installed = run.Box();
        ASSERT_TRUE(installed);
        TInstallerRun::Press(*installed, IDOK);
        ASSERT_TRUE(run.Idle());
        EXPECT_TRUE(PrinterExists(L"Orvandel TH-80"));
        std::string log;
        ASSERT_TRUE(win::ReadWholeFile(run.InstallLog(), log));
        EXPECT_NE(log.find("Another install of this package is running: the install does not start."), std::string::npos) << log;
        EXPECT_NE(log.find("Entry chosen: 1 Orvandel TH-80 (window)."), std::string::npos) << log;
        EXPECT_NE(log.find("Installed: queue Orvandel TH-80 on port LPT1:."), std::string::npos) << log;
        spoolertest::DeleteQueue(L"Orvandel TH-80");
    }
}

// A bridge report after the install ended finishes that install again: it
// changes the printer system, so it waits for no other install either.
TEST_F(MainWindow, ALateReportTakesTheInstallLockToo) {
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    const InstallTurn turn;
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    const auto installed = run.Install(TH80);
    ASSERT_TRUE(installed);
    TInstallerRun::Press(*installed, IDOK);
    ASSERT_TRUE(run.Idle());

    // The window takes input again a moment before its install lets go of
    // the lock (the last box is closed inside the install); then another
    // installer takes it.
    TInstallMutex other;
    ASSERT_TRUE(WaitFor([&] { return other.TryAcquire() == TInstallMutex::TState::Held; }, 5000));
    ::PostMessageW(run.Main(), devsetup::WM_INSTALL_SUCCEEDED, 0, 0);
    const auto busy = run.Box();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->text, L"Another installation of a printer driver is in progress. Please install it after that one has finished.");
    TInstallerRun::Press(*busy, IDOK);
    ASSERT_TRUE(run.Idle());

    other.Release();
    ::PostMessageW(run.Main(), devsetup::WM_INSTALL_SUCCEEDED, 0, 0);
    const auto again = run.Box();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, Installed(L"Orvandel TH-80", L"LPT1:"));
    TInstallerRun::Press(*again, IDOK);
    ASSERT_TRUE(run.Idle());
    spoolertest::DeleteQueue(L"Orvandel TH-80");
}

TEST_F(MainWindow, AnAttachedPrinterIsInstalledByTheProbeAndBecomesTheDefault) {
    RegisterStaged(L"Orvandel PT-200", L"OPT200.inf");
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"0");
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"LPT1:");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    run.ClickInstall();
    const auto question = run.Box();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text.rfind(L"Please connect the PC interface cable to the printer", 0), 0u) << question->text;
    TInstallerRun::Press(*question, IDYES);
    const auto box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel PT-200", L"LPT1:") + kRestartNote);  // PrintProcess is set
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());

    EXPECT_FALSE(PrinterExists(L"Orvandel PT-200 (Copy 1)")) << "installed twice";
    EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 0u);
    std::wstring defaultPrinter;
    ASSERT_TRUE(GetDefaultPrinterName(defaultPrinter));
    EXPECT_EQ(defaultPrinter, L"Orvandel PT-200");
}

TEST_F(MainWindow, TheInstalledEntryIsTheOneChosenWhateverHappensToTheWindowMeanwhile) {
    RegisterStaged(L"Orvandel PT-300", L"OPT300.inf");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    const auto question = run.Install(PT300);
    ASSERT_TRUE(question);
    // The window becomes the active one again while the question is up.
    ::PostMessageW(run.Main(), WM_ACTIVATE, WA_ACTIVE, 0);
    ::Sleep(300);
    EXPECT_EQ(run.Window(kSplashClass, nullptr, 0), nullptr) << "the splash came back during the install";
    TInstallerRun::Press(*question, IDYES);
    const auto box = run.Box();
    ASSERT_TRUE(box);
    // A print-to-file entry: its local port is made, its processor set.
    EXPECT_EQ(box->text, Installed(L"Orvandel PT-300", L"FILE.PRN") + kRestartNote);
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    spoolertest::PortCleanup ports{{L"FILE.PRN"}};

    EXPECT_FALSE(PrinterExists(L"Orvandel PT-200"));
    const auto info = ReadPrinterInfo2(L"Orvandel PT-300");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, L"FILE.PRN");
    EXPECT_EQ(info->PrintProcessor, L"winprint");
    EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
    EXPECT_EQ(::SendMessageW(run.Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), PT300);
}

TEST_F(MainWindow, AUsbPrinterWithoutAQueueGetsItAndTheFollowUpDocumentOpens) {
    const EditorTurn turn;
    RegisterStaged(L"Orvandel TH-58", L"OTH58.inf");
    const std::wstring port = L"USB" + std::to_wstring(100 + ::GetCurrentProcessId() % 800);
    ASSERT_TRUE(AddLocalPort(port) || PortExists(port));
    spoolertest::PortCleanup ports{{port}};
    TempFolder lists;
    WriteText(lists.Path() + L"\\usb.txt",
              enginetest::Narrow(port) + "\tMFG:Orvandel;MDL:TH-58;DES:Orvandel TH-58 Receipt Printer;CMD:ESC;\r\n");
    EnvSwitch usb(L"ORV_DERER_LIST", lists.Path() + L"\\usb.txt");

    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    auto box = run.Install(TH58);
    ASSERT_TRUE(box);
    TInstallerRun::Press(*box, IDYES);
    box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel TH-58", port));
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    EXPECT_EQ(GetPrinterPort(L"Orvandel TH-58"), port);

    // The entry's AfterRun, a text document, was opened by the shell (in the text editor's own process).
    EXPECT_EQ(CloseEditorOf(L"TH-58 Quick Setup"), L"explorer.exe") << "the follow-up document was not opened by the desktop shell";
}

TEST_F(MainWindow, AnEntryThatChecksOnlineFirstShowsTheSearchingWindow) {
    RegisterStaged(L"Orvandel PT-200N", L"OPT200N.inf");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    auto box = run.Install(PT200N);
    ASSERT_TRUE(box);
    TInstallerRun::Press(*box, IDYES);
    HWND searching = run.Window(kFormClass, L"Searching for the printer");
    ASSERT_NE(searching, nullptr);
    EXPECT_FALSE(::IsWindowVisible(run.Main()));
    EXPECT_EQ(::GetWindow(searching, GW_OWNER), run.Main());
    // By keyboard: Tab goes between its two buttons; Enter on Cancel closes it, which lets the install go on.
    // A person presses Tab once the window has the focus (under emulation it takes it a moment after it shows).
    ASSERT_TRUE(WaitFor([&] {
        HWND focus = FocusOf(searching);
        return focus && ::GetAncestor(focus, GA_ROOT) == searching;
    }, 5000));
    std::set<int> visited;
    for (int i = 0; i < 2; ++i) visited.insert(::GetDlgCtrlID(TabOn(searching)));
    EXPECT_EQ(visited, (std::set<int>{kSearchAgainId, kSearchCancelId}));
    if (::GetDlgCtrlID(FocusOf(searching)) != kSearchCancelId) TabOn(searching);
    ASSERT_EQ(::GetDlgCtrlID(FocusOf(searching)), kSearchCancelId);
    PressKey(searching, VK_RETURN);
    box = run.Box();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, Installed(L"Orvandel PT-200N", L"LPT1:"));
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    EXPECT_TRUE(::IsWindowVisible(run.Main()));
    EXPECT_FALSE(::IsWindowVisible(searching));
}

TEST_F(MainWindow, AFailedRegistrationEndsAsACancellation) {
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", L"");
    TInstallerRun run;
    ASSERT_TRUE(run.Ready());
    const auto box = run.Install(TH80);
    ASSERT_TRUE(box);
    // The cancellation, then which call failed on which file and why, for support.
    EXPECT_EQ(box->text.rfind(L"Cancel during the installation process.\r\nDevSetup_RegistryInf of ", 0), 0u)
        << win::toUtf8(box->text);
    EXPECT_TRUE(box->text.ends_with(L"\\OTH80.inf: " + win::codeWithText(ERROR_FILE_NOT_FOUND) + L"."))
        << win::toUtf8(box->text);
    TInstallerRun::Press(*box, IDOK);
    ASSERT_TRUE(run.Idle());
    EXPECT_FALSE(PrinterExists(L"Orvandel TH-80"));
    EXPECT_TRUE(::IsWindowEnabled(run.Item(kStartId)));
}

// Answers every box of an install as a user who goes on would (Yes, except
// to restarting Windows; OK), up to the one that starts with `last` and any
// that still come after it, until the window takes input again; the texts.
std::vector<std::wstring> AnswerThrough(TInstallerRun& run, std::optional<TBox> box, const std::wstring& last) {
    std::vector<std::wstring> texts;
    while (box) {
        texts.push_back(box->text);
        const bool question = ::GetDlgItem(box->window, IDYES) != nullptr;
        const bool restart = box->text.find(L"restart the printer immediately") != std::wstring::npos;
        TInstallerRun::Press(*box, question ? (restart ? IDNO : IDYES) : IDOK);
        if (box->text.rfind(last, 0) != 0) {
            box = run.Box(60000);  // the install goes on: another box comes
            continue;
        }
        // Past the last box: the window is idle, with no box for a second.
        box.reset();
        ULONGLONG idleSince = 0;
        WaitFor([&] {
            if (testenv::FindMessageBox(run.Pid())) return true;
            if (!run.IdleNow()) {
                idleSince = 0;
                return false;
            }
            if (!idleSince) idleSince = ::GetTickCount64();
            return ::GetTickCount64() - idleSince > 1000;
        }, 60000);
        if (testenv::FindMessageBox(run.Pid())) box = run.Box(2000);
    }
    return texts;
}

// Each step that changes or reads the printer system fails once, in the
// window: the last box tells what happened, a success box only where the
// queue is there with every setting, and a failure leaves the older queue
// and the default printer as they were (the window keeps a queue it made,
// and its box names it).
TEST_F(MainWindow, EachFailingStepIsToldAsItIs) {
    const std::wstring model = L"Orvandel PT-200";
    spoolertest::QueueCleanup queues;
    const std::wstring before = queues.Add(spoolertest::UniqueName(L"Orvandel window default"));
    const std::wstring success = Installed(model, L"LPT1:") + kRestartNote;
    const std::wstring unknown = L"For some unknown reasons, the printer driver installation process failed!\r\nPlease install it later!";
    const std::wstring notApplied =
        L"Printer driver (Orvandel PT-200) has been installed to print port LPT1:, but these of its settings could not be applied:\r\n";
    struct Row {
        std::string name;
        std::vector<std::pair<const wchar_t*, std::wstring>> switches;
        const wchar_t* locked;  // a file of the driver folder that cannot be read
        bool olderQueue;        // an older driver's queue of the model is there first
        std::wstring last;      // the last box's text (its start)
        bool queue;             // a queue of the model afterwards
    };
    std::vector<Row> rows = {
        {"nothing fails", {}, nullptr, false, success, true},
        {"the older queue cannot be deleted", {{L"ORV_PRINTUI_REFUSE", L"/dl"}}, nullptr, true,
         L"Fail to delete the printer, please close the software which occupies printer driver and then try it again!", true},
        {"the older driver stays in use: no restart, no install", {{L"ORV_PRINTUI_REFUSE", L"/dd"}}, nullptr, true,
         L"The printer has been deleted, as some driver files are occupied by system", false},
        {"the registration of the INF fails", {{L"ORV_FIXTURE_REGISTERED_INF", L""}}, nullptr, false,
         L"Cancel during the installation process.\r\nDevSetup_RegistryInf of ", false},
        {"the probe fails: offline", {{L"ORV_FIXTURE_PROBE_RESULT", L"87"}}, nullptr, false, success, true},
        {"the printer UI makes no queue", {{L"ORV_PRINTUI_REFUSE", L"/if"}}, nullptr, false, unknown, false},
        {"the printer UI makes two queues", {{L"ORV_PRINTUI_EXTRA_QUEUE", L"Orvandel PT-200 (Copy 1)"}}, nullptr, false,
         unknown, true},
        {"the queue's settings are refused", {{L"ORV_STANDIN_FAULTS", L"SetPrinter"}}, nullptr, false,
         notApplied + L"Paper form: A4\r\nPrint processor: WinPrint\r\nDefault printer\r\nPlease set them in the printer's properties.",
         true},
        {"the default printer is refused", {{L"ORV_STANDIN_FAULTS", L"SetDefaultPrinter"}}, nullptr, false,
         notApplied + L"Default printer\r\nPlease set them in the printer's properties.", true},
        {"the staging copy fails", {}, L"OPT200.inf", false, L"The driver folder ", false},
    };
    // The 32-bit installer on 64-bit Windows probes and installs through the bridge.
    if (sizeof(void*) == 4 && testenv::On64BitWindows()) {
        const std::wstring aborted =
            L"Printer driver installation process failed: \r\n" + win::systemErrorText(1067) + L"\r\nPlease install it later!";
        rows.push_back({"the bridge ends without a report",
                        {{L"ORV_FIXTURE_PROBE_RESULT", L"259"}, {L"ORV_FIXTURE_INSTALL_RESULT", L"exit"}}, nullptr, false,
                        aborted, false});
        rows.push_back({"the bridge's probe hangs",
                        {{L"ORV_FIXTURE_PROBE_RESULT", L"hang"}, {L"ORV_STANDIN_PROBE_LIMIT_MS", L"3000"}}, nullptr, false,
                        aborted, false});
        rows.push_back({"the bridge does not start: offline", {{L"ORV_STANDIN_FAULTS", L"StartBridge"}}, nullptr, false,
                        success, true});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const std::wstring& q : PrintersWithPrefix(model)) spoolertest::DeleteQueue(q);
        win::DeleteTree(DriverStagingFolder(L"Orvandel", model));
        if (row.olderQueue) {
            enginetest::TDriverPackage older(model, "1.0.0.3");
            ASSERT_EQ(UIAddPrinter({older.Model(), older.Inf(), L"LPT1:"}).Code, 0u);
        }
        ASSERT_TRUE(SetDefaultPrinterName(before));
        RegisterStaged(model, L"OPT200.inf");
        std::list<EnvSwitch> switches;
        for (const auto& [name, value] : row.switches) switches.emplace_back(name, value);
        TInstallerRun run;
        ASSERT_TRUE(run.Ready());
        win::FileHandle locked;
        if (row.locked) {
            locked.reset(::CreateFileW((run.Package() + L"\\Drivers\\OPT200\\" + row.locked).c_str(), GENERIC_READ, 0,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(locked);
        }
        const std::vector<std::wstring> texts = AnswerThrough(run, run.Install(PT200), row.last);
        locked.reset();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back().rfind(row.last, 0), 0u) << win::toUtf8(texts.back());
        const bool succeeded = texts.back() == success;
        for (const std::wstring& text : texts)
            EXPECT_TRUE(text != success || succeeded) << "a success box before the end";
        std::wstring now;
        GetDefaultPrinterName(now);
        EXPECT_EQ(PrinterExists(model), row.queue);
        if (succeeded) {
            const auto info = ReadPrinterInfo2(model);
            ASSERT_TRUE(info);
            EXPECT_EQ(info->PortName, L"LPT1:");
            EXPECT_EQ(info->PrintProcessor, L"WinPrint");
            EXPECT_EQ(now, model);
        } else {
            EXPECT_EQ(now, before) << "the default printer changed without a success";
        }
    }
    for (const std::wstring& q : PrintersWithPrefix(model)) spoolertest::DeleteQueue(q);
}

// The shipped 32-bit installer on 64-bit Windows installs online through the bridge and waits for it.
TEST_F(MainWindow, TheBridgesOutcomeDecidesTheOnlineInstall) {
    if (sizeof(void*) != 4 || !testenv::On64BitWindows()) GTEST_SKIP() << "only the 32-bit installer on 64-bit Windows uses the bridge";
    RegisterStaged(L"Orvandel TH-80", L"OTH80.inf");
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");  // present
    struct Case {
        const char* name;
        const wchar_t* result;
        const wchar_t* queues;
        std::wstring text;
        bool queue;
    };
    const Case cases[] = {
        {"reports success", L"0", L"LPT1:", Installed(L"Orvandel TH-80", L"LPT1:"), true},
        {"reports failure: offline instead", L"2", L"", Installed(L"Orvandel TH-80", L"LPT1:"), true},
        {"ends without a report", L"exit", L"",
         L"Printer driver installation process failed: \r\n" + win::systemErrorText(1067) + L"\r\nPlease install it later!",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_script.ClearLog();
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", c.queues);
        TInstallerRun run;
        ASSERT_TRUE(run.Ready());
        const auto box = run.Install(TH80);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text, c.text);
        TInstallerRun::Press(*box, IDOK);
        ASSERT_TRUE(run.Idle());
        EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);
        EXPECT_EQ(PrinterExists(L"Orvandel TH-80"), c.queue);
        EXPECT_FALSE(PrinterExists(L"Orvandel TH-80 (Copy 1)"));
        spoolertest::DeleteQueue(L"Orvandel TH-80");
    }
}

// A PNG picture of the given size in one colour, written through the
// system's imaging component.
bool WritePng(const std::wstring& path, UINT width, UINT height) {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 4, 0x80);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    const bool ok =
        SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                     reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
        SUCCEEDED(frame->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()), pixels.data())) &&
        SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    for (IUnknown* p : std::initializer_list<IUnknown*>{frame, encoder, stream, factory})
        if (p) p->Release();
    return ok;
}

// Install entry 0 names a logo file beside the program (the package's
// Setup.Ini is UTF-16; the profile functions keep it so).
void NameLogo(const std::wstring& pkg, const wchar_t* logo) {
    ASSERT_TRUE(::WritePrivateProfileStringW(L"Orvandel PT-200", L"Logo", logo, (pkg + L"\\Setup.Ini").c_str()));
}

TEST_F(MainWindow, ALogoFileBesideTheProgramWinsOverTheBrandsPicture) {
    struct Case {
        const char* name;
        const wchar_t* logo;  // named in Setup.Ini
        bool writePng;
        int width, height;  // of the logo shown; 0: the brand's own picture
    };
    const Case cases[] = {
        {"a PNG file beside the program", L"Art\\custom logo.png", true, 120, 45},
        {"a named file that is not there: the brand's picture", L"missing.png", false, 0, 0},
        {"a file that is no picture: the logo is hidden", L"Docs\\InstallGuide.txt", false, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TInstallerRun run(L"EN", ORV_SETUP_STANDIN_EXE, [&](const std::wstring& pkg) {
            NameLogo(pkg, c.logo);
            if (c.writePng) {
                ::CreateDirectoryW((pkg + L"\\Art").c_str(), nullptr);
                ASSERT_TRUE(WritePng(pkg + L"\\Art\\custom logo.png", 120, 45));
            }
        });
        ASSERT_TRUE(run.Ready());
        HWND logo = run.Item(kLogoId), title = run.Item(kTitleId);
        RECT l{}, t{};
        ::GetWindowRect(logo, &l);
        ::GetWindowRect(title, &t);
        if (c.width < 0) {
            EXPECT_FALSE(::IsWindowVisible(logo));
        } else {
            EXPECT_TRUE(::IsWindowVisible(logo));
            if (c.width > 0) {
                EXPECT_EQ(l.right - l.left, c.width);
                EXPECT_EQ(l.bottom - l.top, c.height);
            } else {
                EXPECT_NE(l.right - l.left, 120);  // the brand's own bitmap, whatever its size
                EXPECT_GT(l.right - l.left, 0);
            }
        }
        // The title follows the logo, or where the logo would be.
        EXPECT_EQ(t.left, l.right + 20);
    }
}

// Entry 0 names another OEM row (Index=200, read as row 20): a brand without name or logo
// bitmap. The window comes at once, without the maker's splash and fade,
// and without a logo; the title is the row's.
TEST_F(MainWindow, AnotherBrandGetsNoSplashAndNoLogo) {
    TInstallerRun run(L"EN", ORV_SETUP_STANDIN_EXE, [](const std::wstring& pkg) {
        ASSERT_TRUE(::WritePrivateProfileStringW(L"Orvandel PT-200", L"Index", L"200", (pkg + L"\\Setup.Ini").c_str()));
    });
    HWND main = run.Window(kFormClass);
    ASSERT_NE(main, nullptr);
    HWND list = ::GetDlgItem(main, kListId);
    ASSERT_TRUE(WaitFor([&] { return ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 5; }, 10000));
    EXPECT_TRUE(::IsWindowEnabled(main));
    // Time enough for a splash to have shown.
    EXPECT_EQ(run.Window(kSplashClass, nullptr, 1500), nullptr);
    ::Sleep(300);
    EXPECT_TRUE(testenv::SaveScreenshot(main, testenv::WinePath(ORV_SHOTS_DIR) + L"\\main_other_brand.bmp"));  // for a person to look at
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(main, kLogoId)));
    EXPECT_EQ(WindowText(::GetDlgItem(main, kTitleId)), L"Printer Driver Setup");
}

// Screenshots of the windows in each language, kept in the build tree
// (setup/shots) for a person to look at: the splash, the main window, the
// online question, the searching window and the outcome.
TEST_F(MainWindow, ScreenshotsInEachLanguage) {
    struct Case {
        const wchar_t* language;
        const wchar_t* title;
        const wchar_t* group;
        std::vector<std::wstring> searching;  // the searching window's title, heading, notice and buttons
    };
    const Case cases[] = {
        {L"EN", L"Orvandel Printer Driver Setup", L"Select printer : Orvandel PT-200",
         {L"Searching for the printer", L"Searching for the connected printer ...",
          L"No connected printer was found. Please restart it.\r\nIf you do not print through the USB port,\r\nclick "
          L"\"Cancel\" to go on with the installation.",
          L"&Search again", L"&Cancel"}},
        {L"SC", L"Orvandel 打印机驱动程序安装", L"选择打印机：Orvandel PT-200",
         {L"正在搜索打印机", L"正在搜索联机信息 ...",
          L"没有找到联机信息，请重新打开打印机。\r\n如果你不需要使用USB接口进行打印，\r\n请直接单击“取消”按钮继续安装。",
          L"重新搜索(&S)", L"取消(&C)"}},
        {L"TC", L"Orvandel 印表機驅動程式安裝", L"選擇印表機：Orvandel PT-200",
         {L"正在搜尋印表機", L"正在搜尋連線資訊 ...",
          L"沒有找到連線資訊，請重新開啟印表機。\r\n如果你不需要使用 USB 連接埠進行列印，\r\n請直接按一下「取消」按鈕繼續安裝。",
          L"重新搜尋(&S)", L"取消(&C)"}},
    };
    RegisterStaged(L"Orvandel PT-200N", L"OPT200N.inf");
    const std::wstring dir = testenv::WinePath(ORV_SHOTS_DIR) + L"\\";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const std::wstring lang = c.language;
        spoolertest::DeleteQueue(L"Orvandel PT-200N");
        TInstallerRun run(lang);
        HWND main = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (main = run.Window(kFormClass, nullptr, 0)) != nullptr; }));
        HWND splash = run.Window(kSplashClass);
        ASSERT_NE(splash, nullptr);
        ::Sleep(1300);  // two pictures and two dots
        EXPECT_TRUE(testenv::SaveScreenshot(splash, dir + L"splash_" + lang + L".bmp"));
        ASSERT_TRUE(run.Ready());
        EXPECT_EQ(WindowText(run.Main()), c.title);
        EXPECT_EQ(run.Text(kGroupId), c.group);
        // Painted: the list and the captions are drawn some time after they
        // are set, much later where 32-bit programs run emulated.
        ::RedrawWindow(run.Main(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ::Sleep(1000);
        EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), dir + L"main_" + lang + L".bmp"));

        auto box = run.Install(PT200N);
        ASSERT_TRUE(box);
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(box->window, dir + L"question_" + lang + L".bmp"));
        TInstallerRun::Press(*box, IDYES);
        HWND searching = run.Window(kFormClass, c.searching[0].c_str());
        ASSERT_NE(searching, nullptr);
        EXPECT_EQ(WindowText(searching), c.searching[0]);
        int at = 1;
        for (const int id : {kSearchHeadingId, kSearchNoticeId, kSearchAgainId, kSearchCancelId})
            EXPECT_EQ(ControlText(::GetDlgItem(searching, id)), c.searching[at++]);
        ::Sleep(300);
        EXPECT_TRUE(testenv::SaveScreenshot(searching, dir + L"searching_" + lang + L".bmp"));
        ::PostMessageW(::GetDlgItem(searching, kSearchCancelId), BM_CLICK, 0, 0);
        box = run.Box();
        ASSERT_TRUE(box);
        ::Sleep(300);
        EXPECT_TRUE(testenv::SaveScreenshot(box->window, dir + L"installed_" + lang + L".bmp"));
        TInstallerRun::Press(*box, IDOK);
        ASSERT_TRUE(run.Idle());
        ::Sleep(300);
        EXPECT_TRUE(testenv::SaveScreenshot(run.Main(), dir + L"after_" + lang + L".bmp"));
    }
}

}  // namespace
