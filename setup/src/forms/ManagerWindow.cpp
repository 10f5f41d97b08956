// The printer and port manager window: the queues with their port and state,
// the default printer, the port of a queue (USB ports named by the printer
// attached there), network ports, the system's queue dialogs and deleting a
// queue with its driver. A watcher thread and the USB notifier keep it current.
#include "core/DialogFormat.h"
#include "forms/ManagerWindow.h"

#include <commctrl.h>
#include <shellapi.h>
#include <winspool.h>

#include <algorithm>

#include "engine/Removal.h"
#include "forms/ControlIds.h"
#include "forms/InstallLock.h"
#include "system/NameList.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "system/UsbPort.h"
#include "ui/Accessible.h"
#include "win/Handle.h"
#include "win/Process.h"
#include "win/Spooler.h"
#include "win/Text.h"

using core::TControlKind;

namespace {

// Keys for the language lookups in FormShow and LoadColumnTitles. The popup menu's captions are
// looked up under a section of their own.
constexpr wchar_t kSection[] = L"Controls.Manager";
constexpr wchar_t kMenuSection[] = L"Controls.Manager.pmPrinterOperate";
// SplitTitles cuts this at the bars. FormCreate reads parts 0 to 2 without a check, so the text
// must keep at least three parts.
constexpr wchar_t kDesignedColumnTitles[] = L"名称|端口|状态";
constexpr wchar_t kDesignedOnlineUsbCaption[] = L"Set the printer online on";
// In designed pixels, one width for each column of the queue list. They add up to 510 of the
// list's 532, so the columns fit beside its frame without a horizontal scroll bar.
constexpr int kColumnWidths[] = {280, 130, 100};
// The queue list ends at 8 + 532 = 540 and the port panel starts at 590, so a width of 556 leaves
// a 16 pixel margin and keeps the panel out of sight.
constexpr int kShownWidth = 556;  // the window's width while the port panel is hidden

// The shell's printer commands (PRINTACTION_ values of shellapi.h).
constexpr UINT kOpen = PRINTACTION_OPEN, kProperties = PRINTACTION_PROPERTIES,
               kDocumentDefaults = PRINTACTION_DOCUMENTDEFAULTS, kTestPage = PRINTACTION_TESTPAGE;

// Cuts at each bar and keeps empty parts: "a||c" gives "a", "" and "c", and a text without a bar
// comes back whole as one part. The result therefore has at least one entry, even for an empty
// text.
std::vector<std::wstring> SplitTitles(const std::wstring& titles) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = titles.find(L'|', start);
        parts.push_back(titles.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start));
        if (bar == std::wstring::npos) return parts;
        start = bar + 1;
    }
}

// The port names the spooler lists, in its order; empty when it cannot list them.
std::vector<std::wstring> EnumPortNames() {
    // The level 2 asked for here has to match the PORT_INFO_2W cast below. The records' string
    // pointers lead into the same buffer, so the names are copied out before the buffer goes at
    // the end of the function.
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPortsW(nullptr, 2, b, n, needed, &count);
    });
    std::vector<std::wstring> names;
    if (!bytes || bytes->empty()) return names;
    const auto* ports = reinterpret_cast<const PORT_INFO_2W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i)
        if (ports[i].pPortName) names.emplace_back(ports[i].pPortName);
    return names;
}

// The driver names of this program's environment, in the spooler's order.
std::vector<std::wstring> EnumDriverNames() {
    // Level 6 and DRIVER_INFO_6W belong together. The null server and environment ask for this
    // computer and for the environment of the running program, so drivers of another architecture
    // are not listed.
    DWORD count = 0;
    const auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) {
        return ::EnumPrinterDriversW(nullptr, nullptr, 6, b, n, needed, &count);
    });
    std::vector<std::wstring> names;
    if (!bytes || bytes->empty()) return names;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_6W*>(bytes->data());
    for (DWORD i = 0; i < count; ++i)
        if (drivers[i].pName) names.emplace_back(drivers[i].pName);
    return names;
}

// The current time in the user's short time format.
std::wstring ShortTime() {
    // GetTimeFormatW returns 0 when it fails, and the caller then gets an empty text.
    // PrinterChanged still records the flags in that case.
    wchar_t text[64] = {};
    return ::GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, nullptr, nullptr, text, 64) > 0 ? text : L"";
}

// Pads with zeros to eight digits, so 0x100 becomes "00000100". Eight digits and the terminator
// fit the 16 characters with room to spare.
std::wstring Hex8(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"%08X", static_cast<unsigned>(value));
    return text;
}

// Without a picture (image below 0) LVIF_IMAGE stays out of the mask and the list ignores iImage.
// The port and driver lists use it so; the queue list passes a picture index.
void AddRow(HWND listView, int row, const std::wstring& caption, int image = -1) {
    LVITEMW item = {LVIF_TEXT};
    if (image >= 0) item.mask |= LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    // The structure wants a writable pointer, but an insert only reads the text, so the cast does
    // not let the caller's string be changed.
    item.pszText = const_cast<wchar_t*>(caption.c_str());
    ListView_InsertItem(listView, &item);
}

void SetRowText(HWND listView, int row, int column, const std::wstring& text) {
    ListView_SetItemText(listView, row, column, const_cast<wchar_t*>(text.c_str()));
}

// Reads column 0. Text beyond 1023 characters is cut.
std::wstring RowText(HWND listView, int row) {
    wchar_t text[1024] = {};
    ListView_GetItemText(listView, row, 0, text, 1024);
    return text;
}

