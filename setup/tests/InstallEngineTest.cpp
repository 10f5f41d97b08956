// The install engine end to end against Wine's spooler, the stand-in printer
// UI and scripted device-install libraries, with a host that answers the
// questions and records what the window would show.
#include <windows.h>
#include <tlhelp32.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <cwchar>
#include <map>
#include <optional>

#include "DevSetupFixture.h"
#include "EngineTestEnv.h"
#include "SpoolerFaults.h"
#include "testing/ImportHook.h"
#include "devsetup/BridgeMessages.h"
#include "engine/DriverStaging.h"
#include "engine/InstallEngine.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "ui/Waits.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

using enginetest::EnvSwitch;
using spoolertest::UniqueName;

// Runs whole installs and checks three things: what the user was asked, what the window was told,
// and what the spooler holds afterwards. The fixture makes a driver package with its own model
// name, scripts the device-install library through environment switches and gives the engine a
// TTestHost that answers and records. Install() starts the engine and then replays the retries the
// host was asked for. With the bridge, the result arrives as a message at the host's window, which
// passes it to the engine. Tests that loop over cases share one fixture, so they clear records and
// delete queues where the next case needs a clean start.
const wchar_t kWindowClass[] = L"OrvEngineTestOwner";
const wchar_t kMaker[] = L"Orvandel Engine Test";

// The classic texts the checks read (the language file's English ones).
core::strInstaller Texts() {
    core::strInstaller t;
    t.NoticeTitle = L"Notice";
    t.ErrorTitle = L"Error";
    t.BeforeInstallPrompt = L"Connect the printer, then click Yes.";
    t.InstallBeforeNeedUninstall = L"An old driver must be deleted. Delete it?";
    t.DeletePrinterIsPrinting = L"The printer still has jobs.";
    t.DeletePrinterError = L"The printer could not be deleted.";
    t.DeletePrinterDriverError = L"Driver files are in use.";
    t.RestartWindowsimmediately = L"Restart now?";
    // The two %s take the queue and the port in this order; SuccessText builds the same sentence
    // for the checks.
    t.InstallSuccessStr = L"Printer driver (%s) has been successfully installed to print port %s.";
    t.InstallCancelStr = L"Cancel during the installation process.";
    t.InstallFailStr = L"Printer driver installation process failed: \r\n%s";
    t.InstallFailCode = L"Printer driver installation process failed (code: 0x%.8x)";
    t.InstallFailReasonUnknow = L"For some unknown reasons, the printer driver installation process failed!";
    t.RestartPrompt = L"Note: restart.";
    t.InstallOnline = L"Online installation failed! Connect %s and click \"Yes\".";
    t.InstallRetry = L"Please install it later!";
    t.InstallSettingsNotApplied = L"Installed %s on %s without:\r\n%s";
    t.SettingPort = L"Port";
    t.SettingForm = L"Paper form";
    t.SettingProcessor = L"Print processor";
    t.SettingDefaultPrinter = L"Default printer";
    return t;
}

// The host: answers from a script (else Yes, OK, or Cancel for the three-way
// question), waits as the classic window does, and records the rest.
class TTestHost : public IInstallHost {
public:
    // Takes a reference to the fixture's pointer because the host is built first and the engine
    // needs it. While the pointer is null, Proc and WaitForAny leave the engine alone.
    explicit TTestHost(TInstallEngine*& engine) : m_engine(engine) {
        // The class stays registered for the life of the process. In a later test the registration
        // fails without effect, and the window is made from the class already there.
        WNDCLASSW wc{};
        wc.lpfnWndProc = &TTestHost::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        ::RegisterClassW(&wc);
        // this travels as the creation parameter, from which Proc stores it with the window. The
        // window is not shown; it serves as owner and receives the bridge's messages.
        m_owner = ::CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, this);
    }
    ~TTestHost() override { ::DestroyWindow(m_owner); }
    // The window holds a pointer to this very object, so a copy or an assignment would not get its
    // messages.
    TTestHost(const TTestHost&) = delete;
    TTestHost& operator=(const TTestHost&) = delete;

    HWND Owner() const { return m_owner; }

    TInstallStyle style;
    // Used up from the front, one list for each kind of question. What an install leaves unused
    // stays for the next one unless the test replaces it.
    std::map<TPromptKind, std::deque<int>> answers;
    std::vector<TInstallPrompt> prompts;
    std::vector<std::wstring> events;
    // One entry for each retry asked for, with the value of onlinePrompt, in the order in which
    // Install() replays them.
    std::vector<bool> retries;
    std::vector<std::wstring> opened;
    std::vector<TInstallReport> reports;

    std::vector<TPromptKind> Kinds() const {
        std::vector<TPromptKind> kinds;
        for (const auto& p : prompts) kinds.push_back(p.Kind);
        return kinds;
    }
    // The one prompt of that kind; fails the test when there is not exactly one.
    TInstallPrompt Only(TPromptKind kind) const {
        std::vector<TInstallPrompt> found;
        for (const auto& p : prompts)
            if (p.Kind == kind) found.push_back(p);
        // An ASSERT would not compile in a function that returns a value. The check reports the
        // failure, and an empty prompt is returned so that the caller does not read past the end.
        EXPECT_EQ(found.size(), 1u) << "prompts of kind " << static_cast<int>(kind);
        return found.empty() ? TInstallPrompt{kind, L"", L"", 0} : found[0];
    }

    TInstallStyle Style() const override { return style; }
    int Ask(const TInstallPrompt& prompt) override {
        prompts.push_back(prompt);
        // Looking up a kind without a script makes an empty list, which leads on to the default
        // answers.
        auto& queue = answers[prompt.Kind];
        if (!queue.empty()) {
            const int answer = queue.front();
            queue.pop_front();
            return answer;
        }
        // The mask leaves the button set and drops the icon, so MB_YESNOCANCEL | MB_ICONWARNING
        // still meets its case. Cancel as the default keeps an unscripted retry question from
        // starting another install.
        switch (prompt.Type & MB_TYPEMASK) {
        case MB_YESNO:
            return IDYES;
        case MB_YESNOCANCEL:
            return IDCANCEL;
        default:
            return IDOK;
        }
    }
    // A caller the bridge outruns (a 32-bit installer under emulation): after
    // the step that started the bridge, the window's thread goes on handling
    // its messages until the bridge has reported, before the engine waits.
    bool slowAfterBridgeStart = false;

    void RunBlocking(const std::function<void()>& work) override {
        ui::RunPumping(work);
        // Work that started no bridge has nothing to wait for. The processes are looked up after
        // the work, so a bridge that has already ended is not waited for either.
        if (!slowAfterBridgeStart || !BridgeRunning()) return;
        // At most 500 rounds of 20 ms, about ten seconds. The wait has to pump, because the report
        // reaches Proc as a message to this thread.
        for (int i = 0; i < 500 && !Reported(); ++i) ui::SleepPumping(20);
    }
    bool Reported() const {
        // The ending also matches "late bridge report", so a report the engine did not take ends
        // the wait too.
        return std::any_of(events.begin(), events.end(), [](const std::wstring& e) { return e.ends_with(L"bridge report"); });
    }
    // A host that, like the windows' timers, learns of a bridge that ended
    // without reporting only from its watchdog: it waits for the report alone.
    bool watchdogOnly = false;
    bool watchdogArmed = false;
    size_t WaitForAny(const HANDLE* handles, size_t count) override {
        if (!watchdogOnly) return ui::WaitPumping(handles, count);
        // At most 600 rounds of 100 ms, about a minute. The first handle is the one tested; the
        // rest are passed over, so that the end of the bridge is noticed through CheckBridgeEnded
        // and not through a handle.
        for (int i = 0; i < 600; ++i) {
            // Tested before the watchdog is asked, so a report that has come counts even when the
            // bridge has ended since.
            if (::WaitForSingleObject(handles[0], 0) == WAIT_OBJECT_0) return 0;
            if (watchdogArmed && m_engine) m_engine->CheckBridgeEnded();
            ui::SleepPumping(100);
        }
        // The failure is recorded and the wait ends as if the first handle were set, so the test
        // fails instead of hanging.
        ADD_FAILURE() << "the wait for the bridge never ended";
        return 0;
    }
    void InstallStarting(bool searchFirst) override { events.push_back(searchFirst ? L"starting, searching" : L"starting"); }
    void SetProgress(TInstallProgress progress) override {
        // Logged as a number, which is why the expected lists hold entries such as "progress 3".
        events.push_back(L"progress " + std::to_wstring(static_cast<int>(progress)));
    }
    void RestoreControls() override { events.push_back(L"restore"); }
    void InstallEnded() override { events.push_back(L"ended"); }
    void ArmBridgeWatchdog(bool on) override {
        // Also steers WaitForAny, which asks CheckBridgeEnded only while this is set.
        watchdogArmed = on;
        events.push_back(on ? L"watchdog on" : L"watchdog off");
    }
    // Just notes the wish. Install() carries it out after the engine has returned, so one install
    // does not start inside another.
    void RetryInstall(bool onlinePrompt) override { retries.push_back(onlinePrompt); }
    // The path is recorded and nothing is opened.
    void OpenFile(const std::wstring& file) override { opened.push_back(file); }
    void EndProgram() override { events.push_back(L"end program"); }
    void InstallReported(const TInstallReport& report) override { reports.push_back(report); }

