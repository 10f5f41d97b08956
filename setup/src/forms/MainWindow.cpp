// The classic main window: logo, title and document links on a white band,
// the install entries below, the hint line and the status bar; the host of
// the install engine on the window's own thread.
#include "forms/MainWindow.h"

#include <commctrl.h>
#include <winspool.h>

#include <algorithm>
#include <memory>

#include "core/AsciiText.h"
#include "forms/ControlIds.h"
#include "forms/InstallLock.h"
#include "forms/ManagerWindow.h"
#include "forms/SplashWindow.h"
#include "forms/UserShell.h"
#include "state/AppState.h"
#include "system/Restart.h"
#include "system/StepLog.h"
#include "ui/Accessible.h"
#include "ui/LinkLabel.h"
#include "ui/Messages.h"
#include "ui/Waits.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Process.h"
#include "win/Spooler.h"

using core::TControlKind;

namespace {

// Design geometry (96 DPI pixels). The title band is PnlTitle; PnlPrinters
// fills the rest down to the status bar, and the controls of the group box
// are placed by the group box's position within it.
constexpr int kTitleBandHeight = 99;
constexpr int kGroupLeft = 6, kGroupTop = kTitleBandHeight + 12, kGroupWidth = 587, kGroupHeight = 292;
constexpr int kLogoLeft = 12, kLogoTop = 9, kLogoDesignWidth = 216, kLogoDesignHeight = 80;
constexpr int kManagerButtonMinWidth = 124;
constexpr BYTE kFadeSteps[] = {40, 70, 100, 130, 150, 170, 190, 200, 210, 230, 240, 250};
constexpr DWORD kFadeStepMs = 60;

const wchar_t* const kDocumentLabels[] = {L"lblReadGuide", L"lblReadQuickGuide", L"lblReadManual"};

// A prefix from the language file and the text after it; a prefix that
// ends in a Latin letter or sign gets a blank before the text.
std::wstring Joined(const std::wstring& prefix, const std::wstring& text) {
    if (prefix.empty() || text.empty()) return prefix + text;
    const wchar_t last = prefix.back();
    return prefix + (last > L' ' && last < 0x80 ? L" " : L"") + text;
}

struct TWatcher {
    HWND window;
    HANDLE stop;
};

// ShowPrinterChangesInTitle: waits for the spooler's printer changes and
// hands the window's new title to the window's thread; never touches the window.
DWORD WINAPI ShowPrinterChangesInTitle(LPVOID param) noexcept {
    const std::unique_ptr<TWatcher> watch(static_cast<TWatcher*>(param));
    try {
        PRINTER_DEFAULTSW access = {nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        const win::PrinterHandle server = win::OpenPrinterHandle(L",XcvMonitor Local Port", &access);
        if (!server) return 0;
        const win::PrinterChangeNotification change(
            ::FindFirstPrinterChangeNotification(server.get(), PRINTER_CHANGE_PRINTER, 0, nullptr));
        while (change) {
            const HANDLE waits[] = {watch->stop, change.get()};
            if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
            DWORD flags = 0;
            if (!::FindNextPrinterChangeNotification(change.get(), &flags, nullptr, nullptr)) {
                // A notification that cannot be fetched and stays signalled would
                // have this thread spin: it ends instead.
                if (::WaitForSingleObject(change.get(), 0) == WAIT_OBJECT_0) break;
                continue;
            }
            wchar_t time[64] = {};
            ::GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 64);
            wchar_t hex[16] = {};
            ::wsprintfW(hex, L"%08X", flags);
            const std::wstring title = std::wstring(time) + L" " + hex;
            const HWND window = watch->window;
            ui::TForm::PostTo(window, [window, title] { ::SetWindowTextW(window, title.c_str()); });
        }
    } catch (...) {
        // A watcher that cannot go on ends; the title simply stops changing.
    }
    return 0;
}

}  // namespace

