// The printer and port manager as a user meets it: the real installer in
// manager mode over Wine's spooler, with the stand-in USB printer library,
// printer UI and Standard TCP/IP port monitor; what it shows is read from
// its windows and what it did from the spooler.
#include <windows.h>
#include <winspool.h>
#include <dbt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>

#include "Accessibility.h"
#include "EngineTestEnv.h"
#include "RemoteControls.h"
#include "SetupProcess.h"
#include "SpoolerTestEnv.h"
#include "forms/ControlIds.h"
#include "system/NameList.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "testing/Screenshot.h"

namespace {

using namespace setuptest;
using spoolertest::UniqueName;

constexpr wchar_t kFormClass[] = L"OrvandelSetupForm";
constexpr int kOffline = 5, kDefault = 1;

// A port whose name holds "USB", made by the Local Port monitor and unique to this test.
std::wstring NewUsbPortName(wchar_t tag) {
    return L"USBORV" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(::GetTickCount64() % 100000) + tag;
}

struct TUsbPrinter {
    std::wstring port;
    std::string deviceId;
};

// The installer in manager mode, in a package of its own.
class TManagerProgram {
public:
    explicit TManagerProgram(const std::vector<std::wstring>& environment = {}, bool withUsbLibrary = true,
                             const std::wstring& language = L"EN") {
        MakePackage(m_pkg.Path());
        if (!withUsbLibrary) ::DeleteFileW((m_pkg.Path() + L"\\DER_ER.DLL").c_str());
        m_usbList = m_temp.Path() + L"\\usb-printers.txt";
        SetUsbPrinters({});
        std::vector<std::wstring> env = environment;
        env.push_back(L"ORV_DERER_LIST=" + m_usbList);
        m_run = std::make_unique<SetupRun>(m_pkg.Path() + L"\\setup.exe", language + L" MANAGER", m_pkg.Path(),
                                           m_temp.Path(), env);
    }
    ~TManagerProgram() {
        if (m_window && ::IsWindow(m_window)) {
            ::PostMessageW(m_window, WM_CLOSE, 0, 0);
            m_run->WaitExit(10000);
        }
    }

    // The manager window once it is shown; null when it never was.
    HWND Open(const std::wstring& title = L"Printer Manager") {
        m_window = WaitForTitle(title, 20000);
        return m_window;
    }
    HWND Window() const { return m_window; }
    HWND Item(int id) const { return ::GetDlgItem(m_window, id); }
    const SetupRun& Run() const { return *m_run; }

    void SetUsbPrinters(const std::vector<TUsbPrinter>& printers) {
        std::string lines;
        for (const auto& p : printers) lines += std::string(p.port.begin(), p.port.end()) + "\t" + p.deviceId + "\r\n";
        WriteText(m_usbList, lines);
    }

    std::vector<TRemoteRow> Queues() const { return ReadListView(m_run->Process(), Item(IDC_MGR_LV_SYSTEM_PRINTERS), 3); }
    std::optional<TRemoteRow> Queue(const std::wstring& name) const {
        for (auto& row : Queues())
            if (row.texts[0] == name) return row;
        return std::nullopt;
    }
    bool SelectQueue(const std::wstring& name) const {
        const auto rows = Queues();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].texts[0] != name) continue;
            SelectListViewRow(m_run->Process(), Item(IDC_MGR_LV_SYSTEM_PRINTERS), static_cast<int>(i));
            return true;
        }
        return false;
    }
    std::vector<std::wstring> PortBox() const { return ReadComboItems(Item(IDC_MGR_CBB_PRINTER_PORT)); }
    // The port box's entry for a port: the name itself, or the name with the printer attached there.
    std::wstring PortEntry(const std::wstring& port) const {
        for (const auto& entry : PortBox())
            if (entry == port || entry.rfind(port + L"  [", 0) == 0) return entry;
        return {};
    }
    int PortIndex(const std::wstring& port) const {
        const auto entries = PortBox();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == port || entries[i].rfind(port + L"  [", 0) == 0) return static_cast<int>(i);
        return -1;
    }

    // The USB notifier's hidden window (a message-only window of the program).
    HWND Notifier() const {
        for (HWND w = nullptr; (w = ::FindWindowExW(HWND_MESSAGE, w, L"OrvandelUsbNotifier", nullptr));) {
            DWORD pid = 0;
            ::GetWindowThreadProcessId(w, &pid);
            if (pid == m_run->ProcessId()) return w;
        }
        return nullptr;
    }
    // What the system sends when a USB printer interface arrives or goes.
    void SendDeviceChange(WPARAM event) const {
        DEV_BROADCAST_DEVICEINTERFACE_W data = {sizeof(data), DBT_DEVTYP_DEVICEINTERFACE};
        data.dbcc_classguid = {0x28d78fad, 0x5a12, 0x11d1, {0xae, 0x5b, 0x00, 0x00, 0xf8, 0x03, 0xa8, 0xc2}};
        ::SendMessageW(Notifier(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&data));
    }

    // The next message box of the program, closed with OK; nothing after `ms`.
    std::optional<testenv::SeenBox> AnswerBox(DWORD ms = 20000) const {
        std::optional<testenv::SeenBox> seen;
        if (!WaitFor([&] { return (seen = testenv::DismissMessageBox(m_run->ProcessId())).has_value(); }, ms))
            return std::nullopt;
        // Answered by a posted click: wait until it is gone, so it is not seen twice.
        WaitFor([&] { return !::IsWindow(seen->window) || !::IsWindowVisible(seen->window); });
        return seen;
    }
    // A visible window of the program with this title, waiting up to `ms`.
    HWND WaitForTitle(const std::wstring& title, DWORD ms = 10000) const {
        return testenv::WaitForTopWindow({m_run->ProcessId(), kFormClass, title, true}, ms);
    }