private:
    static bool BridgeRunning() {
        const win::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // empty: INVALID_HANDLE_VALUE
        // dwSize has to be set before the first call, or Process32FirstW fails; the other fields
        // start at zero.
        PROCESSENTRY32W entry{sizeof entry};
        // Without a list of processes the answer is no, and RunBlocking returns without waiting.
        if (!snapshot || !::Process32FirstW(snapshot.get(), &entry)) return false;
        do {
            if (_wcsicmp(entry.szExeFile, L"bridge64.exe") == 0) return true;
        } while (::Process32NextW(snapshot.get(), &entry));
        return false;
    }
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrW(h, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        // Null until WM_NCCREATE has stored it, and a window can get WM_GETMINMAXINFO before that,
        // so self is tested before use.
        auto* self = reinterpret_cast<TTestHost*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self && self->m_engine && (msg == devsetup::WM_INSTALL_SUCCEEDED || msg == devsetup::WM_INSTALL_FAILED)) {
            // The message tells success from failure and lp carries the code. The engine answers
            // whether it took the report, and the two event names let a test tell the cases apart.
            const bool taken = self->m_engine->TakeBridgeReport(msg == devsetup::WM_INSTALL_SUCCEEDED, static_cast<DWORD>(lp));
            self->events.push_back(taken ? L"bridge report" : L"late bridge report");
            return 0;
        }
        return ::DefWindowProcW(h, msg, wp, lp);
    }
    TInstallEngine*& m_engine;
    HWND m_owner = nullptr;
};

class InstallEngine : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(enginetest::PrintUiFixtureInstalled()) << "the stand-in printui.dll is missing: run scripts/wine-env.sh up";
        // From here on the host can reach the engine; while both were being built the pointer was
        // null.
        m_enginePtr = &m_engine;
        // Worked out before an install, because the scripted registration has to hand back a path
        // inside this folder.
        m_staging = DriverStagingFolder(kMaker, m_package.Model());
        ASSERT_FALSE(m_staging.empty());
        // The model's name and the spooler's names for a second and a third queue. They are listed
        // before an install runs, so an assertion that ends the test early still leaves them to be
        // removed, and the driver follows its queues because one in use cannot be deleted.
        m_cleanup.queues = {Model(), Model() + L" (Copy 1)", Model() + L" (Copy 2)"};
        m_cleanup.drivers = {Model()};
        // Registration hands back the staged INF, as the system's copy of an unchanged file.
        m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", m_staging + L"\\OTEST.inf");
        m_script.Set(L"ORV_FIXTURE_MODEL", Model());
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"3758096907");  // no such device
        ::GetDefaultPrinterName(m_previousDefault);
    }
    void TearDown() override {
        // An online install, or an entry that asks for it, changes the default printer of the user
        // running the tests. Where there was none before, nothing is set.
        if (!m_previousDefault.empty()) SetDefaultPrinterName(m_previousDefault);
        // The staging folder lies two levels below the maker's folder, which goes with all it
        // holds.
        win::DeleteTree(win::ExtractFileDir(win::ExtractFileDir(m_staging)));
    }

    const std::wstring& Model() const { return m_package.Model(); }

    // An entry of the package's model, installed by the stand-ins in-process.
    TInstallContext Context() const {
        TInstallContext ctx = devsetuptest::FixtureContext(L"full", L"USBPRINT\\OrvandelEngineTest", m_package.Inf());
        ctx.Entry.PrinterName = Model();
        // The package's temporary folder, so m_package has to live as long as the install runs.
        ctx.Entry.DriverDir = win::ExtractFileDir(m_package.Inf());
        ctx.Entry.DefaultPort = L"USB";
        ctx.Manufactor = kMaker;
        // The window whose Proc takes the bridge's report.
        ctx.Owner = m_host.Owner();
        ctx.Texts = Texts();
        return ctx;
    }

    // Runs an install as the classic window does, retries included.
    void Install(TInstallContext ctx) {
        m_engine.Install(std::move(ctx));
        // Goes by index because a retry may add another while the loop runs, and stops after three
        // so that an install that keeps failing ends. The list is not cleared here, so a test that
        // installs again after a retry has to clear it first.
        for (size_t done = 0; done < m_host.retries.size() && done < 3; ++done) m_engine.InstallSelectPrinter(m_host.retries[done]);
    }

    std::wstring SuccessText(const std::wstring& queue, const std::wstring& port) const {
        return L"Printer driver (" + queue + L") has been successfully installed to print port " + port + L".";
    }

    // The order of these members matters. m_host refers to m_enginePtr and m_engine is built from
    // m_host, so each stands after what it uses. They are destroyed in reverse: m_cleanup removes
    // queues and drivers while the engine, the package and the script still exist, and the lock is
    // given up last.
    spoolertest::DefaultPrinterLock m_lock;
    devsetuptest::Script m_script;
    enginetest::TDriverPackage m_package{UniqueName(L"Orvandel PT-200")};
    TInstallEngine* m_enginePtr = nullptr;
    TTestHost m_host{m_enginePtr};
    TInstallEngine m_engine{m_host};
    enginetest::SpoolerCleanup m_cleanup;
    std::wstring m_staging;
    std::wstring m_previousDefault;
};

