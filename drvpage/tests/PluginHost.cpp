// Test host of the plug-in: loading, the driver UI's calls, a spooler queue, the page.
#include "PluginHost.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "testing/Screenshot.h"
#include "testing/TempFiles.h"
#include "testing/WineTestEnv.h"
#include "win/Spooler.h"
#include "win/Text.h"

namespace host {
namespace {

// Under Xvfb no window manager runs, yet Wine waits up to two seconds for one
// whenever a managed window is destroyed. This program's windows are left
// unmanaged; Wine reads the setting at process start, so it takes effect from
// the second test process in a fresh prefix on (the first is only slower).
const bool g_unmanagedWindows = testenv::LeaveWindowsOfUnmanaged(L"drvpage_tests.exe");

}  // namespace

// The function-local static loads the DLL on the first call, and later calls return the same
// object. Plugin has no destructor, so going out of scope does not unload the library.
Plugin& Plugin::Get() {
    static Plugin plugin = [] {
        Plugin p;
        p.module = LoadLibraryW(testenv::WinePath(ORV_DRVPAGE_DLL).c_str());
        // After a failed load the module and both function pointers stay null; Factory tests
        // getClassObject, so it then returns an empty Ref instead of calling through null.
        if (p.module) {
            p.getClassObject = reinterpret_cast<decltype(p.getClassObject)>(
                reinterpret_cast<void*>(GetProcAddress(p.module, "DllGetClassObject")));
            p.canUnloadNow = reinterpret_cast<decltype(p.canUnloadNow)>(
                reinterpret_cast<void*>(GetProcAddress(p.module, "DllCanUnloadNow")));
        }
        return p;
    }();
    return plugin;
}

// The HRESULT is dropped, so callers test the Ref itself. put() empties it first, and it stays
// empty unless the plug-in stores a pointer.
Ref<IClassFactory> Factory() {
    Ref<IClassFactory> f;
    if (Plugin::Get().getClassObject) Plugin::Get().getClassObject(CLSID_OEMUI, IID_IClassFactory, f.put());
    return f;
}

// The factory reference is released when the if statement ends; the new object lives on through
// the reference held by the returned Ref.
Ref<IPrintOemUI> CreatePlugin() {
    Ref<IPrintOemUI> ui;
    if (auto f = Factory()) f->CreateInstance(nullptr, IID_IPrintOemUI, ui.put());
    return ui;
}

// L"AB" becomes the four bytes 41 00 42 00, since wchar_t is two bytes wide on Windows and size()
// leaves out the terminator.
Bytes Utf16(const std::wstring& text) {
    const auto* p = reinterpret_cast<const BYTE*>(text.data());
    return Bytes(p, p + text.size() * sizeof(wchar_t));
}

// ---- TestQueue ----

std::wstring TestQueue::DriverFilePath(const std::wstring& file) {
    wchar_t dir[MAX_PATH] = {};
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed);
    const std::wstring sub = std::wstring(dir) + L"\\3";
    // The result is ignored because the folder may well exist already, made by an earlier call or
    // another test process.
    CreateDirectoryW(sub.c_str(), nullptr);
    return sub + L"\\" + file;
}

// Copies the DLL, registers it as a driver, then adds a queue on that driver. Each failing step
// returns early and leaves m_ok false, so tests check ok() before using the queue. Model "X1"
// without a driver name gives the driver "Orvandel X1" and the queue "X1 queue".
TestQueue::TestQueue(const std::wstring& model, const std::wstring& driverName)
    : m_model(model),
      m_driver(driverName.empty() ? L"Orvandel " + model : driverName),
      m_queue(model + L" queue") {
    // Each queue has driver files of its own: tests run side by side in one prefix.
    m_driverFile = testenv::TempDir() + L"drvpage_" + model + L".dll";
    if (!CopyFileW(testenv::WinePath(ORV_DRVPAGE_DLL).c_str(), m_driverFile.c_str(), FALSE)) return;
    DRIVER_INFO_3W di = {};
    di.cVersion = 3;
    di.pName = m_driver.data();
    // A version 3 driver needs a driver, a data and a configuration file; the one copy of the
    // plug-in stands in all three places.
    di.pDriverPath = m_driverFile.data();
    di.pDataFile = m_driverFile.data();
    di.pConfigFile = m_driverFile.data();
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&di))) {
        ADD_FAILURE() << "AddPrinterDriverW: " << GetLastError();
        return;
    }
    PRINTER_INFO_2W pi = {};
    pi.pPrinterName = m_queue.data();
    pi.pPortName = const_cast<wchar_t*>(L"FILE:");
    // The queue refers to its driver by name, so AddPrinterDriverW has to succeed before
    // AddPrinterW.
    pi.pDriverName = m_driver.data();
    pi.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    pi.pDatatype = const_cast<wchar_t*>(L"RAW");
    pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    // The handle is closed at the end of the constructor; the queue itself stays in the spooler
    // until the destructor deletes it.
    const win::PrinterHandle added(AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&pi)));
    if (!added) {
        ADD_FAILURE() << "AddPrinterW: " << GetLastError();
        return;
    }
    m_ok = true;
}