TFormMain::TFormMain(ui::TLazyForm<TFormManager>& manager)
    : m_manager(manager),
      m_searching([] { return std::make_unique<TFormSearching>(); }),
      m_engine(*this),
      m_stopWatchers(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TFormMain::~TFormMain() { StopPrinterWatchers(); }

bool TFormMain::GreetsWithSplash() {
    return core::UpperAscii(g_strInstaller.OEMManufactor).find(L"ORVANDEL") != std::wstring::npos;
}

std::unique_ptr<TfrmWelcome> TFormMain::MakeSplash() {
    auto splash = std::make_unique<TfrmWelcome>();
    splash->SetTitleColor(core::ParseOemColor(g_strInstaller.OEMColor));
    splash->Create();
    return splash;
}

ui::TFormDesign TFormMain::Design() const {
    return {ui::TFormKind::Dialog, L"Setup", 600, 469, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX};
}

void TFormMain::CreateControls() {
    constexpr int gx = kGroupLeft, gy = kGroupTop;
    const ui::TControlSpec controls[] = {
        {L"statBarInfo", TControlKind::Other, STATUSCLASSNAMEW, L"", WS_VISIBLE | CCS_BOTTOM, 0, 0, 0, 0,
         IDC_MAIN_STAT_BAR_INFO},
        {L"imgLogo", TControlKind::Other, L"STATIC", L"", WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, kLogoLeft, kLogoTop,
         kLogoDesignWidth, kLogoDesignHeight, IDC_MAIN_IMG_LOGO},
        {L"lblMainTitle", TControlKind::Label, L"STATIC", L"", WS_VISIBLE | SS_LEFT | SS_NOTIFY | SS_NOPREFIX, 248, 9,
         320, 52, IDC_MAIN_LBL_MAIN_TITLE},
        {L"lblReadGuide", TControlKind::Label, L"STATIC", L"Installation Guide",
         WS_VISIBLE | SS_LEFT | SS_NOTIFY | WS_TABSTOP, 248, 67, 111, 20, IDC_MAIN_LBL_READ_GUIDE},
        {L"lblReadQuickGuide", TControlKind::Label, L"STATIC", L"Quick Guide", SS_LEFT | SS_NOTIFY | WS_TABSTOP, 359,
         67, 120, 20, IDC_MAIN_LBL_READ_QUICK_GUIDE},
        {L"lblReadManual", TControlKind::Label, L"STATIC", L"User's manual",
         WS_VISIBLE | SS_LEFT | SS_NOTIFY | WS_TABSTOP, 484, 67, 100, 20, IDC_MAIN_LBL_READ_MANUAL},
        {L"grpPrinters", TControlKind::GroupBox, L"BUTTON", L"Select printer :", WS_VISIBLE | BS_GROUPBOX, gx, gy,
         kGroupWidth, kGroupHeight, IDC_MAIN_GRP_PRINTERS},
        {L"lvPrinters", TControlKind::Other, WC_LISTVIEWW, L"",
         WS_VISIBLE | WS_TABSTOP | LVS_ICON | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE, gx + 6, gy + 35, 574,
         252, IDC_MAIN_LV_PRINTERS, WS_EX_CLIENTEDGE},
        {L"btnPrinterManager", TControlKind::Button, L"BUTTON", L"Printer Port &Setting", WS_TABSTOP, gx + 456, gy,
         kManagerButtonMinWidth, 32, IDC_MAIN_BTN_PRINTER_MANAGER},
        {L"edtInfos", TControlKind::Edit, L"EDIT", L"Hints :", WS_VISIBLE | ES_READONLY | ES_AUTOHSCROLL, 12,
         kTitleBandHeight + 307, 350, 24, IDC_MAIN_EDT_INFOS, WS_EX_CLIENTEDGE},
        {L"btnStart", TControlKind::Button, L"BUTTON", L"&Install", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 370,
         kTitleBandHeight + 311, 108, 35, IDC_MAIN_BTN_START},
        {L"btnExit", TControlKind::Button, L"BUTTON", L"E&xit", WS_VISIBLE | WS_TABSTOP, 485, kTitleBandHeight + 310,
         108, 35, IDC_MAIN_BTN_EXIT},
    };
    for (const auto& c : controls) AddControl(c);
    // Drawn panels and the components without a window, in the window's component order.
    AddComponent(L"PnlTitle", TControlKind::Other);
    AddComponent(L"PnlPrinters", TControlKind::Other);
    for (const wchar_t* name : {L"ilPrinter", L"TmrAutoInstall", L"tmrSetup64Error", L"tmrInstallingHints"})
        AddComponent(name, TControlKind::NonVisual);

    const auto font = [this](const wchar_t* name, HFONT f) {
        ::SendMessageW(Control(name), WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    };
    font(L"lblMainTitle", Font(21, FW_BOLD));
    for (const wchar_t* label : kDocumentLabels) font(label, Font(16));
    font(L"grpPrinters", Font(16));
    for (const wchar_t* name : {L"lvPrinters", L"btnPrinterManager", L"btnStart", L"btnExit"}) font(name, Font(13));
    font(L"edtInfos", Font(13, FW_BOLD));
    ::SendMessageW(Control(L"statBarInfo"), SB_SIMPLE, TRUE, 0);
    // The group box is drawn first and never over the controls it holds.
    HWND group = Control(L"grpPrinters");
    ::SetWindowLongPtrW(group, GWL_STYLE, ::GetWindowLongPtrW(group, GWL_STYLE) | WS_CLIPSIBLINGS);
    ::SetWindowPos(group, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ui::UseClassicLook(group);  // its caption takes the maker's colour
    for (const wchar_t* name : {L"imgLogo", L"lblReadGuide", L"lblReadQuickGuide", L"lblReadManual"})
        TrackMouse(Control(name));
    for (const wchar_t* label : kDocumentLabels) ui::MakeLinkLabel(Control(label));
    // A screen reader names the list by the caption above it, as the eye does: its fixed
    // words ("Select printer"), not the chosen printer the caption also shows.
    ui::OverrideAccessible(Control(L"lvPrinters"), {0, 0, [this] { return ui::NameOfCaption(Hint(L"grpPrinters")); }});
    // Tab follows the eye: the manager's button at the top of the group comes before the list below it.
    HWND list = Control(L"lvPrinters");
    if (HWND above = ::GetWindow(list, GW_HWNDPREV))
        ::SetWindowPos(Control(L"btnPrinterManager"), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFormMain::FormCreate() {
    // Invisible until the activation steps: the maker's own brand fades in.
    ::SetWindowLongPtrW(Handle(), GWL_EXSTYLE, ::GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(Handle(), 0, 0, LWA_ALPHA);

    m_iWinVer = g_iWinVer;
    m_bWow64 = g_bWow64;
    m_iSelect = 0;

    LoadOEMAppearance();
}

void TFormMain::LoadArtwork() {
    if (m_artworkLoaded) return;
    m_artworkLoaded = true;
    LayOutTitleBand();
    LoadIcons();
}

void TFormMain::LoadIcons() {
    // Each at the window's scale: the icon files hold the picture at 1x, 1.5x and 2x.
    const HINSTANCE self = ::GetModuleHandleW(nullptr);
    const auto icon = [self](const wchar_t* name, int size) {
        return static_cast<HICON>(::LoadImageW(self, name, IMAGE_ICON, size, size, 0));
    };
    m_programIcon.reset(icon(L"APP_PRINTER", Scale(32)));
    m_smallIcon.reset(icon(L"APP_PRINTER", Scale(16)));
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_programIcon.get()));
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.get()));
    const auto glyph = [&](win::Icon& held, const wchar_t* name, HWND button) {
        held.reset(icon(name, Scale(16)));
        ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(held.get()));
    };
    glyph(m_glyphStart, L"GLYPH_INSTALL", Control(L"btnStart"));
    glyph(m_glyphExit, L"GLYPH_EXIT", Control(L"btnExit"));
    glyph(m_glyphManager, L"GLYPH_MANAGER", Control(L"btnPrinterManager"));

    const int size = Scale(32);
    HIMAGELIST ilPrinter = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (ilPrinter) {
        if (HICON printer = icon(L"APP_PRINTER", size)) {
            ImageList_AddIcon(ilPrinter, printer);
            ::DestroyIcon(printer);
        }
        // The list view owns its image list and destroys it with itself (the one it had, too).
        if (HIMAGELIST old = ListView_SetImageList(Control(L"lvPrinters"), ilPrinter, LVSIL_NORMAL))
            ImageList_Destroy(old);
    }
    // The room of each printer in the list, as the system first gave it, at this scale
    // (the system's own measure follows the scale the program started at).
    HWND list = Control(L"lvPrinters");
    if (m_iconSpacing.cx == 0) {
        const DWORD spacing = static_cast<DWORD>(ListView_GetItemSpacing(list, FALSE));
        m_iconSpacing = {MulDiv(LOWORD(spacing), 96, Dpi()), MulDiv(HIWORD(spacing), 96, Dpi())};
    }
    ListView_SetIconSpacing(list, Scale(m_iconSpacing.cx), Scale(m_iconSpacing.cy));
}

void TFormMain::DpiChanged() {
    LoadLogo();
    if (!m_artworkLoaded) return;  // laid out and loaded at the first activation, at the scale of then
    LayOutTitleBand();
    LoadIcons();
    ListView_Arrange(Control(L"lvPrinters"), LVA_DEFAULT);
}

void TFormMain::LoadLogo() {
    // A picture file beside the program wins over the brand's bitmap; each drawn for the window's scale.
    TRInstallInfo first;
    g_InstallInfos.GetInstallInfo(0, first);
    std::wstring logoFile = first.Logo.empty() ? std::wstring() : win::ProgramFolder() + first.Logo;
    if (!logoFile.empty() && !win::FileExists(logoFile)) logoFile.clear();
    m_logo = logoFile.empty() ? ui::LoadBitmapResource(g_strInstaller.OEMBMLogo.c_str(), Dpi())
                              : ui::LoadPictureFile(logoFile, Dpi());
    HWND imgLogo = Control(L"imgLogo");
    if (m_logo)
        ::SetWindowPos(imgLogo, nullptr, 0, 0, Scale(m_logo.DesignedWidth()), Scale(m_logo.DesignedHeight()),
                       SWP_NOMOVE | SWP_NOZORDER);
    else
        ::ShowWindow(imgLogo, SW_HIDE);
}

void TFormMain::LoadOEMAppearance() {
    TRInstallInfo first;
    g_InstallInfos.GetInstallInfo(0, first);

    LoadLogo();

    m_strManufactor = g_strInstaller.OEMManufactor;
    m_strLogoURL = g_strInstaller.OEMLogoUrl;
    m_oemColor = core::ParseOemColor(g_strInstaller.OEMColor);
    m_whiteBrush.reset(::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF)));
    m_infoBrush.reset(::CreateSolidBrush(::GetSysColor(COLOR_INFOBK)));
    ::SetWindowTextW(Control(L"lblMainTitle"), g_strInstaller.OEMMainTitle.c_str());

    g_LangOptions.LoadControlsCaption(*this, L"Controls.Installer");
}