TEST_F(InstallEngine, NotAttachedInstallsOfflineAndAppliesTheEntrysSettings) {
    // A port of this process only, named like a USB printer's.
    const std::wstring usbPort = L"USB" + std::to_wstring(100 + ::GetCurrentProcessId() % 800);
    // A port that is there already will do as well. The number runs from 100 to 899: process 4321
    // gives 4321 % 800 = 321, and so USB421.
    ASSERT_TRUE(AddLocalPort(usbPort) || PortExists(usbPort));
    spoolertest::PortCleanup ports{{usbPort}};
    setuptest::TempFolder lists;
    const std::wstring listFile = lists.Path() + L"\\usb.txt";
    // One printer on one line: its port, a tab, then its device ID with the package's model in it.
    setuptest::WriteText(listFile, enginetest::Narrow(usbPort) + "\tMFG:Orvandel;MDL:" + enginetest::Narrow(Model()) +
                                       ";DES:" + enginetest::Narrow(Model()) + ";CMD:ESC;\r\n");

    struct Case {
        const char* name;
        bool usbPrinter;           // DER_ER.DLL reports a printer of the model without a queue
        const wchar_t* processor;  // the entry's PrintProcess
        std::wstring port;
        // What the second case expects beside the port: a queue that takes raw data only, and a
        // second line in the success text.
        bool rawOnly, restartNote;
        const wchar_t* probe = L"3758096907";  // 0xE000020B: no such device
    };
    const Case cases[] = {
        {"no printer anywhere: LPT1:, WinPrint", false, L"", L"LPT1:", false, false},
        {"a USB printer without a queue: its port; a processor of its own", true, L"winprint", usbPort, true, true},
        {"no device selected (0xE000020D) reads the same: the USB printer's port", true, L"", usbPort, false, false,
         L"3758096909"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one round of the loop, so the variable is gone before the next case sets its
        // own.
        EnvSwitch usb(L"ORV_DERER_LIST", c.usbPrinter ? listFile : L"");
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", c.probe);
        m_host.prompts.clear();
        m_host.events.clear();
        m_script.ClearLog();
        TInstallContext ctx = Context();
        ctx.Entry.PrintProcess = c.processor;
        Install(ctx);

        // The host has no script here, so its default Yes answers the first question and the
        // install goes on offline.
        EXPECT_EQ(m_host.Kinds(), (std::vector<TPromptKind>{TPromptKind::BeforeInstall, TPromptKind::InstallSucceeded}));
        std::wstring expected = SuccessText(Model(), c.port);
        if (c.restartNote) expected += L"\r\nNote: restart.";
        EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, expected);
        EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        // The whole list is compared: this way through the engine reports no progress and arms no
        // watchdog.
        EXPECT_EQ(m_host.events, (std::vector<std::wstring>{L"starting", L"restore", L"ended"}));
        EXPECT_TRUE(m_script.CallsOf(L"FuncDevSetup").empty()) << "no online install for a printer that is not there";

        const auto info = ReadPrinterInfo2(Model());
        ASSERT_TRUE(info);
        EXPECT_EQ(info->PortName, c.port);
        // An entry without a processor gets WinPrint, while one that names its own keeps its
        // spelling, "winprint".
        EXPECT_EQ(info->PrintProcessor, std::wstring(*c.processor ? c.processor : L"WinPrint"));
        // Raw data only goes with the entry that names a processor: the second case has it, and
        // the third, on the same port, does not.
        EXPECT_EQ((info->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY) != 0, c.rawOnly);
        EXPECT_FALSE(PrinterExists(Model() + L" (Copy 1)"));
        // The next case expects the plain model name; a queue left here would make its own "(Copy
        // 1)".
        spoolertest::DeleteQueue(Model());
    }
}

TEST_F(InstallEngine, AQueueThePrinterMadeDuringTheProbeIsFoundWithoutASecondInstall) {
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"0");
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"LPT1:");
    TInstallContext ctx = Context();
    ctx.Entry.QuiteMode = true;
    Install(ctx);

    // No question in quiet mode; the probe's queue is the one named.
    EXPECT_EQ(m_host.Kinds(), std::vector<TPromptKind>{TPromptKind::InstallSucceeded});
    EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), L"LPT1:"));
    EXPECT_TRUE(m_script.CallsOf(L"FuncDevSetup").empty());
    EXPECT_TRUE(PrinterExists(Model()));
    EXPECT_FALSE(PrinterExists(Model() + L" (Copy 1)")) << "a second install made a second queue";
    // An online install makes its queue the default printer.
    std::wstring defaultPrinter;
    ASSERT_TRUE(GetDefaultPrinterName(defaultPrinter));
    EXPECT_EQ(defaultPrinter, Model());
}