// The queue goes before the driver, because the spooler refuses to delete a driver that a queue
// still uses. The files go last, once nothing registered refers to them. It also runs after a
// constructor that stopped halfway, where the steps that find nothing simply fail.
TestQueue::~TestQueue() {
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (const auto h = win::OpenPrinterHandle(m_queue.c_str(), &all)) DeletePrinter(h.get());
    DeletePrinterDriverW(nullptr, nullptr, m_driver.data());
    for (const auto& f : m_files) DeleteFileW(f.c_str());
    DeleteFileW(m_driverFile.c_str());
}

void TestQueue::SetData(const wchar_t* value, const Bytes& bytes, DWORD type) {
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    const auto h = win::OpenPrinterHandle(m_queue.c_str(), &all);
    ASSERT_TRUE(h) << GetLastError();
    // The registry keeps a terminator found right after the counted bytes;
    // a non-zero guard stores exactly the bytes given.
    Bytes guarded = bytes;
    // Only bytes.size() is passed as the count below, so the two guard bytes are never part of the
    // value: four bytes of text make a buffer of six.
    guarded.insert(guarded.end(), {0xFF, 0xFF});
    const DWORD rc = SetPrinterDataW(h.get(), const_cast<wchar_t*>(value), type, guarded.data(),
                                     static_cast<DWORD>(bytes.size()));
    ASSERT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS));
}

std::optional<Bytes> TestQueue::Data(const wchar_t* value) const {
    const auto h = win::OpenPrinterHandle(m_queue.c_str());
    if (!h) return std::nullopt;
    // A value longer than 256 bytes makes GetPrinterDataW fail and is reported as none, just like
    // a missing one.
    Bytes data(256);
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataW(h.get(), const_cast<wchar_t*>(value), &type, data.data(),
                                     static_cast<DWORD>(data.size()), &needed);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    data.resize(needed);
    return data;
}