// Redrawing a list is suspended while it is rebuilt.
class TNoRedraw {
public:
    // Lives in a block around a rebuild. The destructor turns drawing on again on each way out,
    // also by an exception, and invalidates the control because what changed meanwhile was not
    // painted.
    explicit TNoRedraw(HWND control) : m_control(control) { ::SendMessageW(m_control, WM_SETREDRAW, FALSE, 0); }
    ~TNoRedraw() {
        ::SendMessageW(m_control, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(m_control, nullptr, TRUE);
    }
    // A copy would switch drawing back on when it ended, while the first object's rebuild was
    // still going on.
    TNoRedraw(const TNoRedraw&) = delete;
    TNoRedraw& operator=(const TNoRedraw&) = delete;

private:
    HWND m_control;
};

// The drop-down list is made as wide as its longest entry (a port with the
// description of the printer attached there), never narrower than the box.
void FitDroppedWidth(HWND combo) {
    // Stays 0 when no device context is to be had or the box is empty. The maximum taken at the
    // end then leaves the list as wide as the box.
    int widest = 0;
    if (const win::WindowDC dc(combo); dc) {
        // Text is measured in the font selected into the device context, which is not the box's
        // own font until it is put there.
        const win::SelectedObject font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
        const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // A negative length is an error and 0 an empty entry; neither can widen the list.
            const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
            if (length <= 0) continue;
            // CB_GETLBTEXT writes a terminator that the length leaves out, hence the extra
            // character.
            std::wstring text(static_cast<size_t>(length) + 1, L'\0');
            const LRESULT copied = ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
            SIZE extent{};
            if (copied > 0 && ::GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(copied), &extent))
                widest = std::max<int>(widest, extent.cx);
        }
    }
    // The box's full width is the lower limit. With a widest entry of 300, a scroll bar of 17 and
    // an edge of 2, the list needs 300 + 17 + 8 + 8 = 333; in a box of 278 it becomes 333 wide,
    // while a widest entry of 100 would leave it at 278.
    RECT box{};
    ::GetWindowRect(combo, &box);
    // Room for the list's border, its scroll bar and the item's margins.
    const int wanted = widest + ::GetSystemMetrics(SM_CXVSCROLL) + 4 * ::GetSystemMetrics(SM_CXEDGE) + 8;
    ::SendMessageW(combo, CB_SETDROPPEDWIDTH, std::max<int>(wanted, box.right - box.left), 0);
}

// The shell's printer command, bound at the first use: the shell library is
// not loaded at start.
using TInvokePrinterCommand = BOOL(WINAPI*)(HWND, UINT, LPCWSTR, LPCWSTR, BOOL);
// Returns the bound function or throws, never null, so callers can call the result directly. The
// library handle is static as well: the function pointer is good only while the library stays
// loaded.
TInvokePrinterCommand ShellPrinterCommand() {
    static win::Library shell;
    static TInvokePrinterCommand invoke = nullptr;
    if (!invoke) {
        // The library and the function are remembered separately. If only the lookup failed, the
        // next call tries that again without loading the library a second time.
        if (!shell) shell = win::LoadSystemLibrary(L"shell32.dll");
        if (!shell) {
            // Taken before the message is put together, since the calls made for the text may
            // overwrite the thread's last error.
            const DWORD e = ::GetLastError();
            throw core::EOSError(e, L"shell32.dll: " + win::systemErrorText(e));
        }
        invoke = win::GetProc<TInvokePrinterCommand>(shell.get(), "SHInvokePrinterCommandW");
        if (!invoke) {
            const DWORD e = ::GetLastError();
            throw core::EOSError(e, L"shell32.dll -> SHInvokePrinterCommandW: " + win::systemErrorText(e));
        }
    }
    return invoke;
}

}  // namespace

// Each menu entry ties a name, a designed caption and the command id that OnCommand switches on.
// The name is also how FormShow takes an entry out. The port dialogs are given as factories and
// not made here.
TFormManager::TFormManager(TWindowsInfo windows, TChangeSourceFactory changes)
    : m_windows(windows),
      m_changeSource(std::move(changes)),
      m_pmPrinterOperate({
          {L"mniViewJobs", L"View Jobs", IDM_MGR_VIEW_JOBS},
          {L"mniSetAsDefault", L"Set As Default Printer", IDM_MGR_SET_AS_DEFAULT},
          {L"mniOpenProperty", L"Open Property", IDM_MGR_OPEN_PROPERTY},
          {L"mniOpenDocumentDefaults", L"Open Document Defaults", IDM_MGR_OPEN_DOCUMENT_DEFAULTS},
          {L"mniPrintTestPage", L"Print test page", IDM_MGR_PRINT_TEST_PAGE},
          {L"mniDelete", L"Delete", IDM_MGR_DELETE},
      }),
      m_addNetPort([this] { return std::make_unique<TFormAddNetPort>(m_slSystemPorts); }),
      m_addPort([] { return std::make_unique<TFormAddPort>(); }) {}

// The watcher's callback uses m_changesLock, the pending trail and Post, so it must end while
// those members still exist. When WM_DESTROY has already released it, this does nothing.
TFormManager::~TFormManager() { m_tDetectPrinter.reset(); }

// The designed width of 585 is what the window is made with; FormShow narrows it to kShownWidth
// while the port panel is hidden.
ui::TFormDesign TFormManager::Design() const {
    return {ui::TFormKind::Dialog, L"Printer Manager", 585, 394, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU};
}