private:
    TempFolder m_pkg, m_temp;
    std::wstring m_usbList;
    std::unique_ptr<SetupRun> m_run;
    HWND m_window = nullptr;
};

class Manager : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(spoolertest::TestDriver().empty()) << "the spooler refused the test driver"; }

    std::wstring NewQueue(const std::wstring& name, const std::wstring& driver = spoolertest::TestDriver()) {
        return m_queues.Add(name, driver);
    }
    std::wstring NewUsbPort(wchar_t tag) { return m_ports.Add(NewUsbPortName(tag)); }

    spoolertest::QueueCleanup m_queues;
    spoolertest::PortCleanup m_ports;
};

TEST_F(Manager, ListsQueuesWithPortStatePictureAndTitles) {
    // Queue names that are the whole word fax exist once per prefix: the test programs take turns.
    spoolertest::NamedTestLock faxLock(L"Local\\OrvandelFaxQueueTests");
    const spoolertest::DefaultPrinterKept keepDefault;
    std::wstring fax = L"fAx";
    if (!PrinterExists(fax)) NewQueue(fax);
    const std::wstring myFax = NewQueue(UniqueName(L"My Fax"));
    // Longer than the 64 characters a fixed buffer would take for the default printer's name.
    const std::wstring longDefault = NewQueue(UniqueName(L"Orvandel default queue with a name well beyond sixty-four characters"));
    ASSERT_GT(longDefault.size(), 64u);
    const std::wstring offline = NewQueue(UniqueName(L"Orvandel offline queue"));
    ASSERT_TRUE(SetPrinterOnline(offline, false));
    ASSERT_TRUE(::SetDefaultPrinterW(longDefault.c_str()));

    TManagerProgram manager;
    ASSERT_NE(manager.Open(), nullptr);
    const auto rows = manager.Queues();
    for (const auto& row : rows) EXPECT_NE(UpperText(row.texts[0]), L"FAX") << "a fax queue is listed";

    const auto mine = manager.Queue(myFax);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->texts[1], L"LPT1:");
    EXPECT_EQ(mine->texts[2], L"Ready");
    EXPECT_EQ(mine->image, 0);

    const auto theDefault = manager.Queue(longDefault);
    ASSERT_TRUE(theDefault);
    EXPECT_EQ(theDefault->image, kDefault);
    EXPECT_TRUE(theDefault->selected) << "the default printer is selected when the window opens";

    const auto off = manager.Queue(offline);
    ASSERT_TRUE(off);
    EXPECT_EQ(off->texts[2], L"Offline");
    EXPECT_EQ(off->image, kOffline);

    // Sorted without regard to case.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_LE(CompareNames(rows[i - 1].texts[0], rows[i].texts[0]), 0) << rows[i - 1].texts[0] << " / " << rows[i].texts[0];
    EXPECT_EQ(ReadColumnTitles(manager.Run().Process(), manager.Item(IDC_MGR_LV_SYSTEM_PRINTERS)),
              (std::vector<std::wstring>{L"Printer name", L"Port", L"Status"}));
}