TEST_F(InstallEngine, AnsweringNoToTheOnlinePromptInstallsNothing) {
    m_host.answers[TPromptKind::BeforeInstall] = {IDNO};
    Install(Context());
    EXPECT_EQ(m_host.Kinds(), std::vector<TPromptKind>{TPromptKind::BeforeInstall});
    // The answer ends the install before InstallStarting, so not even "ended" is recorded, and the
    // package is not registered either.
    EXPECT_TRUE(m_host.events.empty());
    EXPECT_FALSE(PrinterExists(Model()));
    EXPECT_TRUE(m_script.CallsOf(L"DevSetup_RegistryInf").empty());
}

TEST_F(InstallEngine, AQueueAlreadyOnlineIsStagedAgainAndTheSecondQueueGetsTheSettings) {
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"0");
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"LPT1:");
    // Leaves the queue on LPT1: that the second install has to find online.
    Install(Context());
    ASSERT_TRUE(PrinterExists(Model()));

    // Now the printer answers the probe as present on LPT1:, where the queue is online.
    m_host.prompts.clear();
    // Without this, registrations of the first install would be counted with the two expected
    // below.
    m_script.ClearLog();
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"5");
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"");
    // The port stands at the end of the path: LPT1 here, which leads the engine to the queue made
    // above.
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"LPTENUM\\ORVANDELPT-200\\5&1A2B&0&LPT1");
    const std::wstring file = UniqueName(L"ORVTEST") + L".PRN";
    spoolertest::PortCleanup ports{{file}};
    TInstallContext ctx = Context();
    // The prefix asks for a local port with the name that follows. It is accepted in small letters
    // here and in capitals in the undo test.
    ctx.Entry.DefaultPort = L"addlocal:" + file;
    Install(ctx);

    EXPECT_EQ(m_script.CallsOf(L"DevSetup_RegistryInf").size(), 2u) << "the package is staged and registered again";
    EXPECT_TRUE(m_script.CallsOf(L"FuncDevSetup").empty());
    const std::wstring second = Model() + L" (Copy 1)";
    EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(second, file));
    const auto info = ReadPrinterInfo2(second);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->PortName, file);  // the local port of the entry, made for it
    // The first queue keeps its port, so the entry's settings went to the new one alone.
    EXPECT_EQ(GetPrinterPort(Model()), L"LPT1:");
}

TEST_F(InstallEngine, OfTwoNewQueuesTheOneOnTheInstallPortIsNamed) {
    // One number above the port of the offline test, so the two differ within a process except
    // where 899 wraps round to 100: process 4321 gives USB422 here and USB421 there.
    const std::wstring usbPort = L"USB" + std::to_wstring(100 + (::GetCurrentProcessId() + 1) % 800);
    ASSERT_TRUE(AddLocalPort(usbPort) || PortExists(usbPort));
    spoolertest::PortCleanup ports{{usbPort}};
    // Present, found on the USB port; the online install makes two queues, the first on that port.
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&" + usbPort);
    m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", L"0");
    // The queues are made in the order of the list, so the first gets the model's name and the
    // second "(Copy 1)". The one to be named is not the latest, which shows that the port decides.
    m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", usbPort + L";LPT1:");
    Install(Context());

    ASSERT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);
    ASSERT_EQ(GetPrinterPort(Model()), usbPort);
    ASSERT_EQ(GetPrinterPort(Model() + L" (Copy 1)"), L"LPT1:");
    EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), usbPort));
    EXPECT_FALSE(PrinterExists(Model() + L" (Copy 2)")) << "the offline install ran as well";
}

TEST_F(InstallEngine, OutcomesOfTheOnlineInstallThroughTheBridge) {
    if (!testenv::On64BitWindows()) GTEST_SKIP() << "32-bit Windows: no bridge";
    struct Case {
        const char* name;
        const wchar_t* result;
        const wchar_t* queues;
        bool slowCaller;  // the bridge reports before the engine has come back from starting it
        std::vector<TPromptKind> prompts;
        std::wstring text;
        bool queue;
        bool watchdogOnly = false;  // the host sees the bridge's end only through the watchdog
    };
    // 1067 is the system's code for a process that ended unexpectedly. Its text is fetched at run
    // time because it depends on the system's language.
    const std::wstring aborted = L"Printer driver installation process failed: \r\n" + win::systemErrorText(1067) +
                                 L"\r\nPlease install it later!";
    const Case cases[] = {
        {"reports success: its queue, no offline install", L"0", L"LPT1:", false, {TPromptKind::InstallSucceeded},
         SuccessText(Model(), L"LPT1:"), true},
        {"reports failure: offline install", L"2", L"", false, {TPromptKind::InstallSucceeded},
         SuccessText(Model(), L"LPT1:"), true},
        {"ends without reporting: 1067, nothing more installed", L"exit", L"", false, {TPromptKind::InstallFailed},
         aborted, false},
        {"reports success before the engine waits", L"0", L"LPT1:", true, {TPromptKind::InstallSucceeded},
         SuccessText(Model(), L"LPT1:"), true},
        {"reports failure before the engine waits: offline install", L"2", L"", true, {TPromptKind::InstallSucceeded},
         SuccessText(Model(), L"LPT1:"), true},
        {"watchdog: ends without reporting, found by the watchdog", L"exit", L"", false, {TPromptKind::InstallFailed},
         aborted, false, true},
        {"watchdog: reports success, taken before the watchdog", L"0", L"LPT1:", false, {TPromptKind::InstallSucceeded},
         SuccessText(Model(), L"LPT1:"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.prompts.clear();
        m_host.events.clear();
        m_host.slowAfterBridgeStart = c.slowCaller;
        m_host.watchdogOnly = c.watchdogOnly;
        m_script.ClearLog();
        // With this answer the engine goes on to the online install, as the single call of
        // FuncDevSetup checked below shows.
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", c.queues);
        TInstallContext ctx = Context();
        ctx.Windows.Wow64 = true;  // the install goes through the bridge, as from the 32-bit installer
        ctx.Entry.QuiteMode = true;
        Install(ctx);

        EXPECT_EQ(m_host.Kinds(), c.prompts);
        // back() on an empty list is undefined, and the comparison above has already recorded the
        // failure in that case.
        if (!m_host.prompts.empty()) {
            EXPECT_EQ(m_host.prompts.back().Text, c.text);
        }
        EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);  // logged by the bridge's library
        EXPECT_EQ(PrinterExists(Model()), c.queue);
        // The model's queue comes from the bridge or from the offline install, depending on the
        // case. A second one would mean that both had run.
        EXPECT_FALSE(PrinterExists(Model() + L" (Copy 1)"));
        // The engine took the bridge's answer, however early it came.
        const bool reported = std::wstring(c.result) != L"exit";
        EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), L"bridge report"), reported ? 1 : 0);
        // Holds for the slow caller too: a report that comes before the engine waits must be kept
        // for it and not turned away.
        EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), L"late bridge report"), 0);
        // The watchdog is armed once in an install, whether or not this host relies on it.
        EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), L"watchdog on"), 1);
        spoolertest::DeleteQueue(Model());
    }
}