void TFormManager::CreateControls() {
    // Positions and sizes are designed pixels, and the names are what Control() is asked for
    // later. Entries without WS_VISIBLE start hidden; ApplyRowClickRule brings up those that need
    // a selected queue. The port box has no CBS_SORT, because its entries must stay in the order
    // of m_slSystemPorts. Its height of 300 includes the dropped list.
    const ui::TControlSpec controls[] = {
        {L"lvSystemPrinters", TControlKind::Other, WC_LISTVIEWW, L"",
         WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS, 8, 8, 532, 292,
         IDC_MGR_LV_SYSTEM_PRINTERS, WS_EX_CLIENTEDGE},
        // The driver view takes the queue list's place; nothing switches to it.
        {L"lvPrinterDrivers", TControlKind::Other, WC_LISTVIEWW, L"",
         WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 8, 8, 532, 292, IDC_MGR_LV_PRINTER_DRIVERS,
         WS_EX_CLIENTEDGE},
        {L"lblPrinterPort", TControlKind::Label, L"STATIC", L"Current Printer Port:  ",
         WS_VISIBLE | SS_NOTIFY | SS_LEFTNOWORDWRAP, 8, 315, 136, 16, IDC_MGR_LBL_PRINTER_PORT},
        {L"cbbPrinterPort", TControlKind::Other, WC_COMBOBOXW, L"",
         WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 146, 311, 278, 300, IDC_MGR_CBB_PRINTER_PORT},
        {L"btnAddPort", TControlKind::Button, L"BUTTON", L"Add Net Port", WS_VISIBLE | WS_TABSTOP, 430, 309, 110, 26,
         IDC_MGR_BTN_ADD_PORT},
        // The bottom panel.
        {L"chkSetDefaultPrinter", TControlKind::CheckBox, L"BUTTON", L"Set as default printer",
         WS_TABSTOP | BS_AUTOCHECKBOX, 8, 356, 210, 18, IDC_MGR_CHK_SET_DEFAULT_PRINTER},
        {L"chkSetOnlineUSBSameTime", TControlKind::CheckBox, L"BUTTON", kDesignedOnlineUsbCaption,
         WS_TABSTOP | BS_AUTOCHECKBOX, 222, 356, 100, 18, IDC_MGR_CHK_SET_ONLINE_USB_SAME_TIME},
        {L"edtOperationNotice", TControlKind::Edit, L"EDIT", L"", ES_READONLY | ES_AUTOHSCROLL, 222, 354, 100, 22,
         IDC_MGR_EDT_OPERATION_NOTICE, WS_EX_CLIENTEDGE},
        {L"btnRefresh", TControlKind::Button, L"BUTTON", L"Refresh", WS_TABSTOP, 222, 350, 100, 28, IDC_MGR_BTN_REFRESH},
        {L"btnSet", TControlKind::Button, L"BUTTON", L"Set Default", WS_TABSTOP | BS_DEFPUSHBUTTON, 330, 350, 100, 28,
         IDC_MGR_BTN_SET},
        {L"btnClose", TControlKind::Button, L"BUTTON", L"Close", WS_VISIBLE | WS_TABSTOP, 440, 350, 100, 28,
         IDC_MGR_BTN_CLOSE},
        // The port panel, right of what the window shows.
        {L"pnlPortManager", TControlKind::Other, L"STATIC", L"", SS_ETCHEDFRAME, 590, 8, 180, 378, IDC_MGR_PNL_PORT_MANAGER},
        {L"lvPorts", TControlKind::Other, WC_LISTVIEWW, L"", WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
         596, 14, 168, 330, IDC_MGR_LV_PORTS, WS_EX_CLIENTEDGE},
        {L"chkOnlyShowThisPort", TControlKind::CheckBox, L"BUTTON", L"Show printers of this port only",
         WS_TABSTOP | BS_AUTOCHECKBOX, 596, 350, 168, 30, IDC_MGR_CHK_ONLY_SHOW_THIS_PORT},
    };
    for (const auto& c : controls) AddControl(c);
    AddComponent(L"pmPrinterOperate", TControlKind::NonVisual);
    AddComponent(L"ilLarge", TControlKind::NonVisual);
    AddComponent(L"ilSmall", TControlKind::NonVisual);
    AddComponent(L"tmrAutoRefreshPrinters", TControlKind::NonVisual);
    AddComponent(L"tmrAutoRefreshPorts", TControlKind::NonVisual);
    // What a screen reader calls the boxes without a caption of their own: the
    // printers' list by the window's title, the port box by the label before it.
    ui::NameAfter(Control(L"lvSystemPrinters"), Handle());
    ui::NameAfter(Control(L"cbbPrinterPort"), Control(L"lblPrinterPort"));
}

// Sets up what does not depend on the language or on the spooler's present state: columns,
// pictures and the USB notifier. FormShow does the rest.
void TFormManager::FormCreate() {
    ::SendMessageW(Control(L"chkSetDefaultPrinter"), BM_SETCHECK, BST_CHECKED, 0);
    ::SendMessageW(Control(L"cbbPrinterPort"), CB_SETMINVISIBLE, 20, 0);

    HWND printers = Control(L"lvSystemPrinters");
    ListView_SetExtendedListViewStyle(printers, LVS_EX_FULLROWSELECT);
    LoadQueueStateImages();
    const std::vector<std::wstring> titles = SplitTitles(kDesignedColumnTitles);
    // These titles are the fallback. LoadColumnTitles replaces them by column number when the
    // language has its own.
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW col = {LVCF_WIDTH | LVCF_TEXT};
        col.cx = Scale(kColumnWidths[i]);
        col.pszText = const_cast<wchar_t*>(titles[i].c_str());
        ListView_InsertColumn(printers, i, &col);
    }
    const std::pair<const wchar_t*, const wchar_t*> singleColumns[] = {{L"lvPorts", L"Name"},
                                                                       {L"lvPrinterDrivers", L"Printer Drivers"}};
    for (const auto& [name, title] : singleColumns) {
        HWND list = Control(name);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        LVCOLUMNW col = {LVCF_WIDTH | LVCF_TEXT};
        // The name is compared as a wstring because comparing two literals directly would compare
        // their addresses. The widths 140 and 500 are repeated in DpiChanged and must be changed
        // in both places.
        col.cx = Scale(name == std::wstring(L"lvPorts") ? 140 : 500);
        col.pszText = const_cast<wchar_t*>(title);
        ListView_InsertColumn(list, 0, &col);
    }
    ::ShowWindow(Control(L"pnlPortManager"), SW_HIDE);

    // Its arrival and removal handlers are attached in FormShow.
    m_USBPort = std::make_unique<ui::TComponentUSB>(true);
}

// Runs at creation and again after each change of resolution, since the pictures are made for one
// pixel size: 32 and 16 designed pixels, scaled.
void TFormManager::LoadQueueStateImages() {
    // The list shares them (LVS_SHAREIMAGELISTS): the old ones go once it has the new.
    auto large = MakeQueueStateImages(Scale(32)), small = MakeQueueStateImages(Scale(16));
    HWND printers = Control(L"lvSystemPrinters");
    ListView_SetImageList(printers, large.get(), LVSIL_NORMAL);
    ListView_SetImageList(printers, small.get(), LVSIL_SMALL);
    m_ilLarge = std::move(large);
    m_ilSmall = std::move(small);
}