void TFormMain::LayOutTitleBand() {
    // The title and the links follow the logo (or where it would be), each
    // link as wide as the text it shows; the hidden quick guide keeps its place.
    RECT logo;
    ::GetWindowRect(Control(L"imgLogo"), &logo);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&logo), 2);
    const auto moveX = [this](const wchar_t* name, int x) {
        HWND h = Control(name);
        RECT r;
        ::GetWindowRect(h, &r);
        ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
        ::SetWindowPos(h, nullptr, x, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return x + (r.right - r.left);
    };
    const int titleLeft = logo.right + Scale(20);
    moveX(L"lblMainTitle", titleLeft);
    int x = titleLeft;
    for (const wchar_t* label : kDocumentLabels) {
        FitLabelWidth(Control(label));
        x = moveX(label, x) + Scale(5);
    }

    // The manager button keeps its right edge and grows to its caption.
    HWND manager = Control(L"btnPrinterManager");
    const SIZE text = ui::MeasureText(manager, Font(13), Text(manager));
    const int width = std::max<int>(Scale(kManagerButtonMinWidth), text.cx + Scale(16 + 28));
    const int right = Scale(kGroupLeft + 456 + kManagerButtonMinWidth);
    ::SetWindowPos(manager, nullptr, right - width, Scale(kGroupTop), width, Scale(32), SWP_NOZORDER);
}