// The library's "no function driver" (-1) and "after a restart" (1) count as
// success (the bridge reports them so), yet no queue came: the install goes
// on offline, and no success is told without a queue.
TEST_F(InstallEngine, AnOnlineSuccessWithoutANewQueueInstallsOffline) {
    struct Case {
        const char* name;
        const wchar_t* result;
        bool bridge;
    };
    const Case cases[] = {
        {"in-process, a restart", L"1", false},
        {"bridge, no function driver", L"-1", true},
        {"bridge, a restart", L"1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes over the single case, where a skip would also drop the in-process one that 32-bit
        // Windows can run.
        if (c.bridge && !testenv::On64BitWindows()) continue;  // 32-bit Windows: no bridge
        m_host.prompts.clear();
        m_script.ClearLog();
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", c.result);
        // No port is listed, so the library reports its result without making a queue.
        m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"");
        TInstallContext ctx = Context();
        ctx.Windows.Wow64 = c.bridge;
        ctx.Entry.QuiteMode = true;
        Install(ctx);

        EXPECT_EQ(m_script.CallsOf(L"FuncDevSetup").size(), 1u);
        EXPECT_EQ(m_host.Kinds(), std::vector<TPromptKind>{TPromptKind::InstallSucceeded});
        // LPT1: is the port of the offline install; the library made no queue that could have this
        // name.
        EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), L"LPT1:"));
        EXPECT_TRUE(PrinterExists(Model())) << "installed offline";
        EXPECT_FALSE(PrinterExists(Model() + L" (Copy 1)"));
        spoolertest::DeleteQueue(Model());
    }
}

// The entry's follow-up opens once an install, also where a window opens it
// right after the online install (the skinned window's style).
TEST_F(InstallEngine, TheFollowUpOpensOnceAnInstall) {
    for (const bool afterOnline : {false, true}) {
        SCOPED_TRACE(afterOnline ? "opened after the online install" : "opened by the success handler");
        m_host.opened.clear();
        m_host.style.AfterRunAfterOnlineInstall = afterOnline;
        m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
        m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", L"0");
        m_script.Set(L"ORV_FIXTURE_CREATE_QUEUES", L"LPT1:");
        TInstallContext ctx = Context();
        ctx.Entry.QuiteMode = true;
        ctx.Entry.AfterRun = m_package.Inf();  // any file that exists
        Install(ctx);
        EXPECT_TRUE(PrinterExists(Model()));
        // Exactly one entry: the place that does not open the file in this style must not open it
        // a second time.
        EXPECT_EQ(m_host.opened, std::vector<std::wstring>{m_package.Inf()});
        spoolertest::DeleteQueue(Model());
    }
}

// A probe through the bridge that never ends (a driver install that hangs)
// is ended at its limit; the install ends as aborted and installs nothing.
TEST_F(InstallEngine, AHungBridgeProbeIsEndedAndTheInstallAborted) {
    if (!testenv::On64BitWindows()) GTEST_SKIP() << "32-bit Windows: no bridge";
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"hang");
    TInstallContext ctx = Context();
    ctx.Windows.Wow64 = true;
    ctx.Entry.QuiteMode = true;
    ctx.BridgeProbeLimitMs = 3000;
    const ULONGLONG start = ::GetTickCount64();
    Install(ctx);
    // The limit is 3 seconds and the check allows 60, which leaves room for slow starts and ends
    // of processes while still telling an ended probe from one that hangs.
    EXPECT_LT(::GetTickCount64() - start, 60000u);
    EXPECT_EQ(m_host.Kinds(), std::vector<TPromptKind>{TPromptKind::InstallFailed});
    EXPECT_EQ(m_host.Only(TPromptKind::InstallFailed).Text, L"Printer driver installation process failed: \r\n" +
                                                                 win::systemErrorText(1067) + L"\r\nPlease install it later!");
    // The probe did start, once, and the driver install was not reached, so the abort comes from
    // the probe.
    EXPECT_EQ(m_script.CallsOf(L"DevSetup_IsInlineDeviceExist").size(), 1u);
    EXPECT_TRUE(m_script.CallsOf(L"FuncDevSetup").empty());
    EXPECT_FALSE(PrinterExists(Model()));
}