TEST_F(Manager, PortBoxNamesAttachedUsbPrintersAndFollowsPlugging) {
    const std::wstring first = NewUsbPort(L'A'), second = NewUsbPort(L'B');
    const TUsbPrinter printerA{first, "MFG:Orvandel;MDL:OPT-200;DES:Orvandel OPT-200 Thermal;CLS:PRINTER;"};
    const TUsbPrinter printerB{second, "MFG:Orvandel;MDL:OTH-80;CLS:PRINTER;CMD:ESC;"};  // no DES: maker and model
    TManagerProgram manager;
    manager.SetUsbPrinters({printerB, printerA});
    ASSERT_NE(manager.Open(), nullptr);
    HWND online = manager.Item(IDC_MGR_CHK_SET_ONLINE_USB_SAME_TIME);

    struct Step { const char* what; std::vector<TUsbPrinter> attached; WPARAM event; std::wstring a, b, checkBox; };
    const Step steps[] = {
        {"at the start", {printerB, printerA}, 0, first + L"  [Connected Orvandel OPT-200 Thermal]",
         second + L"  [Connected OrvandelOTH-80]", L"Also set the printer online on " + first},
        {"the first unplugged", {printerB}, DBT_DEVICEREMOVECOMPLETE, first, second + L"  [Connected OrvandelOTH-80]",
         L"Also set the printer online on " + second},
        {"plugged in again", {printerA, printerB}, DBT_DEVICEARRIVAL, first + L"  [Connected Orvandel OPT-200 Thermal]",
         second + L"  [Connected OrvandelOTH-80]", L"Also set the printer online on " + first},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.event) {
            manager.SetUsbPrinters(step.attached);
            ASSERT_NE(manager.Notifier(), nullptr);
            manager.SendDeviceChange(step.event);  // returns once the window has handled it
        }
        EXPECT_EQ(manager.PortEntry(first), step.a);
        EXPECT_EQ(manager.PortEntry(second), step.b);
        EXPECT_EQ(WindowText(online), step.checkBox);
    }
    EXPECT_NE(manager.PortEntry(L"LPT1:"), L"") << "other ports are listed by name";

    // A description longer than the box is wide is shown whole in the drop-down list.
    HWND box = manager.Item(IDC_MGR_CBB_PRINTER_PORT);
    RECT r{};
    ::GetWindowRect(box, &r);
    manager.SetUsbPrinters({{first, "MFG:Orvandel;MDL:OPT-200;DES:Orvandel OPT-200 Thermal Receipt And Label Printer, "
                                    "Second Paper Path With Cutter;CLS:PRINTER;"}});
    manager.SendDeviceChange(DBT_DEVICEARRIVAL);
    EXPECT_GT(::SendMessageW(box, CB_GETDROPPEDWIDTH, 0, 0), r.right - r.left + 100);
}

TEST_F(Manager, WithoutTheUsbLibraryTheUserIsToldOnceAndTheRestWorks) {
    const std::wstring queue = NewQueue(UniqueName(L"Orvandel queue without USB"));
    TManagerProgram manager({}, /*withUsbLibrary=*/false);
    const auto box = manager.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_NE(box->text.find(L"DER_ER.DLL"), std::wstring::npos) << box->text;
    EXPECT_EQ(box->caption, L"Error");
    ASSERT_NE(manager.Open(), nullptr);
    EXPECT_TRUE(manager.Queue(queue));
    EXPECT_EQ(manager.PortEntry(L"LPT1:"), L"LPT1:");
    manager.SendDeviceChange(DBT_DEVICEARRIVAL);
    EXPECT_FALSE(manager.AnswerBox(300)) << "told again";
}