void TFormMain::FitLabelWidth(HWND label) {
    const SIZE text = ui::MeasureText(label, nullptr, Text(label));
    RECT r;
    ::GetWindowRect(label, &r);
    ::SetWindowPos(label, nullptr, 0, 0, text.cx + 1, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

void TFormMain::FormShow() {
    TRInstallInfo first;
    g_InstallInfos.GetInstallInfo(0, first);
    ::ShowWindow(Control(L"btnPrinterManager"), first.PrinterManager ? SW_SHOW : SW_HIDE);
    // The activation steps make the window visible: they also run when the
    // window is shown without becoming the active one.
    if (!m_activatePending && !m_activating && !m_busy) {
        m_activatePending = true;
        ::PostMessageW(Handle(), ui::WM_APP_FORM_ACTIVATE, 0, 0);
    }
}

void TFormMain::FormActivate() {
    if (m_busy || m_activating) return;
    m_activating = true;
    // The window is fully transparent until these steps end: the texts of
    // its title band are measured and its pictures loaded now, not at start
    // (behind the maker's splash, once that is on the screen).
    struct TDone {
        TFormMain& form;
        ~TDone() {
            form.m_activating = false;
            form.m_splash = nullptr;
            if (form.m_closeAfterActivation) ::PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
        }
    } done{*this};

    if (GreetsWithSplash() && !m_closeAfterActivation) {
        // No input until the window has faded in: it takes clicks once it is all there.
        ::EnableWindow(Handle(), FALSE);
        const std::unique_ptr<TfrmWelcome> splash = m_firstSplash ? std::move(m_firstSplash) : MakeSplash();
        m_splash = splash.get();
        // A timer's turn comes after the splash has painted itself.
        ::SetTimer(Handle(), TIMER_MAIN_LOAD_ARTWORK, 0, nullptr);
        splash->ShowModal();
        m_splash = nullptr;
        ::KillTimer(Handle(), TIMER_MAIN_LOAD_ARTWORK);
        LoadArtwork();  // the splash was gone before the timer's turn
        if (!m_closeAfterActivation) FadeIn();
        ::EnableWindow(Handle(), TRUE);
    }
    LoadArtwork();  // without the splash
    // Fully opaque. The layered style itself stays: taking it away again
    // leaves the window without its frame under Wine.
    ::SetLayeredWindowAttributes(Handle(), 0, 255, LWA_ALPHA);

    HWND lv = Control(L"lvPrinters");
    ListView_DeleteAllItems(lv);
    for (int i = 0; i < g_InstallInfos.Count(); ++i) {
        TRInstallInfo info;
        g_InstallInfos.GetInstallInfo(i, info);
        LVITEMW item = {LVIF_TEXT | LVIF_IMAGE};
        item.iItem = i;
        item.iImage = 0;
        item.pszText = info.PrinterName.data();
        ListView_InsertItem(lv, &item);
    }
    if (ListView_GetItemCount(lv) > 0)
        ListView_SetItemState(lv, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_iSelect = ListView_GetNextItem(lv, -1, LVNI_SELECTED);
    if (::GetActiveWindow() == Handle()) ::SetFocus(lv);
}

void TFormMain::FadeIn() {
    for (const BYTE alpha : kFadeSteps) {
        ::SetLayeredWindowAttributes(Handle(), 0, alpha, LWA_ALPHA);
        ui::SleepPumping(kFadeStepMs);
        if (m_closeAfterActivation) return;
    }
}

void TFormMain::lvPrintersSelectItem() {
    HWND lv = Control(L"lvPrinters");
    m_iSelect = ListView_GetNextItem(lv, -1, LVNI_SELECTED);
    HWND guide = Control(L"lblReadGuide"), quick = Control(L"lblReadQuickGuide"), manual = Control(L"lblReadManual");
    if (m_iSelect < 0) {
        SetStatusText(L"");
        for (const wchar_t* label : kDocumentLabels) SetHint(label, L"");
        ::EnableWindow(Control(L"btnStart"), FALSE);
        ::SetWindowTextW(Control(L"grpPrinters"), Hint(L"grpPrinters").c_str());
        ::SetWindowTextW(Control(L"edtInfos"), Joined(Hint(L"edtInfos"), g_strInstaller.SelectAPrinterDriver).c_str());
    } else {
        TRInstallInfo info;
        g_InstallInfos.GetInstallInfo(m_iSelect, info);
        SetStatusText(info.FunctionDescribe);
        SetHint(L"lblReadGuide", info.InstallGuide);
        SetHint(L"lblReadQuickGuide", info.QuickGuide);
        SetHint(L"lblReadManual", info.UserManual);
        ::EnableWindow(Control(L"btnStart"), TRUE);
        wchar_t caption[512] = {};
        ListView_GetItemText(lv, m_iSelect, 0, caption, 512);
        ::SetWindowTextW(Control(L"grpPrinters"), Joined(Hint(L"grpPrinters"), caption).c_str());
        ::SetWindowTextW(Control(L"edtInfos"), Joined(Hint(L"edtInfos"), g_strInstaller.ClickInstallToStart).c_str());
    }
    // A document that is not there cannot be opened: its link is off.
    for (HWND label : {guide, quick, manual}) {
        const std::wstring document = Hint(label == guide   ? L"lblReadGuide"
                                           : label == quick ? L"lblReadQuickGuide"
                                                            : L"lblReadManual");
        ::EnableWindow(label, !document.empty() && win::FileExists(document));
    }
}

void TFormMain::btnStartClick() {
    if (m_busy || m_iSelect < 0) return;
    const int chosen = m_iSelect;
    if (!TakeInstallLock()) return;
    // The context is the chosen entry's, copied now: what the window shows later does not change it.
    TInstallContext ctx = MakeInstallContext(chosen, Handle());
    steplog::Write(L"Entry chosen: " + std::to_wstring(chosen) + L" " + ctx.Entry.PrinterName + L" (window).");
    RunInstall([this, &ctx] { m_engine.Install(std::move(ctx)); });
    m_installLock.Release();
}

bool TFormMain::TakeInstallLock() {
    // The box that says another install runs is shown inside the busy
    // section: closing it is no return of the user (no splash, no new selection).
    ++m_busy;
    const bool locked = TakeInstallLockForWindow(m_installLock, Handle());
    --m_busy;
    return locked;
}

void TFormMain::lvPrintersDblClick() { btnStartClick(); }

void TFormMain::btnExitClick() { Close(); }

void TFormMain::btnPrinterManagerClick() { m_manager.Get().ShowModal(); }

void TFormMain::OpenDocument(const std::wstring& document) {
    if (m_iSelect < 0 || document.empty()) return;
    OpenForUser(Handle(), document);
}

void TFormMain::lblReadGuideClick() {
    if (m_iSelect < 0) return;
    TRInstallInfo info;
    g_InstallInfos.GetInstallInfo(m_iSelect, info);
    OpenDocument(info.InstallGuide);
}

void TFormMain::lblReadQuickGuideClick() {
    if (m_iSelect < 0) return;
    TRInstallInfo info;
    g_InstallInfos.GetInstallInfo(m_iSelect, info);
    OpenDocument(info.QuickGuide);
}

void TFormMain::lblReadManualClick() {
    if (m_iSelect < 0) return;
    TRInstallInfo info;
    g_InstallInfos.GetInstallInfo(m_iSelect, info);
    OpenDocument(info.UserManual);
}

void TFormMain::LblMouseMove(HWND label) {
    if (m_hoverLabel == label) return;
    if (m_hoverLabel) LblMouseLeave(m_hoverLabel);
    m_hoverLabel = label;
    ::InvalidateRect(label, nullptr, TRUE);
    for (const wchar_t* name : kDocumentLabels)
        if (Control(name) == label) SetStatusText(Hint(name));
}

void TFormMain::LblMouseLeave(HWND label) {
    if (m_hoverLabel != label) return;
    m_hoverLabel = nullptr;
    ::InvalidateRect(label, nullptr, TRUE);
    SetStatusText(L"");
}

void TFormMain::imgLogoClick() {
    if (!m_strLogoURL.empty()) OpenForUser(Handle(), m_strLogoURL);
}

void TFormMain::imgLogoMouseMove() {
    if (m_strLogoURL.empty()) return;
    SetHint(L"imgLogo", m_strLogoURL);
    SetStatusText(m_strLogoURL);
}

void TFormMain::lblMainTitleDblClick() {
    auto watch = std::make_unique<TWatcher>(TWatcher{Handle(), m_stopWatchers.get()});
    win::KernelHandle thread(::CreateThread(nullptr, 0, &ShowPrinterChangesInTitle, watch.get(), 0, nullptr));
    if (!thread) return;
    watch.release();  // the thread owns it now
    m_watchers.push_back(std::move(thread));
}

void TFormMain::StopPrinterWatchers() noexcept {
    if (m_watchers.empty()) return;
    ::SetEvent(m_stopWatchers.get());
    std::vector<HANDLE> threads;
    for (const auto& t : m_watchers) threads.push_back(t.get());
    // A watcher stops at its next wait; one held up inside the spooler is not waited for long.
    for (size_t i = 0; i < threads.size(); i += MAXIMUM_WAIT_OBJECTS)
        ::WaitForMultipleObjects(static_cast<DWORD>(std::min<size_t>(MAXIMUM_WAIT_OBJECTS, threads.size() - i)),
                                 threads.data() + i, TRUE, 2000);
    m_watchers.clear();
}

void TFormMain::tmrInstallingHintsTimer() {
    if (m_InstallingProgress == TInstallProgress::IPInstalling) {
        SetStatusText(g_strInstaller.Installing + L" " + std::wstring(static_cast<size_t>(m_hintsCounter), L'.'));
        m_hintsCounter = (m_hintsCounter + 1) % 7;
    } else {
        ::KillTimer(Handle(), TIMER_MAIN_INSTALLING_HINTS);
        SetStatusText(g_strInstaller.InstallEnd);
    }
}

void TFormMain::tmrSetup64ErrorTimer() {
    // The backstop for a bridge that ended unnoticed while the window is hidden.
    if (m_InstallingProgress != TInstallProgress::IPInstalling || !m_bWow64 || Visible()) return;
    if (m_engine.CheckBridgeEnded()) ::KillTimer(Handle(), TIMER_MAIN_SETUP64_ERROR);
}

void TFormMain::SetStatusText(const std::wstring& text) {
    ::SendMessageW(Control(L"statBarInfo"), SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
}

void TFormMain::EnableInstallControls(bool enable) {
    for (const wchar_t* name : {L"btnStart", L"btnExit", L"lvPrinters", L"btnPrinterManager"})
        ::EnableWindow(Control(name), enable);
}

// --- the engine's host -------------------------------------------------------

void TFormMain::RunInstall(const std::function<void()>& first) {
    ++m_busy;
    struct TIdle {
        TFormMain& form;
        ~TIdle() {
            --form.m_busy;
            form.m_pendingRetry.reset();
        }
    } idle{*this};
    m_pendingRetry.reset();
    try {
        first();
        while (m_pendingRetry) {
            const bool onlinePrompt = *m_pendingRetry;
            m_pendingRetry.reset();
            m_engine.InstallSelectPrinter(onlinePrompt);
        }
    } catch (...) {
        // Shown while the install still counts as running, so that the box's
        // closing is not taken for the user coming back to the window.
        ui::ShowCurrentError(Handle());
    }
}

int TFormMain::Ask(const TInstallPrompt& prompt) {
    return ::MessageBoxW(Handle(), prompt.Text.c_str(), prompt.Caption.c_str(), prompt.Type);
}

void TFormMain::RunBlocking(const std::function<void()>& work) { ui::RunPumping(work); }

size_t TFormMain::WaitForAny(const HANDLE* handles, size_t count) { return ui::WaitPumping(handles, count); }

void TFormMain::InstallStarting(bool searchFirst) {
    EnableInstallControls(false);
    if (searchFirst) {
        Hide();
        TFormSearching& searching = m_searching.Get();
        searching.CenterOver(Handle());
        searching.ShowModal();
    }
    m_hourglass = true;
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    m_InstallingProgress = TInstallProgress::IPInstalling;
    ::SetTimer(Handle(), TIMER_MAIN_INSTALLING_HINTS, 500, nullptr);
}

void TFormMain::SetProgress(TInstallProgress progress) { m_InstallingProgress = progress; }

void TFormMain::RestoreControls() {
    if (!Visible()) Show();
    ::KillTimer(Handle(), TIMER_MAIN_SETUP64_ERROR);
    m_InstallingProgress = TInstallProgress::IPInstalled;
    EnableInstallControls(true);
}

void TFormMain::InstallEnded() {
    if (!Visible()) Show();
    m_InstallingProgress = TInstallProgress::IPInstalled;
    EnableInstallControls(true);
    m_hourglass = false;
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    ::SetFocus(Control(L"btnExit"));
}

void TFormMain::ArmBridgeWatchdog(bool on) {
    if (on)
        ::SetTimer(Handle(), TIMER_MAIN_SETUP64_ERROR, 5000, nullptr);
    else
        ::KillTimer(Handle(), TIMER_MAIN_SETUP64_ERROR);
}

void TFormMain::RetryInstall(bool onlinePrompt) { m_pendingRetry = onlinePrompt; }

void TFormMain::OpenFile(const std::wstring& file) { OpenForUser(Handle(), file); }

void TFormMain::EndProgram() {
    // Windows is restarting: the message loop ends once the install has returned.
    ::PostQuitMessage(0);
}

// --- messages ----------------------------------------------------------------

void TFormMain::DrawLogo(const DRAWITEMSTRUCT& item) {
    ::FillRect(item.hDC, &item.rcItem, m_whiteBrush.get());
    ui::DrawPicture(item.hDC, m_logo, item.rcItem);
}

LRESULT TFormMain::ControlColor(HDC dc, HWND control, UINT msg, WPARAM wp, LPARAM lp) {
    if (control == Control(L"edtInfos")) {
        ::SetTextColor(dc, m_oemColor);
        ::SetBkColor(dc, ::GetSysColor(COLOR_INFOBK));
        return reinterpret_cast<LRESULT>(m_infoBrush.get());
    }
    if (control == Control(L"lblMainTitle") || control == Control(L"imgLogo")) {
        ::SetTextColor(dc, m_oemColor);
        ::SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
        return reinterpret_cast<LRESULT>(m_whiteBrush.get());
    }
    for (const wchar_t* name : kDocumentLabels) {
        if (control != Control(name)) continue;
        ::SetTextColor(dc, control == m_hoverLabel ? RGB(0, 0, 0xFF) : RGB(0, 0, 0));
        ::SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
        return reinterpret_cast<LRESULT>(m_whiteBrush.get());
    }
    const LRESULT brush = TForm::OnMessage(msg, wp, lp);
    if (control == Control(L"grpPrinters")) ::SetTextColor(dc, m_oemColor);
    return brush;
}

LRESULT TFormMain::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case ui::WM_INSTALL_SUCCEEDED:
    case ui::WM_INSTALL_FAILED: {
        const bool succeeded = msg == ui::WM_INSTALL_SUCCEEDED;
        const DWORD code = static_cast<DWORD>(lp);
        if (m_engine.TakeBridgeReport(succeeded, code)) return 0;
        // A report after the install ended finishes it again; before any install there is nothing to finish.
        if (m_busy || !m_engine.HasContext()) return 0;
        if (::InSendMessage()) ::ReplyMessage(0);  // the bridge need not wait for the user
        // Finishing it changes the printer system: it waits for no other install.
        if (!TakeInstallLock()) return 0;
        RunInstall([this, succeeded, code] {
            if (succeeded)
                m_engine.InstallSuccPrompt();
            else
                m_engine.InstallFailPrompt(code);
        });
        m_installLock.Release();
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !m_busy && !m_activating && !m_activatePending) {
            m_activatePending = true;
            ::PostMessageW(Handle(), ui::WM_APP_FORM_ACTIVATE, 0, 0);
        }
        return TForm::OnMessage(msg, wp, lp);
    case ui::WM_APP_FORM_ACTIVATE:
        m_activatePending = false;
        FormActivate();
        return 0;
    case WM_CLOSE:
        if (m_busy) return 0;  // an install runs: the window stays until it has ended
        if (m_activating) {
            m_closeAfterActivation = true;
            if (m_splash) m_splash->Close();
            return 0;
        }
        return TForm::OnMessage(msg, wp, lp);
    case WM_DESTROY: StopPrinterWatchers(); return TForm::OnMessage(msg, wp, lp);
    case WM_TIMER:
        if (wp == TIMER_MAIN_INSTALLING_HINTS)
            tmrInstallingHintsTimer();
        else if (wp == TIMER_MAIN_SETUP64_ERROR)
            tmrSetup64ErrorTimer();
        else if (wp == TIMER_MAIN_LOAD_ARTWORK) {
            ::KillTimer(Handle(), TIMER_MAIN_LOAD_ARTWORK);
            LoadArtwork();
        }
        return 0;
    case WM_SETCURSOR: {
        if (m_hourglass) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        const HWND over = reinterpret_cast<HWND>(wp);
        const bool link = (over == Control(L"imgLogo") && !m_strLogoURL.empty()) || over == Control(L"lblReadGuide") ||
                          over == Control(L"lblReadQuickGuide") || over == Control(L"lblReadManual");
        if (link && ::IsWindowEnabled(over)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        return TForm::OnMessage(msg, wp, lp);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: return ControlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg, wp, lp);
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item->hwndItem == Control(L"imgLogo")) {
            DrawLogo(*item);
            return TRUE;
        }
        return TForm::OnMessage(msg, wp, lp);
    }
    case WM_PAINT: {
        const win::PaintDC paint(Handle());
        const HDC dc = paint.get();
        RECT band;
        ::GetClientRect(Handle(), &band);
        band.bottom = Scale(kTitleBandHeight);
        ::FillRect(dc, &band, m_whiteBrush ? m_whiteBrush.get() : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::DrawEdge(dc, &band, EDGE_ETCHED, BF_BOTTOM);
        return 0;
    }
    default: return TForm::OnMessage(msg, wp, lp);
    }
}

void TFormMain::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDOK:  // Enter: the default button, while it can be pressed
        if (::IsWindowEnabled(Control(L"btnStart"))) btnStartClick();
        break;
    case IDCANCEL:  // Esc: Exit, while it can be pressed
        if (::IsWindowEnabled(Control(L"btnExit"))) btnExitClick();
        break;
    case IDC_MAIN_BTN_START:
        if (code == BN_CLICKED) btnStartClick();
        break;
    case IDC_MAIN_BTN_EXIT:
        if (code == BN_CLICKED) btnExitClick();
        break;
    case IDC_MAIN_BTN_PRINTER_MANAGER:
        if (code == BN_CLICKED) btnPrinterManagerClick();
        break;
    case IDC_MAIN_LBL_READ_GUIDE:
        if (code == STN_CLICKED) lblReadGuideClick();
        break;
    case IDC_MAIN_LBL_READ_QUICK_GUIDE:
        if (code == STN_CLICKED) lblReadQuickGuideClick();
        break;
    case IDC_MAIN_LBL_READ_MANUAL:
        if (code == STN_CLICKED) lblReadManualClick();
        break;
    case IDC_MAIN_IMG_LOGO:
        if (code == STN_CLICKED) imgLogoClick();
        break;
    case IDC_MAIN_LBL_MAIN_TITLE:
        if (code == STN_DBLCLK) lblMainTitleDblClick();
        break;
    default: break;
    }
}

void TFormMain::OnNotify(NMHDR* hdr) {
    if (hdr->idFrom != IDC_MAIN_LV_PRINTERS) return;
    if (hdr->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(hdr);
        if ((change->uChanged & LVIF_STATE) && ((change->uOldState ^ change->uNewState) & LVIS_SELECTED))
            lvPrintersSelectItem();
    } else if (hdr->code == NM_DBLCLK) {
        lvPrintersDblClick();
    }
}

void TFormMain::OnControlMouse(HWND control, UINT msg) {
    if (control == Control(L"imgLogo")) {
        if (msg == WM_MOUSEMOVE) imgLogoMouseMove();
        return;
    }
    if (msg == WM_MOUSEMOVE)
        LblMouseMove(control);
    else
        LblMouseLeave(control);
}