// A queue whose settings do not hold is no success: the box names what is
// missing and the report fails. The default printer changes last, only once
// the settings are written.
TEST_F(InstallEngine, SettingsThatDoNotHoldAreNamedAndTheDefaultPrinterChangesLast) {
    struct Case {
        const char* name;
        bool writeFails, defaultFails;
        const wchar_t* missing;  // the box's list; null: the success box
    };
    const Case cases[] = {
        {"every setting holds", false, false, nullptr},
        {"the queue's record is refused", true, false, L"Port: FILE:\r\nPaper form: Letter\r\nPrint processor: WinPrint\r\nDefault printer"},
        {"the default printer is refused", false, true, L"Default printer"},
    };
    std::wstring before;
    ::GetDefaultPrinterName(before);
    ASSERT_NE(before, Model());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.prompts.clear();
        m_host.reports.clear();
        // Made before the install and gone at the end of the round, so the faults cover this
        // case's writes and no others.
        spoolerfaults::TSettingsFaults faults(c.writeFails, c.defaultFails);
        ASSERT_TRUE(faults.Installed());
        TInstallContext ctx = Context();
        // Together with the form and port below, this gives the refused record its four lines:
        // port, form, processor and default printer. The last is listed although nothing refused
        // it, because it is left alone while other settings do not hold.
        ctx.Entry.AlwaysSetDefault = true;
        ctx.Entry.DefaultForm = L"Letter";
        ctx.Entry.DefaultPort = L"FILE:";
        Install(ctx);

        ASSERT_TRUE(PrinterExists(Model())) << "an interactive install keeps its queue";
        ASSERT_EQ(m_host.reports.size(), 1u);
        const TInstallReport& report = m_host.reports[0];
        // A refused record leaves the queue on the port it was made with, so the report and the
        // box must name LPT1: and not the FILE: that was asked for.
        const std::wstring port = c.writeFails ? L"LPT1:" : L"FILE:";
        EXPECT_EQ(report.Queue, Model());
        EXPECT_EQ(report.Port, port);
        std::wstring now;
        ::GetDefaultPrinterName(now);
        if (c.missing) {
            EXPECT_FALSE(report.Succeeded);
            EXPECT_NE(report.Code, 0u);
            EXPECT_EQ(m_host.Kinds(), (std::vector<TPromptKind>{TPromptKind::BeforeInstall, TPromptKind::InstallIncomplete}));
            const TInstallPrompt box = m_host.Only(TPromptKind::InstallIncomplete);
            EXPECT_EQ(box.Text, L"Installed " + Model() + L" on " + port + L" without:\r\n" + c.missing);
            EXPECT_EQ(box.Type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
            // Also holds where the record was refused and the default printer itself could have
            // been set.
            EXPECT_EQ(now, before) << "the default printer stays where the settings did not all hold";
        } else {
            EXPECT_TRUE(report.Succeeded);
            EXPECT_EQ(m_host.Kinds(), (std::vector<TPromptKind>{TPromptKind::BeforeInstall, TPromptKind::InstallSucceeded}));
            EXPECT_EQ(now, Model());
        }
        // Port, form and processor go into the queue in one write, so they hold or fail together.
        EXPECT_EQ(faults.WritesSeen(), 1);
        // Compares the default printer as it was at the moment of the write; a look after the
        // install could not show the order of the two.
        EXPECT_EQ(faults.DefaultWhenWritten(), before) << "the default printer changed before the settings were written";
        spoolertest::DeleteQueue(Model());
        // The successful case made this queue the default, so the old printer is set again before
        // the next case compares with it.
        if (!before.empty()) SetDefaultPrinterName(before);
    }
}

// The journal of one install, and its undo: exactly what the install made
// (queue, local port, staging folder, the default printer's change) goes,
// last first; what was there before stays.
TEST_F(InstallEngine, UndoTakesBackExactlyWhatTheInstallMade) {
    spoolertest::QueueCleanup queues;
    const std::wstring defaultBefore = queues.Add(UniqueName(L"Orvandel undo default"));
    // A default printer of the test's own gives the journal a known name to keep and the undo a
    // known one to bring back.
    ASSERT_TRUE(SetDefaultPrinterName(defaultBefore));
    const std::wstring port = L"C:\\" + UniqueName(L"orvandel-undo") + L".prn";
    spoolertest::PortCleanup ports;
    ports.names = {port};
    const std::wstring makerFolder = win::ExtractFileDir(win::ExtractFileDir(m_staging));
    struct Case {
        const char* name;
        bool there;       // the port and the staging folder exist before the install
        bool writeFails;  // the queue's settings are refused (the default printer then stays)
    };
    const Case cases[] = {
        {"all new, the settings refused", false, true},
        {"port and staging folder there before, the settings refused", true, true},
        {"all new, a success taken back: the default printer comes back", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whether the folder was there decides what the journal records. The second case leaves it
        // behind, and the third needs it gone.
        win::DeleteTree(makerFolder);
        if (c.there) {
            ASSERT_TRUE(AddLocalPort(port) || PortExists(port));
            ASSERT_TRUE(win::ForceDirectories(m_staging));
        } else {
            ASSERT_FALSE(PortExists(port));
        }
        spoolerfaults::TSettingsFaults faults(c.writeFails, false);
        ASSERT_TRUE(faults.Installed());
        TInstallContext ctx = Context();
        ctx.Entry.QuiteMode = true;
        ctx.Entry.AlwaysSetDefault = true;
        ctx.Entry.DefaultPort = L"ADDLOCAL:" + port;
        Install(ctx);

        ASSERT_TRUE(PrinterExists(Model()));
        const TInstallJournal& journal = m_engine.Outcome().Journal;
        EXPECT_EQ(journal.QueuesCreated, std::vector<std::wstring>{Model()});
        EXPECT_EQ(journal.PortsCreated, c.there ? std::vector<std::wstring>{} : std::vector<std::wstring>{port});
        // Where the folder was missing, the journal names the maker's folder above it, so the undo
        // removes that level too; where it was there, the entry stays empty.
        EXPECT_EQ(journal.StagingCreated, c.there ? std::wstring() : makerFolder);
        // No value means that the install did not change the default printer. With the settings
        // refused it stays as it was, and the undo has nothing to bring back.
        EXPECT_EQ(journal.DefaultBefore, c.writeFails ? std::nullopt : std::optional<std::wstring>(defaultBefore));

        m_engine.UndoInstall();
        EXPECT_FALSE(PrinterExists(Model()));
        // c.there is the state before the install and also the one wanted after the undo: what the
        // install did not make stays.
        EXPECT_EQ(PortExists(port), c.there);
        EXPECT_EQ(win::DirectoryExists(m_staging), c.there);
        EXPECT_TRUE(m_engine.Outcome().Journal.Empty());
        std::wstring now;
        GetDefaultPrinterName(now);
        EXPECT_EQ(now, defaultBefore);
        // Takes away the port that the undo left in the second case, because the third one
        // requires that it is not there.
        DeleteLocalPort(port);
    }
}

TEST_F(InstallEngine, FailureHandlerReactsToEachCode) {
    // An install whose online attempt found the printer on a USB port and failed: offline on LPT1:.
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
    m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", L"2");
    // USB007, at the end of the path, becomes the port the engine remembers for this printer.
    m_script.Set(L"ORV_FIXTURE_FOUND_INSTANCE", L"USBPRINT\\ORVANDELPT-200\\7&2C6B&0&USB007");
    Install(Context());
    ASSERT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), L"LPT1:"));
    // The cases below rest on this: the failed online attempt has left its port in the outcome,
    // and the retry question names it.
    ASSERT_EQ(m_engine.Outcome().DisConnectPort, L"USB007");

    // Then reports come that the window would hand to the failure handler.
    struct Case {
        DWORD code;
        // Answers to the retry question; the other boxes take the host's default.
        std::vector<int> answers;
        std::vector<TPromptKind> prompts;
        std::wstring text;
        UINT type;
        std::vector<bool> retries;
    };
    const std::wstring retryText = L"Online installation failed! Connect USB007 and click \"Yes\".";
    // Code 0 shows nothing, the two codes starting 0x2028 get the text for unknown reasons,
    // 0xE000022F counts as cancelled and 0xE000020B asks about another try. The remaining two show
    // the system's text or, where it has none, the number.
    const Case cases[] = {
        {0, {}, {}, L"", 0, {}},
        {0x20280001, {}, {TPromptKind::InstallFailedUnknown},
         L"For some unknown reasons, the printer driver installation process failed!\r\nPlease install it later!",
         MB_OK | MB_ICONWARNING, {}},
        {0x20280020, {}, {TPromptKind::InstallFailedUnknown},
         L"For some unknown reasons, the printer driver installation process failed!\r\nPlease install it later!",
         MB_OK | MB_ICONWARNING, {}},
        {0xE000022F, {}, {TPromptKind::InstallCancelled}, L"Cancel during the installation process.", MB_OK, {}},
        {ERROR_ACCESS_DENIED, {}, {TPromptKind::InstallFailed},
         L"Printer driver installation process failed: \r\n" + win::systemErrorText(5) + L"\r\nPlease install it later!",
         MB_OK | MB_ICONINFORMATION, {}},
        // A code the system has no text for is shown as a number.
        {0xE0000219, {}, {TPromptKind::InstallFailed},
         L"Printer driver installation process failed (code: 0xE0000219)\r\nPlease install it later!",
         MB_OK | MB_ICONINFORMATION, {}},
        {0xE000020B, {IDYES}, {TPromptKind::RetryOnline}, retryText, MB_YESNOCANCEL | MB_ICONWARNING, {true}},
        {0xE000020B, {IDNO}, {TPromptKind::RetryOnline}, retryText, MB_YESNOCANCEL | MB_ICONWARNING, {false}},
        {0xE000020B, {IDCANCEL}, {TPromptKind::RetryOnline}, retryText, MB_YESNOCANCEL | MB_ICONWARNING, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        m_host.prompts.clear();
        m_host.events.clear();
        m_host.retries.clear();
        // Replaces the whole list, so an answer left over from one case cannot reach the next.
        m_host.answers[TPromptKind::RetryOnline] = std::deque<int>(c.answers.begin(), c.answers.end());
        // Called directly and not through Install(), so a retry is recorded without being run, and
        // "restore" is the single event.
        m_engine.InstallFailPrompt(c.code);
        EXPECT_EQ(m_host.Kinds(), c.prompts);
        if (!c.prompts.empty()) {
            EXPECT_EQ(m_host.prompts[0].Text, c.text);
            EXPECT_EQ(m_host.prompts[0].Caption, L"Notice");
            EXPECT_EQ(m_host.prompts[0].Type, c.type);
        }
        // Yes asks for another try with the online prompt (true), No for one without it (false),
        // and Cancel for none.
        EXPECT_EQ(m_host.retries, c.retries);
        EXPECT_EQ(m_host.events, std::vector<std::wstring>{L"restore"});
        // The code is kept in the outcome even where no box was shown for it.
        EXPECT_EQ(m_engine.Outcome().LastErrorCode, c.code);
    }
}