TEST_F(Manager, SetDefaultMovesTheDefaultAndThePortAndSetsAUsbQueueOnline) {
    const spoolertest::DefaultPrinterKept keepDefault;
    const std::wstring usb = NewUsbPort(L'S');
    const std::wstring first = NewQueue(UniqueName(L"Orvandel set default queue with a name longer than sixty-four characters"));
    const std::wstring second = NewQueue(UniqueName(L"Orvandel set default target"));
    for (const auto& q : {first, second}) ASSERT_TRUE(SetPrinterOnline(q, false));
    ASSERT_TRUE(::SetDefaultPrinterW(first.c_str()));

    TManagerProgram manager;
    manager.SetUsbPrinters({{usb, "MFG:Orvandel;MDL:OPT-200;DES:Orvandel OPT-200 Thermal;CLS:PRINTER;"}});
    ASSERT_NE(manager.Open(), nullptr);
    EXPECT_EQ(manager.Queue(first)->image, kDefault + kOffline);
    EXPECT_EQ(manager.Queue(second)->image, kOffline);

    // The second queue onto the USB port, made the default: it is set online too.
    ASSERT_TRUE(manager.SelectQueue(second));
    EXPECT_TRUE(::IsWindowVisible(manager.Item(IDC_MGR_BTN_SET)));
    EXPECT_EQ(ComboSelection(manager.Item(IDC_MGR_CBB_PRINTER_PORT)), L"LPT1:") << "the box shows the queue's port";
    ::SendMessageW(manager.Item(IDC_MGR_CBB_PRINTER_PORT), CB_SETCURSEL, manager.PortIndex(usb), 0);
    ::SendMessageW(manager.Item(IDC_MGR_BTN_SET), BM_CLICK, 0, 0);
    EXPECT_EQ(DefaultPrinterName(), second);
    EXPECT_EQ(GetPrinterPort(second), usb);
    bool isOnline = false;
    ASSERT_TRUE(GetPrinterOnline(second, isOnline));
    EXPECT_TRUE(isOnline);
    EXPECT_EQ(manager.Queue(second)->image, kDefault);
    EXPECT_EQ(manager.Queue(second)->texts[1], usb);
    EXPECT_EQ(manager.Queue(second)->texts[2], L"Ready");
    EXPECT_EQ(manager.Queue(first)->image, kOffline);

    // With no port chosen only the default moves: no error, the port and state stay.
    ASSERT_TRUE(manager.SelectQueue(first));
    ::SendMessageW(manager.Item(IDC_MGR_CBB_PRINTER_PORT), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ::SendMessageW(manager.Item(IDC_MGR_BTN_SET), BM_CLICK, 0, 0);
    EXPECT_FALSE(manager.AnswerBox(300)) << "a box was shown";
    EXPECT_EQ(DefaultPrinterName(), first);
    EXPECT_EQ(GetPrinterPort(first), L"LPT1:");
    ASSERT_TRUE(GetPrinterOnline(first, isOnline));
    EXPECT_FALSE(isOnline);
    EXPECT_EQ(manager.Queue(first)->image, kDefault + kOffline);

    // A double click on the port label sets the selected queue online.
    ::SendMessageW(manager.Window(), WM_COMMAND, MAKEWPARAM(IDC_MGR_LBL_PRINTER_PORT, STN_DBLCLK),
                   reinterpret_cast<LPARAM>(manager.Item(IDC_MGR_LBL_PRINTER_PORT)));
    ASSERT_TRUE(GetPrinterOnline(first, isOnline));
    EXPECT_TRUE(isOnline);
}

// The manager by keyboard alone: in each language the access keys are
// unique and Tab goes round in visual order (the list, the port row, the
// row below it); arrows select a queue, Enter sets it as
// the default printer (Set Default is the default button), Esc closes.
TEST_F(Manager, TheKeyboardAloneSetsTheDefaultPrinter) {
    const spoolertest::DefaultPrinterKept keepDefault;
    const std::wstring first = NewQueue(UniqueName(L"Orvandel keyboard first"));
    const std::wstring second = NewQueue(UniqueName(L"Orvandel keyboard second"));
    ASSERT_TRUE(::SetDefaultPrinterW(first.c_str()));
    const std::vector<int> captioned = {IDC_MGR_LBL_PRINTER_PORT, IDC_MGR_BTN_ADD_PORT, IDC_MGR_CHK_SET_DEFAULT_PRINTER,
                                        IDC_MGR_BTN_SET,          IDC_MGR_BTN_CLOSE,    IDC_MGR_CHK_ONLY_SHOW_THIS_PORT,
                                        IDC_MGR_BTN_REFRESH};
    // Each caption has an access key, none twice in a window; Chinese captions carry theirs in brackets.
    const auto expectAccessKeys = [](HWND window, const std::vector<int>& ids, bool bracketed) {
        std::set<wchar_t> keys;
        for (int id : ids) {
            const std::wstring caption = ControlText(::GetDlgItem(window, id));
            const size_t amp = caption.find(L'&');
            ASSERT_NE(amp, std::wstring::npos) << win::toUtf8(caption);
            EXPECT_TRUE(keys.insert(static_cast<wchar_t>(::towupper(caption[amp + 1]))).second)
                << "access key used twice: " << win::toUtf8(caption);
            if (bracketed) EXPECT_EQ(caption.substr(amp - 1, 4), L"(&" + caption.substr(amp + 1, 1) + L")");
        }
    };
    struct Case {
        const wchar_t* language;
        const wchar_t* title;
        const wchar_t* addPortTitle;
        const wchar_t* portLabel;
    };
    for (const Case& c : {Case{L"EN", L"Printer Manager", L"Add net port for printer", L"Current Printer Port"},
                          Case{L"SC", L"打印机管理", L"为打印机添加网络端口", L"当前打印机端口"},
                          Case{L"TC", L"印表機管理", L"為印表機新增網路連接埠", L"目前印表機連接埠"}}) {
        SCOPED_TRACE(win::toUtf8(c.language));
        const bool chinese = c.language != std::wstring(L"EN");
        TManagerProgram manager({}, true, c.language);
        ASSERT_NE(manager.Open(c.title), nullptr);
        expectAccessKeys(manager.Window(), captioned, chinese);
        // A screen reader reads a name for every control the keyboard reaches: the list by the window's
        // title, the port box by its label.
        for (const auto& [id, object] : ReadTabStops(manager.Window())) EXPECT_FALSE(object.name.empty()) << id;
        EXPECT_EQ(ReadAccessible(manager.Item(IDC_MGR_LV_SYSTEM_PRINTERS))->name, c.title);
        EXPECT_EQ(ReadAccessible(manager.Item(IDC_MGR_CBB_PRINTER_PORT))->name, c.portLabel);
        // The add-port dialog: the same, and Esc closes it.
        ::PostMessageW(manager.Item(IDC_MGR_BTN_ADD_PORT), BM_CLICK, 0, 0);
        HWND dialog = manager.WaitForTitle(c.addPortTitle);
        ASSERT_NE(dialog, nullptr);
        expectAccessKeys(dialog, {IDC_ANP_LBL_PORT_NAME, IDC_ANP_LBL_IP, IDC_ANP_BTN_ADD, IDC_ANP_BTN_CLOSE}, chinese);
        for (const auto& [id, object] : ReadTabStops(dialog)) EXPECT_FALSE(object.name.empty()) << id;
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(dialog, testenv::WinePath(ORV_SHOTS_DIR) + L"\\add_port_" +
                                                        std::wstring(c.language) + L".bmp"));
        PressKey(dialog, VK_ESCAPE);
        ASSERT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }, 5000));
        // A queue selected: the whole row of controls is there to visit.
        ASSERT_TRUE(manager.SelectQueue(second));
        ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(manager.Item(IDC_MGR_BTN_SET)) != FALSE; }, 5000));
        ::Sleep(300);  // painted
        EXPECT_TRUE(testenv::SaveScreenshot(manager.Window(), testenv::WinePath(ORV_SHOTS_DIR) + L"\\manager_" +
                                                                 std::wstring(c.language) + L".bmp"));
        for (int i = 0; i < 10 && ::GetDlgCtrlID(FocusOf(manager.Window())) != IDC_MGR_LV_SYSTEM_PRINTERS; ++i)
            TabOn(manager.Window());
        std::vector<int> order;
        for (int i = 0; i < 6; ++i) order.push_back(::GetDlgCtrlID(TabOn(manager.Window())));
        EXPECT_EQ(order, (std::vector<int>{IDC_MGR_CBB_PRINTER_PORT, IDC_MGR_BTN_ADD_PORT, IDC_MGR_CHK_SET_DEFAULT_PRINTER,
                                           IDC_MGR_BTN_SET, IDC_MGR_BTN_CLOSE, IDC_MGR_LV_SYSTEM_PRINTERS}));
    }

    TManagerProgram manager;
    ASSERT_NE(manager.Open(), nullptr);
    HWND list = manager.Item(IDC_MGR_LV_SYSTEM_PRINTERS);
    for (int i = 0; i < 10 && FocusOf(manager.Window()) != list; ++i) TabOn(manager.Window());
    ASSERT_EQ(FocusOf(manager.Window()), list);
    // Home, then Down until the second queue's row is selected (queues of tests beside this one come and go).
    const auto selected = [&] {
        const int at = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        const auto rows = manager.Queues();
        return at >= 0 && at < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(at)].texts[0] : std::wstring();
    };
    PressKey(manager.Window(), VK_HOME);
    WaitFor([&] { return ListView_GetNextItem(list, -1, LVNI_SELECTED) == 0; }, 5000);
    for (int i = 0; i < 200 && selected() != second; ++i) {
        const int before = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        PressKey(manager.Window(), VK_DOWN);
        if (!WaitFor([&] { return ListView_GetNextItem(list, -1, LVNI_SELECTED) != before; }, 2000)) break;  // the end
    }
    ASSERT_EQ(selected(), second);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(manager.Item(IDC_MGR_BTN_SET)) != FALSE; }, 5000));
    PressKey(manager.Window(), VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return DefaultPrinterName() == second; }, 5000)) << win::toUtf8(DefaultPrinterName());
    EXPECT_EQ(GetPrinterPort(second), L"LPT1:") << "the port box showed the queue's own port";
    PressKey(manager.Window(), VK_ESCAPE);
    EXPECT_EQ(manager.Run().WaitExit(10000), 0u);
}