void TestQueue::WriteFile(const std::wstring& path, const std::string& ini) {
    const win::FileHandle f(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(f) << GetLastError();
    DWORD written = 0;
    ::WriteFile(f.get(), ini.data(), static_cast<DWORD>(ini.size()), &written, nullptr);
    // Remembered only after the file was created, so the destructor deletes just the files this
    // object wrote.
    m_files.push_back(path);
}

void TestQueue::WriteSettingsFile(const std::string& ini) { WriteFile(DriverFilePath(m_driver + L".Dat"), ini); }

void TestQueue::WriteDefaultsFile(const std::string& ini) {
    // Cuts at the first blank only: "Orvandel X 1" gives "X 1_Settings.Dat", and a name without a
    // blank is used whole.
    const size_t blank = m_driver.find(L' ');
    const std::wstring model = blank == std::wstring::npos ? m_driver : m_driver.substr(blank + 1);
    WriteFile(DriverFilePath(model + L"_Settings.Dat"), ini);
}

// ---- driver UI calls ----

LONG_PTR CALLBACK CapturePage(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM) {
    // The handle is really the address of the CapturedPage that SheetInfo stored in hComPropSheet,
    // so that object must outlive every call made with the info.
    auto* capture = static_cast<CapturedPage*>(hComPropSheet);
    ++capture->calls;
    capture->function = function;
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
    // The structure's size differs between common controls versions, so the copy stops at the
    // smaller of the two sizes. It is shallow: pointers inside the page still refer to the
    // plug-in's memory.
    if (page) std::memcpy(&capture->page, page, std::min<size_t>(page->dwSize, sizeof capture->page));
    return capture->answer;
}

PROPSHEETUI_INFO SheetInfo(WORD reason, CapturedPage* capture) {
    PROPSHEETUI_INFO info = {};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.Reason = reason;
    info.hComPropSheet = capture;
    info.pfnComPropSheet = CapturePage;
    return info;
}

// ---- OffsetPage ----

OffsetPage::OffsetPage(IPrintOemUI* plugin, const wchar_t* printerName) {
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    if (printerName) {
        OEMCUIPPARAM param = {};
        param.cbSize = sizeof param;
        param.pPrinterName = const_cast<wchar_t*>(printerName);
        // This call serves to announce the printer name, so it comes before the page is requested;
        // E_FAIL is the expected answer here.
        EXPECT_EQ(plugin->CommonUIProp(OEMCUIP_PRNPROP, &param), E_FAIL);
    }
    PROPSHEETUI_INFO info = SheetInfo(PROPSHEETUI_REASON_INIT, &m_capture);
    EXPECT_EQ(plugin->DevicePropertySheets(&info, 0), S_OK);
    if (m_capture.calls != 1) {
        ADD_FAILURE() << "no page added";
        return;
    }
    PROPSHEETHEADERW psh = {};
    psh.dwSize = sizeof psh;
    // PSH_MODELESS makes PropertySheetW return the window at once instead of running its own loop,
    // which is why Pump has to deliver the messages. PSH_PROPSHEETPAGE says that ppsp points to
    // page structures, not page handles.
    psh.dwFlags = PSH_MODELESS | PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    psh.pszCaption = L"Printer properties";
    psh.nPages = 1;
    psh.ppsp = &m_capture.page;
    m_sheet = reinterpret_cast<HWND>(PropertySheetW(&psh));
    // Both failure values are folded into null, so the destructor, Pump and Screenshot need just
    // one test.
    if (!m_sheet || m_sheet == reinterpret_cast<HWND>(-1)) {
        m_sheet = nullptr;
        ADD_FAILURE() << "PropertySheetW: " << GetLastError();
        return;
    }
    SetWindowPos(m_sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    // The controls are children of the page, not of the sheet, so the GetDlgItem calls below need
    // this window.
    m_page = reinterpret_cast<HWND>(SendMessageW(m_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_NE(m_page, nullptr);
    Pump();
}

OffsetPage::~OffsetPage() {
    if (m_sheet) DestroyWindow(m_sheet);
    Pump();
}

void OffsetPage::Type(int editId, const std::wstring& keys) {
    const HWND edit = GetDlgItem(m_page, editId);
    // Selecting from 0 to -1 marks the whole text, and the first character replaces it. With empty
    // keys the old text stays, merely selected.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : keys) SendMessageW(edit, WM_CHAR, c, 1);
}

void OffsetPage::Click(int id) { SendMessageW(GetDlgItem(m_page, id), BM_CLICK, 0, 0); }

void OffsetPage::Arrow(int scrollId, bool up) {
    const HWND bar = GetDlgItem(m_page, scrollId);
    RECT r = {};
    GetClientRect(bar, &r);
    // Aims at the middle of the width, one pixel inside the top or bottom edge: in a bar 20 pixels
    // high, y is 1 for up and 18 for down.
    const LPARAM at = MAKELPARAM((r.right - r.left) / 2, up ? 1 : r.bottom - 2);
    // The scroll bar tracks the mouse until the button comes up again: queue
    // the release first, then press.
    PostMessageW(bar, WM_LBUTTONUP, 0, at);
    SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    Pump();
}

std::wstring OffsetPage::Text(int id) const {
    wchar_t text[64] = {};
    GetDlgItemTextW(m_page, id, text, 64);
    return text;
}

bool OffsetPage::Checked(int id) const { return IsDlgButtonChecked(m_page, id) == BST_CHECKED; }

// Empties the queue five times with a 20 ms pause after each round, so messages and timers that
// arise from earlier messages get their turn as well. It takes at least about 100 ms.
void OffsetPage::Pump() const {
    MSG msg;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A true result means the sheet has already handled the message, Tab and other dialog
            // keys included; dispatching it again would process it twice.
            if (m_sheet && PropSheet_IsDialogMessage(m_sheet, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
}

// Returns an empty string when there is no sheet or the picture could not be saved. The whole
// window tree is repainted first, so the picture shows the current state.
std::string OffsetPage::Screenshot(const std::string& name) {
    if (!m_sheet) return {};
    RedrawWindow(m_sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Pump();
    // The client area: without a window manager nobody draws the frame.
    RECT r = {};
    GetClientRect(m_sheet, &r);
    const win::WindowDC sheet(m_sheet);
    const std::string unixPath = std::string(ORV_SHOTS_DIR) + "/" + name + ".bmp";
    return testenv::SaveArea(sheet.get(), r, testenv::WinePath(unixPath)) ? unixPath : std::string();
}

}  // namespace host