TEST_F(InstallEngine, AParallelPrinterGoneIsTriedAgainWithoutAQuestion) {
    // Present, found nowhere (so LPT1:), the online install fails: offline on LPT1:.
    m_script.Set(L"ORV_FIXTURE_PROBE_RESULT", L"259");
    m_script.Set(L"ORV_FIXTURE_INSTALL_RESULT", L"2");
    Install(Context());
    ASSERT_EQ(m_engine.Outcome().DisConnectPort, L"LPT1:");
    m_host.prompts.clear();
    m_host.retries.clear();
    // The same code that led to a question for USB007 asks for a retry at once when the remembered
    // port is LPT1:.
    m_engine.InstallFailPrompt(0xE000020B);
    EXPECT_TRUE(m_host.prompts.empty());
    EXPECT_EQ(m_host.retries, std::vector<bool>{false});
}

TEST_F(InstallEngine, FailedStagingIsReportedAsACancellation) {
    const std::vector<TPromptKind> cancelled{TPromptKind::BeforeInstall, TPromptKind::InstallCancelled};
    // Staging fails after the start, so the window gets its controls back and hears of the end as
    // well. Both failing installs below share this list.
    const std::vector<std::wstring> ended{L"starting", L"progress 3", L"restore", L"ended"};
    const std::wstring stagedInf = m_staging + L"\\OTEST.inf";
    // The box names the call, the library, the file and the system's reason.
    const std::wstring notRegistered = L"DevSetup_RegistryInf of " + Context().Libraries.DevSetupDll +
                                       L" did not register " + stagedInf + L": " + win::codeWithText(ERROR_FILE_NOT_FOUND) + L".";
    m_script.Set(L"ORV_FIXTURE_REGISTERED_INF", L"");  // registration fails
    Install(Context());
    EXPECT_EQ(m_host.Kinds(), cancelled);
    EXPECT_EQ(m_host.events, ended);
    EXPECT_EQ(m_host.prompts.back().Text, L"Cancel during the installation process.\r\n" + notRegistered);
    EXPECT_FALSE(PrinterExists(Model()));

    // The skinned style goes on with the staged INF.
    m_host.prompts.clear();
    // Here the styles part after a failed registration: the one before cancels, while this one
    // goes on with the staged INF as long as it is there.
    m_host.style.Staging = TBufferEnding::Skinned;
    Install(Context());
    EXPECT_EQ(m_host.Kinds(), (std::vector<TPromptKind>{TPromptKind::BeforeInstall, TPromptKind::InstallSucceeded}));
    EXPECT_TRUE(PrinterExists(Model()));

    // A package without its INF has nothing to stage in the skinned style
    // either: the user is told, not left with a window that just closes.
    TInstallContext broken = Context();
    // Both INF entries are changed, so it does not matter which of them the engine takes on this
    // system.
    broken.Entry.INF2K = broken.Entry.INFX64 = broken.Entry.DriverDir + L"\\MISSING.inf";
    m_host.prompts.clear();
    m_host.events.clear();
    Install(broken);
    EXPECT_EQ(m_host.Kinds(), cancelled);
    EXPECT_EQ(m_host.events, ended);
    EXPECT_NE(m_host.prompts.back().Text.find(L"The staged INF " + m_staging + L"\\MISSING.inf is not there either."),
              std::wstring::npos)
        << win::toUtf8(m_host.prompts.back().Text);
}