// A list view keeps its column widths in real pixels, so they are set anew from the designed ones.
// Widths the user dragged are lost by this.
void TFormManager::DpiChanged() {
    LoadQueueStateImages();
    for (int i = 0; i < 3; ++i) ListView_SetColumnWidth(Control(L"lvSystemPrinters"), i, Scale(kColumnWidths[i]));
    ListView_SetColumnWidth(Control(L"lvPorts"), 0, Scale(140));
    ListView_SetColumnWidth(Control(L"lvPrinterDrivers"), 0, Scale(500));
}

// Replaces the titles by position and leaves the widths alone, as the mask holds LVCF_TEXT only.
// "A|B" renames the first two columns and leaves the third; a fourth part is ignored.
void TFormManager::LoadColumnTitles() {
    const std::wstring titles = g_LangOptions.GetOptionString(kSection, L"lvSystemPrintersTitles", core::kNoKeyMarker);
    if (titles == core::kNoKeyMarker) return;  // the designed titles stay
    const std::vector<std::wstring> parts = SplitTitles(titles);
    HWND printers = Control(L"lvSystemPrinters");
    for (size_t i = 0; i < parts.size() && i < 3; ++i) {
        LVCOLUMNW col = {LVCF_TEXT};
        col.pszText = const_cast<wchar_t*>(parts[i].c_str());
        ListView_SetColumn(printers, static_cast<int>(i), &col);
    }
}