TEST_F(Manager, DeleteWithDriverTellsEachOutcome) {
    struct Case {
        const char* what;
        const wchar_t* refuse;  // printer UI commands that fail
        bool shared;            // another queue uses the driver
        std::wstring text, caption;  // %s: the queue's name
        bool queueGone, driverGone;
        const wchar_t* stem = L"Orvandel delete me";
    };
    const Case cases[] = {
        {"queue and driver", L"", false, L"Delete the specified printer successfully.", L"Notice", true, true},
        {"driver shared with another queue", L"", true, L"Delete the specified printer successfully.", L"Notice", true, false},
        {"driver in use: paused and tried again, then told", L"/dd", false,
         L"The printer has been deleted, as some driver files are occupied by system, so they would be deleted after the "
         L"system is restarted!",
         L"Notice", true, false},
        {"queue not deleted", L"/dl", false,
         L"Fail to delete the printer, please close the software which occupies printer driver and then try it again!",
         L"Error", false, false},
        {"a name with a double quote: never handed to the printer UI", L"", false,
         L"%s was left as it is: its name has a double quote (\"), which cannot be handed safely to the system's printer "
         L"tools. Please rename it without the double quote in the printer's properties, then try again.",
         L"Error", false, false, L"Orvandel \"delete\" /n me"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enginetest::SpoolerCleanup cleanup;
        const std::wstring driver = UniqueName(L"Orvandel Delete Driver");
        ASSERT_TRUE(spoolertest::InstallTestDriver(driver));
        cleanup.drivers.push_back(driver);
        const std::wstring queue = UniqueName(c.stem);
        const std::wstring other = c.shared ? UniqueName(L"Orvandel keep me") : L"";
        for (const auto& q : {queue, other}) {
            if (q.empty()) continue;
            ASSERT_TRUE(AddPrinterQueue(driver, q));
            cleanup.queues.push_back(q);
        }

        const enginetest::TPrintUiCalls calls;
        TManagerProgram manager({std::wstring(L"ORV_PRINTUI_REFUSE=") + c.refuse});
        ASSERT_NE(manager.Open(), nullptr);
        ASSERT_TRUE(manager.SelectQueue(queue));
        ::PostMessageW(manager.Window(), WM_COMMAND, IDM_MGR_DELETE, 0);  // the menu's Delete
        const auto question = manager.AnswerBox();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->text, L"Really need to delete the printer?" + queue);
        EXPECT_EQ(question->caption, L"Notice");
        const auto asked = std::chrono::steady_clock::now();
        const auto outcome = manager.AnswerBox();
        ASSERT_TRUE(outcome);
        std::wstring text = c.text;
        if (const size_t at = text.find(L"%s"); at != std::wstring::npos) text.replace(at, 2, queue);
        EXPECT_EQ(outcome->text, text);
        EXPECT_EQ(outcome->caption, c.caption);
        EXPECT_EQ(calls.Lines().empty(), c.queueGone == false && std::wstring(c.refuse).empty());
        if (std::wstring(c.refuse) == L"/dd") {  // the system's way failed too: tried twice, a second apart
            EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
        }

        EXPECT_EQ(!PrinterExists(queue), c.queueGone);
        EXPECT_EQ(!PrinterDriverExists(driver), c.driverGone);
        EXPECT_TRUE(WaitFor([&] { return !manager.Queue(queue) == c.queueGone; }));
        if (c.shared) {
            EXPECT_TRUE(manager.Queue(other));
        }
    }
}