// The restarts of Windows a test asked for, in place of ExitWindowsEx.
std::vector<UINT> g_restarts;
// Has the signature and calling convention of ExitWindowsEx, whose place it takes. A plain
// function cannot capture, so it writes to a global list; TRUE tells the caller that the restart
// was accepted.
BOOL WINAPI SeenRestart(UINT flags, DWORD) {
    g_restarts.push_back(flags);
    return TRUE;
}

TEST_F(InstallEngine, AnOlderDriverIsRemovedOnlyAfterAsking) {
    // Installed first with its GPD version 1.0.0.5; the entry now wants 1.0.0.6.
    TInstallContext first = Context();
    first.Entry.QuiteMode = true;
    TInstallContext ctx = Context();
    ctx.Entry.MustUninstallForGDP = L"1.0.0.6";
    using K = TPromptKind;
    struct Case {
        const char* name;
        int answer;                  // to the uninstall question
        const wchar_t* refuse;       // printer UI commands that fail (the driver stays in use)
        bool continueWithoutRestart; // the host's style
        std::vector<TPromptKind> prompts;
        bool queueAfter;
        bool printing = false;       // the older queue lists a job
        int restartAnswer = IDNO;    // to the restart question
    };
    const Case cases[] = {
        {"No: nothing is removed or installed", IDNO, L"", false, {K::UninstallOlderDriver}, true},
        {"the older queue prints: it stays and nothing is installed", IDYES, L"", false,
         {K::UninstallOlderDriver, K::OlderDriverPrinting}, true, true},
        {"the older queue cannot be deleted: nothing is installed", IDYES, L"/dl", false,
         {K::UninstallOlderDriver, K::OlderDriverNotDeleted}, true},
        {"Yes: removed, then installed", IDYES, L"", false,
         {K::UninstallOlderDriver, K::BeforeInstall, K::InstallSucceeded}, true},
        {"the driver stays in use, No to the restart: the classic style stops", IDYES, L"/dd", false,
         {K::UninstallOlderDriver, K::RestartAfterRemoval}, false},
        {"the same, the skinned style goes on", IDYES, L"/dd", true,
         {K::UninstallOlderDriver, K::RestartAfterRemoval, K::BeforeInstall, K::InstallSucceeded}, true},
        {"the driver stays in use, Yes to the restart: Windows restarts and the program ends", IDYES, L"/dd", true,
         {K::UninstallOlderDriver, K::RestartAfterRemoval}, false, false, IDYES},
    };
    // A restart asked for is seen, never carried out.
    std::vector<UINT>& restarts = g_restarts;
    const testenv::ImportHook restart(::GetModuleHandleW(nullptr), "user32.dll", "ExitWindowsEx",
                                      reinterpret_cast<const void*>(&SeenRestart));
    // Asserted before the loop starts: without the hook, the case that answers Yes to the restart
    // would restart the machine.
    ASSERT_TRUE(restart.installed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases leave the queue in place for the next one. After a case that removed it,
        // the older driver is installed again, quietly and before the records are cleared.
        if (!PrinterExists(Model())) Install(first);
        ASSERT_TRUE(PrinterExists(Model()));
        // Set after the older driver is in place, so the refusal meets the removal under test and
        // not its preparation.
        EnvSwitch refuse(L"ORV_PRINTUI_REFUSE", c.refuse);
        m_host.prompts.clear();
        m_host.events.clear();
        m_host.style.ContinueWithoutRestart = c.continueWithoutRestart;
        m_host.answers[K::UninstallOlderDriver] = {c.answer};
        m_host.answers[K::RestartAfterRemoval] = {c.restartAnswer};
        restarts.clear();
        // The job is listed as long as this object lives. Just one case makes it, and it is
        // dropped right after the install, so the checks see the queue as it is.
        std::optional<spoolerfaults::TOneJobListed> jobs;
        if (c.printing) jobs.emplace();
        Install(ctx);
        jobs.reset();
        EXPECT_EQ(m_host.Kinds(), c.prompts);
        if (c.printing) {
            EXPECT_EQ(m_host.Only(K::OlderDriverPrinting).Text, L"The printer still has jobs.");
        }
        if (std::wcscmp(c.refuse, L"/dl") == 0) {
            EXPECT_EQ(m_host.Only(K::OlderDriverNotDeleted).Text, L"The printer could not be deleted.");
        }
        // The queue may be the old one that stayed or a new one made after the removal; the list
        // of prompts tells which.
        EXPECT_EQ(PrinterExists(Model()), c.queueAfter);
        const bool restarted = c.restartAnswer == IDYES;
        // A No must not reach ExitWindowsEx at all, so the list stays empty in those cases.
        EXPECT_EQ(restarts, restarted ? std::vector<UINT>{EWX_REBOOT | EWX_FORCEIFHUNG} : std::vector<UINT>{});
        EXPECT_EQ(std::count(m_host.events.begin(), m_host.events.end(), L"end program"), restarted ? 1 : 0);
    }
}

TEST_F(InstallEngine, ALateSuccessReportFindsTheQueueAgain) {
    Install(Context());
    ASSERT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), L"LPT1:"));
    m_host.prompts.clear();
    m_engine.InstallSuccPrompt();  // as the window does for a report after the install
    EXPECT_EQ(m_host.Only(TPromptKind::InstallSucceeded).Text, SuccessText(Model(), L"LPT1:"));
    // The late report names the queue that is there and does not make another.
    EXPECT_FALSE(PrinterExists(Model() + L" (Copy 1)"));
}

TEST_F(InstallEngine, AnErrorEndsTheInstallAndTheWindowComesBack) {
    TInstallContext ctx = Context();
    ctx.Libraries.DevSetupDll = m_script.Folder() + L"\\missing\\devsetup.dll";
    ctx.Entry.QuiteMode = true;
    try {
        Install(ctx);
        ADD_FAILURE() << "no error";
    } catch (const core::EUserError& e) {
        // Tests the beginning alone, because the system's reason that follows depends on its
        // language.
        EXPECT_EQ(e.Message().rfind(L"DllNotFound :\r\n" + ctx.Libraries.DevSetupDll + L"\r\nLoadLibrary: ", 0), 0u)
            << win::toUtf8(e.Message());
    }
    // There is no "restore" here, unlike the failures told in a box: the error leaves Install() as
    // an exception, and the host still hears that the install has ended.
    EXPECT_EQ(m_host.events, (std::vector<std::wstring>{L"starting", L"ended"}));
    EXPECT_FALSE(m_engine.Running());
}

}  // namespace