// The order matters. Captions come first, because the port list builds on the USB check box's
// caption. Ports come before queues, because selecting a queue looks its port up in
// m_slSystemPorts. The watcher starts last, when the lists are filled.
void TFormManager::FormShow() {
    // Plugging in and unplugging are handled alike: the whole port list is read again, along with
    // the descriptions of the attached printers.
    auto refreshPorts = [this](ui::TComponentUSB&) { tmrAutoRefreshPortsTimer(); };
    m_USBPort->OnUSBArrival = refreshPorts;
    m_USBPort->OnUSBRemove = refreshPorts;

    // Only the width changes here; the height is passed back as measured and the position stays.
    // It comes before the centring below, which should work with the final size.
    if (!::IsWindowVisible(Control(L"pnlPortManager"))) {
        RECT r{};
        ::GetWindowRect(Handle(), &r);
        ::SetWindowPos(Handle(), nullptr, 0, 0, Scale(kShownWidth), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // There is nothing to centre over when this window is itself the main window or there is none.
    if (ui::TForm* main = ui::Application().MainForm(); main && main != this) CenterOver(main->Handle());

    // The check box's caption is rebuilt from its prefix below: start from the designed one.
    ::SetWindowTextW(Control(L"chkSetOnlineUSBSameTime"), kDesignedOnlineUsbCaption);
    g_LangOptions.LoadControlsCaption(*this, kSection);
    m_pmPrinterOperate.Reset();
    g_LangOptions.LoadMenuCaption(m_pmPrinterOperate, kMenuSection);
    LoadColumnTitles();
    // At this point the caption is the bare prefix. It is kept as the hint because
    // RefreshSystemPorts overwrites the caption with the prefix and a port, as in "Set the printer
    // online on USB001". This must therefore stay ahead of the first RefreshSystemPorts.
    SetHint(L"chkSetOnlineUSBSameTime", Text(Control(L"chkSetOnlineUSBSameTime")));

    // Mode 0 is the queue list. The refresh timer's handler and the Delete command choose between
    // queues and drivers by this value.
    m_iViewMode = 0;
    RefreshSystemPorts();
    if (ListView_GetItemCount(Control(L"lvPorts")) > 0) SelectRow(L"lvPorts", 0);

    // Also sets m_iDefaultPrinter to the default queue's row. It is -1 when the default queue is
    // not in the list, for instance a connection to another computer, and then the first row is
    // selected.
    RefreshSystemPrinters();
    if (ListView_GetItemCount(Control(L"lvSystemPrinters")) > 0)
        SelectRow(L"lvSystemPrinters", m_iDefaultPrinter >= 0 ? m_iDefaultPrinter : 0);

    RefreshPrinterDrivers();
    // Focus moves once the window is shown and active.
    Post([this] { ::SetFocus(Control(L"lvSystemPrinters")); });
    // ApplyRowClickRule still shows these two, but at zero width they take no room and draw
    // nothing. The height is kept.
    for (const wchar_t* zeroWidth : {L"chkSetOnlineUSBSameTime", L"edtOperationNotice"}) {
        HWND control = Control(zeroWidth);
        RECT r{};
        ::GetClientRect(control, &r);
        ::SetWindowPos(control, nullptr, 0, 0, 0, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (m_windows.WinVer < 60) m_pmPrinterOperate.Remove(L"mniPrintTestPage");

    // One watcher for the life of the window, started at the first show.
    if (!m_tDetectPrinter) {
        // The callback only records the change and posts; the lists are rebuilt later, when the
        // window handles the posted call.
        m_tDetectPrinter = std::make_unique<TPrinterChangeWatcher>(m_changeSource(), [this](DWORD flags) { PrinterChanged(flags); });
        m_tDetectPrinter->Start();
    }
}

// --- the lists ---------------------------------------------------------------------

void TFormManager::RefreshOnlineUSBPorts() {
    // Emptied before the query, so a failure leaves no descriptions of printers that may have been
    // unplugged since.
    m_slOnlineUSBPort.clear();
    std::vector<TAttachedUsbPrinter> attached;
    try {
        attached = AttachedUsbPrinters();
    } catch (const core::EOSError&) {
        // Without the USB support library the manager works on, without
        // descriptions; the user hears of it once.
        if (m_bUsbLibraryReported) return;
        // Set before the throw: the first failure reaches RefreshSystemPorts, which shows it, and
        // later ones return quietly above with an empty list. Other kinds of exception are not
        // held back here.
        m_bUsbLibraryReported = true;
        throw;
    }
    for (const auto& printer : attached) m_slOnlineUSBPort.emplace_back(printer.Port, printer.Printer.description);
}

// An empty result means that no attached printer with a description was found at the port, and
// callers take it as "nothing attached there". If a port is listed twice, the first entry counts.
std::wstring TFormManager::OnlineUsbDescription(const std::wstring& port) const {
    for (const auto& [name, description] : m_slOnlineUSBPort)
        if (CompareNames(name, port) == 0) return description;
    return {};
}

// Reads the ports anew and keeps three things in step: row i of lvPorts, entry i of the port box
// and m_slSystemPorts[i] are the same port. Code that turns a selection into a port name relies on
// that, so none of them may be sorted or filtered alone.
void TFormManager::RefreshSystemPorts() {
    // Becomes the row of the first port with an attached printer found below. ApplyRowClickRule
    // shows the online check box only when this is 0 or more.
    m_iOnlineUsbPortTag = -1;
    HWND ports = Control(L"lvPorts"), combo = Control(L"cbbPrinterPort"), online = Control(L"chkSetOnlineUSBSameTime");
    const int selectedPortRow = SelectedRow(L"lvPorts");
    TNoRedraw noRedraw(ports);

    try {
        RefreshOnlineUSBPorts();
    } catch (...) {
        // The error is shown and the rebuild goes on, so a failed USB query does not cost the user
        // the port list.
        ui::ShowCurrentError(Handle());
    }
    ::SendMessageW(online, BM_SETCHECK, m_slOnlineUSBPort.empty() ? BST_UNCHECKED : BST_CHECKED, 0);
    ::ShowWindow(online, m_slOnlineUSBPort.empty() ? SW_HIDE : SW_SHOW);

    std::vector<std::wstring> names = EnumPortNames();
    // The chosen port is remembered by name while m_slSystemPorts still holds the old list the
    // index belongs to. If "USB002" was entry 3 and a new port sorts before it, it is found again
    // as entry 4. The entry's own text would not do, as it may carry a description.
    const int comboIndex = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    const std::wstring comboPort =
        comboIndex >= 0 && comboIndex < static_cast<int>(m_slSystemPorts.size()) ? m_slSystemPorts[comboIndex] : L"";

    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    // Deleting rows sends notifications. OnNotify drops them while this flag is set, so the
    // selection handlers do not act on a list that is half gone.
    m_bRebuilding = true;
    ListView_DeleteAllItems(ports);
    m_bRebuilding = false;
    SortNames(names);
    m_slSystemPorts = std::move(names);

    // Taken from the hint and not from the caption, which already ends in a port after an earlier
    // pass; the ports would otherwise pile up behind one another.
    const std::wstring prefix = Hint(L"chkSetOnlineUSBSameTime");
    for (size_t i = 0; i < m_slSystemPorts.size(); ++i) {
        const std::wstring& port = m_slSystemPorts[i];
        const int row = static_cast<int>(i);
        AddRow(ports, row, port);
        // Names without "USB" in capitals, such as "LPT1:", are not looked up and are listed bare.
        const std::wstring description = port.find(L"USB") != std::wstring::npos ? OnlineUsbDescription(port) : L"";
        if (!description.empty()) {
            // Made for display only, in the form "USB001  [... description]". m_slSystemPorts
            // keeps the bare "USB001", which is what btnSetClick hands to SetPrinterPort.
            const std::wstring caption = port + L"  [" + g_strInstaller.HasConnectPrinter + L" " + description + L"]";
            SetRowText(ports, row, 0, caption);
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
            // The first port with an attached printer names the check box; later ones leave it as
            // it is.
            if (m_iOnlineUsbPortTag < 0) {
                ::SetWindowTextW(online, (prefix + L" " + port).c_str());
                m_iOnlineUsbPortTag = row;
            }
        } else {
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(port.c_str()));
        }
    }
    // Measures the entries, so it has to follow the loop that adds them.
    FitDroppedWidth(combo);
    ::SendMessageW(combo, CB_SETCURSEL, comboPort.empty() ? -1 : IndexOfName(m_slSystemPorts, comboPort), 0);
    // This list's selection comes back by row number, the box's by name. If the list has become
    // too short, no row is selected.
    if (selectedPortRow >= 0 && selectedPortRow < ListView_GetItemCount(ports)) SelectRow(L"lvPorts", selectedPortRow);
}

// Rebuilds the queue list, sets m_iDefaultPrinter and restores the selected row. The mutex is
// recursive, so a nested call on the same thread does not lock itself out.
void TFormManager::RefreshSystemPrinters() {
    const std::lock_guard<std::recursive_mutex> lock(m_cs);
    HWND printers = Control(L"lvSystemPrinters");
    const int selected = SelectedRow(L"lvSystemPrinters");
    std::vector<std::wstring> names = EnumPrinterNames();
    {
        TNoRedraw noRedraw(printers);
        m_bRebuilding = true;
        ListView_DeleteAllItems(printers);
        m_bRebuilding = false;

        // Put in capitals like each queue name below, so the two are compared without regard to
        // case. It is empty when there is no default printer, and the check below then marks none.
        const std::wstring defaultName = UpperText(DefaultPrinterName());
        m_iDefaultPrinter = -1;
        SortNames(names);

        // The port the list is limited to, when the port panel asks for it.
        std::wstring onlyPort;
        // Both are needed, the ticked box and a selected port row. Otherwise onlyPort stays empty
        // and queues on any port are listed.
        const int portRow = SelectedRow(L"lvPorts");
        if (::SendMessageW(Control(L"chkOnlyShowThisPort"), BM_GETCHECK, 0, 0) == BST_CHECKED && portRow >= 0 &&
            portRow < static_cast<int>(m_slSystemPorts.size()))
            onlyPort = UpperText(m_slSystemPorts[portRow]);

        // Counts listed rows, not names. With "Alpha", "Fax" and "Zebra", Fax is passed over and
        // Zebra becomes row 1 although it is name 2.
        int row = 0;
        for (const auto& name : names) {
            const std::wstring upper = UpperText(name);
            // Fax queues and connections to other computers' queues are not ours to manage.
            if (upper == L"FAX" || name.rfind(L"\\\\", 0) == 0) continue;
            // A queue whose details cannot be read, for example one deleted since the names were
            // listed, is left out.
            const auto info = ReadPrinterInfo2(name);
            if (!info) continue;
            if (!onlyPort.empty() && UpperText(info->PortName) != onlyPort) continue;
            const bool isDefault = !defaultName.empty() && upper == defaultName;
            const bool offline = (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) != 0;
            // The index is a sum of offsets, so each mix of network, default and offline has its
            // own picture. A local default queue that is offline gets 0 + kQueueImageDefault +
            // kQueueImageOffline. The pictures from MakeQueueStateImages must lie in this order.
            const int image = (info->ServerName.empty() ? 0 : kQueueImageNetwork) + (isDefault ? kQueueImageDefault : 0) +
                              (offline ? kQueueImageOffline : 0);
            AddRow(printers, row, name, image);
            SetRowText(printers, row, 1, info->PortName);
            SetRowText(printers, row, 2, offline ? g_strInstaller.PrinterStatusOffline : g_strInstaller.PrinterStatusOnline);
            if (isDefault) m_iDefaultPrinter = row;
            ++row;
        }
    }
    // Done after the flag is cleared, so the notification gets through and
    // lvSystemPrintersSelectItem takes up the name and port of the queue now in that row.
    if (selected >= 0 && selected < ListView_GetItemCount(printers)) SelectRow(L"lvSystemPrinters", selected);
    // When no row could be selected again, no notification has arrived to hide the buttons, since
    // those of the deletion were dropped. This call brings them in line.
    ApplyRowClickRule();
}

// Unlike the other two lists this one keeps the spooler's order. Its selection, too, is restored
// by row number.
void TFormManager::RefreshPrinterDrivers() {
    HWND drivers = Control(L"lvPrinterDrivers");
    const int selected = SelectedRow(L"lvPrinterDrivers");
    const std::vector<std::wstring> names = EnumDriverNames();
    {
        TNoRedraw noRedraw(drivers);
        m_bRebuilding = true;
        ListView_DeleteAllItems(drivers);
        m_bRebuilding = false;
        for (size_t i = 0; i < names.size(); ++i) AddRow(drivers, static_cast<int>(i), names[i]);
    }
    if (selected >= 0 && selected < ListView_GetItemCount(drivers)) SelectRow(L"lvPrinterDrivers", selected);
}

// Gives -1 when nothing is selected, which callers test for with >= 0.
int TFormManager::SelectedRow(const wchar_t* listView) const {
    return ListView_GetNextItem(Control(listView), -1, LVNI_SELECTED);
}

// Selecting a row that was not selected sends LVN_ITEMCHANGED before this returns, so the handlers
// in OnNotify have run by then. Focus goes with the selection so that the arrow keys carry on from
// this row.
void TFormManager::SelectRow(const wchar_t* listView, int row) {
    HWND list = Control(listView);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, row, FALSE);
}

// --- selection -----------------------------------------------------------------------

void TFormManager::lvSystemPrintersSelectItem(int row) {
    // Column 0 holds the plain queue name, and this copy is what the buttons and menu commands act
    // on.
    m_strSelectPrinter = RowText(Control(L"lvSystemPrinters"), row);
    const auto info = ReadPrinterInfo2(m_strSelectPrinter);
    // -1 when the queue cannot be read or its port is not in the list. The port box then shows no
    // choice, and btnSetClick leaves the port alone.
    const int port = info ? IndexOfName(m_slSystemPorts, info->PortName) : -1;
    ::SendMessageW(Control(L"cbbPrinterPort"), CB_SETCURSEL, port, 0);
    lvSystemPrintersClick();
}

void TFormManager::lvSystemPrintersClick() { ApplyRowClickRule(); }

// Makes the bottom controls and the popup menu follow the selection. It only reads the present
// state, so it can be called at any time and as often as wanted.
void TFormManager::ApplyRowClickRule() {
    const bool selected = SelectedRow(L"lvSystemPrinters") >= 0;
    const int show = selected ? SW_SHOW : SW_HIDE;
    ::ShowWindow(Control(L"btnSet"), show);
    ::ShowWindow(Control(L"chkSetDefaultPrinter"), show);
    ::ShowWindow(Control(L"edtOperationNotice"), show);
    ::ShowWindow(Control(L"chkSetOnlineUSBSameTime"), selected && m_iOnlineUsbPortTag >= 0 ? SW_SHOW : SW_HIDE);
    m_bPrinterMenuAttached = selected;
}

void TFormManager::lvSystemPrintersDblClick() {
    if (SelectedRow(L"lvSystemPrinters") >= 0) InvokePrinterCommand(kProperties, m_strSelectPrinter);
}

// --- the buttons, the label and the menu ----------------------------------------------

void TFormManager::btnSetClick() {
    // Applies the default printer, the port and then the online state, in that order, and reads
    // the list again at the end to show the outcome.
    if (m_strSelectPrinter.empty()) return;
    if (::SendMessageW(Control(L"chkSetDefaultPrinter"), BM_GETCHECK, 0, 0) == BST_CHECKED)
        ::SetDefaultPrinterW(m_strSelectPrinter.c_str());
    // With no port chosen, only the default printer changes.
    const int port = static_cast<int>(::SendMessageW(Control(L"cbbPrinterPort"), CB_GETCURSEL, 0, 0));
    // The index picks the bare name from m_slSystemPorts, not the box's text, which may have a
    // description attached.
    if (port >= 0 && port < static_cast<int>(m_slSystemPorts.size())) {
        SetPrinterPort(m_strSelectPrinter, m_slSystemPorts[port]);
        // The port is read back instead of taken from the box, so the queue is set online only
        // when the port it really has now has a printer attached.
        if (!OnlineUsbDescription(GetPrinterPort(m_strSelectPrinter)).empty()) SetPrinterOnline(m_strSelectPrinter, true);
    }
    RefreshSystemPrinters();
}

// Switches the label's hint on or off. TakePrinterChanges collects the trail of spooler changes in
// that hint. The selected queue is set online as well.
void TFormManager::lblPrinterPortDblClick() {
    SetShowHint(L"lblPrinterPort", !ShowsHint(L"lblPrinterPort"));
    SetPrinterOnline(m_strSelectPrinter, true);
}

// The ports are read again however the dialog ended, so a port added there appears at once.
void TFormManager::btnAddPortClick() {
    m_addNetPort.Get().ShowModal();
    RefreshSystemPorts();
}

void TFormManager::btnCloseClick() { Close(); }

// The menu commands and the double click go through here. An empty name does nothing; if the
// shell's function cannot be bound, ShellPrinterCommand throws.
void TFormManager::InvokePrinterCommand(UINT action, const std::wstring& printer) {
    if (printer.empty()) return;
    // Not modal: the system's window lives on its own.
    ShellPrinterCommand()(Handle(), action, printer.c_str(), nullptr, FALSE);
}

void TFormManager::mniViewJobsClick() { InvokePrinterCommand(kOpen, m_strSelectPrinter); }
void TFormManager::mniOpenPropertyClick() { InvokePrinterCommand(kProperties, m_strSelectPrinter); }
void TFormManager::mniOpenDocumentDefaultsClick() { InvokePrinterCommand(kDocumentDefaults, m_strSelectPrinter); }
void TFormManager::mniPrintTestPageClick() { InvokePrinterCommand(kTestPage, m_strSelectPrinter); }
void TFormManager::mniDeleteClick() { DeleteSelected(m_iViewMode); }

void TFormManager::mniSetAsDefaultClick() {
    ::SetDefaultPrinterW(m_strSelectPrinter.c_str());
    RefreshSystemPrinters();
}

// Mode 0 removes the selected queue and its driver, mode 1 the selected driver. The user is asked
// before the install lock is taken, so an unanswered question does not hold up other installs.
void TFormManager::DeleteSelected(int mode) {
    const std::wstring& name = mode == 0 ? m_strSelectPrinter : m_strSelectDriver;
    if (name.empty()) return;
    const std::wstring question = (mode == 0 ? g_strInstaller.DeletePrinterPrompt : g_strInstaller.UnInstallDriverPrompt) + name;
    if (::MessageBoxW(Handle(), question.c_str(), g_strInstaller.NoticeTitle.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    auto tell = [this](const std::wstring& text, const std::wstring& caption, UINT icon) {
        ::MessageBoxW(Handle(), text.c_str(), caption.c_str(), MB_OK | icon);
    };
    // An install or removal running elsewhere keeps this one out until it has ended.
    if (!TakeInstallLockForWindow(m_installLock, Handle())) return;
    // Gives the lock back on each way out from here: the early return of the driver branch, the
    // end of the function, or an exception. The result boxes are still shown under the lock.
    struct TRelease {
        TInstallMutex& lock;
        ~TRelease() { lock.Release(); }
    } release{m_installLock};

    if (mode == 1) {
        // A copy, because name refers to m_strSelectDriver, which a change of selection rewrites.
        const std::wstring driver = name;
        const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // Only success is told here. The driver list is read again either way.
        const bool deleted = DelSpecPrnDrv(MakeRemovalContext(), driver);
        ::SetCursor(old);
        if (deleted) tell(g_strInstaller.DeletePrinterSucceed, g_strInstaller.NoticeTitle, MB_ICONINFORMATION);
        RefreshPrinterDrivers();
        return;
    }

    // A copy, because name refers to m_strSelectPrinter. The watcher reports the deletion, and the
    // refresh that follows can select another row and rewrite that member while a result box is
    // open.
    const std::wstring queue = name;
    bool deleteDriver = true;
    // The printer UI runs and the spooler is given time: this takes a while.
    const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const TRemovalResult result = DeletePrinterAndDriver(MakeRemovalContext(), queue, deleteDriver);
    ::SetCursor(old);
    switch (result) {
    case TRemovalResult::Deleted:
        tell(g_strInstaller.DeletePrinterSucceed, g_strInstaller.NoticeTitle, MB_ICONINFORMATION);
        break;
    case TRemovalResult::QueuePrinting:
        tell(g_strInstaller.DeletePrinterIsPrinting, g_strInstaller.ErrorTitle, MB_ICONERROR);
        break;
    case TRemovalResult::QueueNotDeleted:
        tell(g_strInstaller.DeletePrinterError, g_strInstaller.ErrorTitle, MB_ICONERROR);
        break;
    // Told as a notice and not as an error, unlike the outcomes above in which the queue was not
    // deleted.
    case TRemovalResult::DriverStays:
        tell(g_strInstaller.DeletePrinterDriverError, g_strInstaller.NoticeTitle, MB_ICONINFORMATION);
        break;
    case TRemovalResult::NameNotPassable:
        tell(core::FormatDialogText(g_strInstaller.NameNotPassable, {queue}), g_strInstaller.ErrorTitle, MB_ICONERROR);
        break;
    }
    // Read before the refresh so that a neighbour can be selected afterwards. If row 4 of five was
    // deleted, four rows remain, 4 is out of range and row 3 is taken. If row 1 was deleted, the
    // queue that moved up into it is taken.
    const int row = SelectedRow(L"lvSystemPrinters");
    RefreshSystemPrinters();
    RefreshPrinterDrivers();
    const int rows = ListView_GetItemCount(Control(L"lvSystemPrinters"));
    if (row >= 0 && rows > 0) SelectRow(L"lvSystemPrinters", row < rows ? row : rows - 1);
}

void TFormManager::tmrAutoRefreshPortsTimer() { RefreshSystemPorts(); }

void TFormManager::tmrAutoRefreshPrintersTimer() {
    if (m_iViewMode == 0)
        RefreshSystemPrinters();
    else
        RefreshPrinterDrivers();
}

// --- spooler changes -----------------------------------------------------------------------

void TFormManager::PrinterChanged(DWORD flags) {
    // A burst of changes becomes one rebuild: only the first of them posts.
    const std::lock_guard<std::mutex> lock(m_changesLock);
    // Adds an entry such as " / 10:42 00000100". It is added even when a refresh is already
    // posted, so the trail misses none of a burst.
    m_strPendingTrail += L" / " + ShortTime() + L" " + Hex8(flags);
    if (m_bChangesPosted) return;
    // If posting fails the flag stays false and the next change tries again. The posted call has
    // to run later and not inside Post, because TakePrinterChanges takes the same lock, which is
    // not recursive.
    m_bChangesPosted = Post([this] { TakePrinterChanges(); });
}

void TFormManager::TakePrinterChanges() {
    // The trail is taken and the flag cleared under the lock, before the lists are read. A change
    // that comes during the refresh therefore posts a new one. The lock is not held while the list
    // is rebuilt, so the watcher does not wait for that.
    std::wstring trail;
    {
        const std::lock_guard<std::mutex> lock(m_changesLock);
        trail.swap(m_strPendingTrail);
        m_bChangesPosted = false;
    }
    RefreshSystemPrinters();
    SetHint(L"lblPrinterPort", Hint(L"lblPrinterPort") + trail);
}

// --- messages ---------------------------------------------------------------------------

LRESULT TFormManager::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CONTEXTMENU: {
        // With no queue selected, or for another control, the message goes on to the base class.
        if (reinterpret_cast<HWND>(wp) != Control(L"lvSystemPrinters") || !m_bPrinterMenuAttached) break;
        // The halves are signed: on a monitor left of or above the main one, coordinates are
        // negative, and 0xFFF6 has to be read as -10, not 65526.
        POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (lp == -1) {  // from the keyboard: at the selected row
            RECT r{};
            ListView_GetItemRect(Control(L"lvSystemPrinters"), SelectedRow(L"lvSystemPrinters"), &r, LVIR_LABEL);
            at = {r.left, r.bottom};
            ::ClientToScreen(Control(L"lvSystemPrinters"), &at);
        }
        m_pmPrinterOperate.Popup(Handle(), at);
        return 0;
    }
    case WM_SIZE:
        ListView_Arrange(Control(L"lvSystemPrinters"), LVA_ALIGNLEFT);
        break;
    case WM_TIMER:
        if (wp == IDT_MGR_AUTO_REFRESH_PRINTERS) tmrAutoRefreshPrintersTimer();
        if (wp == IDT_MGR_AUTO_REFRESH_PORTS) tmrAutoRefreshPortsTimer();
        return 0;
    case WM_DESTROY:
        m_tDetectPrinter.reset();  // nothing is handed to a window that is going
        break;
    default:
        break;
    }
    return TForm::OnMessage(msg, wp, lp);
}

void TFormManager::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDOK:  // Enter: Set Default is the default button while a queue is selected
        // ApplyRowClickRule hides the button when no queue is selected, so Enter then does
        // nothing.
        if (::IsWindowVisible(Control(L"btnSet"))) btnSetClick();
        break;
    case IDCANCEL:  // Esc
        btnCloseClick();
        break;
    case IDC_MGR_BTN_CLOSE:
        if (code == BN_CLICKED) btnCloseClick();
        break;
    case IDC_MGR_BTN_SET:
        if (code == BN_CLICKED) btnSetClick();
        break;
    case IDC_MGR_BTN_ADD_PORT:
        if (code == BN_CLICKED) btnAddPortClick();
        break;
    case IDC_MGR_LBL_PRINTER_PORT:
        if (code == STN_DBLCLK) lblPrinterPortDblClick();
        break;
    // Menu commands carry no notification code of a control, so code is not checked for this and
    // the following ids.
    case IDM_MGR_VIEW_JOBS:
        mniViewJobsClick();
        break;
    case IDM_MGR_SET_AS_DEFAULT:
        mniSetAsDefaultClick();
        break;
    case IDM_MGR_OPEN_PROPERTY:
        mniOpenPropertyClick();
        break;
    case IDM_MGR_OPEN_DOCUMENT_DEFAULTS:
        mniOpenDocumentDefaultsClick();
        break;
    case IDM_MGR_PRINT_TEST_PAGE:
        mniPrintTestPageClick();
        break;
    case IDM_MGR_DELETE:
        mniDeleteClick();
        break;
    default:
        break;
    }
}