TEST_F(Manager, AddNetPortDialogChecksTheNameAndAddsThePort) {
    // The dialog proposes the port name 10.0.0.1: it exists while this test runs.
    spoolertest::NamedTestLock portLock(L"Local\\OrvandelPort10001Tests");
    const bool madeProposed = AddTcpIpPort(L"10.0.0.1", L"10.0.0.1");
    ASSERT_TRUE(PortExists(L"10.0.0.1"));
    const std::wstring added = L"ORVIP_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(::GetTickCount64());
    spoolertest::TcpPortCleanup cleanup;
    cleanup.names.push_back(added);
    if (madeProposed) cleanup.names.push_back(L"10.0.0.1");

    TManagerProgram manager;
    ASSERT_NE(manager.Open(), nullptr);
    EXPECT_EQ(manager.PortIndex(added), -1);
    ::PostMessageW(manager.Item(IDC_MGR_BTN_ADD_PORT), BM_CLICK, 0, 0);
    HWND dialog = manager.WaitForTitle(L"Add net port for printer");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), manager.Window());
    HWND name = ::GetDlgItem(dialog, IDC_ANP_MEDT_PORT_NAME), host = ::GetDlgItem(dialog, IDC_ANP_MEDT_IP);
    HWND add = ::GetDlgItem(dialog, IDC_ANP_BTN_ADD);
    EXPECT_EQ(ControlText(name), L"10.0.0.1");
    EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDC_ANP_LBL_PORT_NAME)), L"&Port name:");

    struct Step { const wchar_t* name; bool enabled; };
    const Step steps[] = {
        {nullptr, false},    // as opened: the proposed name exists
        {L"lpt1:", false},   // exists as LPT1:, compared without regard to case
        {added.c_str(), true},
        {L"LPT1:", true},    // once enabled, the button stays so
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name ? step.name : L"(opened)");
        if (step.name) ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(step.name));
        EXPECT_EQ(::IsWindowEnabled(add) != FALSE, step.enabled);
    }

    ::PostMessageW(add, BM_CLICK, 0, 0);
    auto box = manager.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, L"Add the port process error!");
    EXPECT_EQ(box->caption, L"Error");

    ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(added.c_str()));
    ::SendMessageW(host, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"printer-7.lan"));
    // By keyboard from here: Tab goes round as the eye reads (the name, the address, Add, Close),
    // Enter in a box is Add (the default button), Esc is Close.
    for (int i = 0; i < 6 && FocusOf(dialog) != host; ++i) TabOn(dialog);
    ASSERT_EQ(FocusOf(dialog), host);
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) order.push_back(::GetDlgCtrlID(TabOn(dialog)));
    EXPECT_EQ(order, (std::vector<int>{IDC_ANP_BTN_ADD, IDC_ANP_BTN_CLOSE, IDC_ANP_MEDT_PORT_NAME, IDC_ANP_MEDT_IP}));
    PressKey(dialog, VK_RETURN);
    box = manager.AnswerBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, L"add port successfully.");
    EXPECT_EQ(box->caption, L"Notice");
    EXPECT_TRUE(::IsWindowVisible(dialog)) << "the dialog stays open";
    EXPECT_TRUE(PortExists(added));
    // A raw port on 9100 with SNMP off, the host as typed in both address fields.
    const auto record = spoolertest::TcpPortRecord(added);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->portNumber, 9100u);
    EXPECT_EQ(record->protocol, 1u);
    EXPECT_EQ(record->snmpEnabled, 0u);
    EXPECT_EQ(record->hostName, L"printer-7.lan");
    EXPECT_EQ(record->ipAddress, L"printer-7.lan");

    PressKey(dialog, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }));
    EXPECT_TRUE(WaitFor([&] { return manager.PortIndex(added) >= 0; })) << "the new port is not listed";
}

}  // namespace