void TFormManager::OnNotify(NMHDR* hdr) {
    // Set while a list is being emptied; see RefreshSystemPorts.
    if (m_bRebuilding) return;
    if (hdr->idFrom == IDC_MGR_LV_SYSTEM_PRINTERS) {
        switch (hdr->code) {
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
            // Passes only real changes of the selected state (2). When a row merely gains focus
            // (1), old 0 and new 1 differ in bit 1 only and it is skipped; old 0 and new 3 differ
            // in bit 2 as well and it goes on.
            if (!(change->uChanged & LVIF_STATE) || ((change->uNewState ^ change->uOldState) & LVIS_SELECTED) == 0) break;
            // Moving from one row to another sends a notice for the row that loses the selection
            // and one for the row that gains it. Only the second changes m_strSelectPrinter.
            if (change->uNewState & LVIS_SELECTED)
                lvSystemPrintersSelectItem(change->iItem);
            else
                lvSystemPrintersClick();
            break;
        }
        // A click on the empty part of the list arrives here too, so the controls are matched to
        // whatever selection is left.
        case NM_CLICK:
            lvSystemPrintersClick();
            break;
        case NM_DBLCLK:
            // iItem is -1 when the double click was not on a row.
            if (reinterpret_cast<NMITEMACTIVATE*>(hdr)->iItem >= 0) lvSystemPrintersDblClick();
            break;
        default:
            break;
        }
    } else if (hdr->idFrom == IDC_MGR_LV_PRINTER_DRIVERS && hdr->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Only a gained selection stores the name; losing it leaves the last one in place for
        // DeleteSelected.
        if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED))
            m_strSelectDriver = RowText(Control(L"lvPrinterDrivers"), change->iItem);
    }
}
