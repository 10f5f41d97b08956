// The skinned main window: pictures, image buttons, links and the install.
#include "forms/SkinnedMainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include "core/AsciiText.h"
#include "core/DialogFormat.h"
#include "core/StartupOptions.h"
#include "forms/ControlIds.h"
#include "forms/InstallLock.h"
#include "forms/ManagerWindow.h"
#include "forms/UserShell.h"
#include "state/AppState.h"
#include "state/Workspace.h"
#include "system/Shell.h"
#include "win/Files.h"
#include "win/Handle.h"

namespace {

constexpr int kSkinnedEntry = 0;  // g_iSelect: the skinned window installs entry 0
constexpr int kDragAreaBottom = 94;
constexpr wchar_t kTextSection[] = L"Controls.Skinned";

core::TRInstallInfo SkinnedEntry() {
    core::TRInstallInfo entry;
    g_InstallInfos.GetInstallInfo(kSkinnedEntry, entry);
    return entry;
}

// The target of the link button with this tag (2 to 5): Button2Link ... Button5Link.
const std::wstring& ButtonLink(const core::TRInstallInfo& entry, int tag) {
    const std::wstring* links[] = {&entry.Button2Link, &entry.Button3Link, &entry.Button4Link, &entry.Button5Link};
    return *links[tag - 2];
}

// The names of the link buttons, tags 2 to 5.
constexpr const wchar_t* kLinkImageNames[] = {L"Image2", L"Image3", L"Image4", L"Image5"};

// A picture file of the Resource folder; bare names (no folder) against the working folder.
std::wstring ResourceFile(const std::wstring& name) { return ResourceFolder() + name; }

// "Button%.2d.%s.png" with T x 10 + `kind` (1 normal, 2 hover) and the key language suffix.
std::wstring ButtonPictureFile(int tag, int kind) {
    std::wstring number = std::to_wstring(tag * 10 + kind);
    if (number.size() < 2) number.insert(0, 2 - number.size(), L'0');
    return ResourceFile(L"Button" + number + L"." + core::GetLangKeySuffix(g_wSysLangID) + L".png");
}

// The link without its last path component: its folder. The separator is
// kept only after a drive ("C:\\"): a folder name ending in a backslash
// before a closing quote reads as an escaped quote to the program that opens it.
std::wstring LinkFolder(const std::wstring& link) {
    const size_t cut = link.find_last_of(L"\\/:");
    if (cut == std::wstring::npos) return {};
    const std::wstring folder = link.substr(0, cut);
    return folder.empty() || folder.back() == L':' ? link.substr(0, cut + 1) : folder;
}

// The file extension without its dot; empty when the last component has none.
std::wstring LinkExtension(const std::wstring& link) {
    const size_t dot = link.find_last_of(L".\\/:");
    return dot == std::wstring::npos || link[dot] != L'.' ? std::wstring() : link.substr(dot + 1);
}

}  // namespace

TFormMainV2::TFormMainV2(ui::TLazyForm<TFormManager>& manager)
    : m_manager(manager), m_installing([] { return std::make_unique<TFormInstalling>(); }) {
    // In the order they lie on one another, the background at the bottom.
    const auto add = [this](const wchar_t* name, int tag, int x, int y, int w, int h, TFit fit, bool button) {
        m_images.push_back(TImage{name, tag, {x, y, x + w, y + h}, fit, button});
    };
    m_images.reserve(11);
    add(L"imgBackGrand", 0, 0, 0, 800, 600, TFit::Natural, false);
    add(L"imgPrinter", 0, 56, 368, 480, 180, TFit::Natural, false);
    add(L"Image0", 0, 545, 232, 140, 36, TFit::Natural, true);
    add(L"Image1", 1, 545, 139, 226, 60, TFit::AutoSize, true);
    add(L"Image10", 10, 545, 198, 223, 40, TFit::Natural, false);
    add(L"Image2", 2, 545, 308, 140, 36, TFit::Natural, true);
    add(L"Image3", 3, 545, 356, 140, 36, TFit::Natural, true);
    add(L"Image4", 4, 545, 403, 140, 36, TFit::Natural, true);
    add(L"Image5", 5, 545, 451, 140, 36, TFit::Natural, true);
    add(L"imgMin", 0, 698, 21, 36, 36, TFit::Stretch, true);
    add(L"imgClose", 0, 738, 21, 36, 36, TFit::Stretch, true);
}

ui::TFormDesign TFormMainV2::Design() const {
    // A popup with a taskbar button that minimises and restores.
    return {ui::TFormKind::Layered, L"Orvandel", 800, 600, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
            WS_EX_APPWINDOW};
}

void TFormMainV2::CreateControls() {
    // Everything is drawn by the window itself; the pictures keep their names.
    // The image buttons are button controls, made in the order Tab visits
    // them: install, printer ports, the links from top to bottom, then
    // minimise and close, which stand where a title bar's buttons would.
    // Each is made with its name (one call fewer per button than naming it after).
    const core::TRInstallInfo entry = SkinnedEntry();
    for (const wchar_t* name :
         {L"Image1", L"Image0", L"Image2", L"Image3", L"Image4", L"Image5", L"imgMin", L"imgClose"}) {
        TImage& image = Image(name);
        const int id = name == std::wstring_view(L"imgMin")     ? IDC_SKIN_BTN_MIN
                       : name == std::wstring_view(L"imgClose") ? IDC_SKIN_BTN_CLOSE
                                                                : IDC_SKIN_BTN_FIRST + image.tag;
        const RECT& r = image.bounds;
        const std::wstring caption = ButtonName(image, entry);
        image.control = AddControl({name, core::TControlKind::Other, L"BUTTON", caption.c_str(),
                                    WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW | BS_NOTIFY, static_cast<int>(r.left),
                                    static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                                    static_cast<int>(r.bottom - r.top), id});
        TrackMouse(image.control);
    }
    for (const TImage& image : m_images)
        if (!image.button) AddComponent(image.name, core::TControlKind::Other);
}

std::wstring TFormMainV2::ButtonName(const TImage& image, const core::TRInstallInfo& entry) {
    // Each button is named for what it does: the language file's name, a
    // link by what it opens (its file's name or its web address).
    const auto text = [](const wchar_t* key, const wchar_t* fallback) {
        return g_LangOptions.GetOptionString(kTextSection, key, fallback);
    };
    const std::wstring_view name = image.name;
    if (name == L"Image0") return text(L"Image0", L"Printer ports");
    if (name == L"Image1") return text(L"Image1", L"Install");
    if (name == L"imgMin") return text(L"imgMin", L"Minimize");
    if (name == L"imgClose") return text(L"imgClose", L"Close");
    const std::wstring& link = ButtonLink(entry, image.tag);
    const bool web = core::UpperAscii(link.substr(0, 4)) == L"HTTP";
    const std::wstring shown = web ? link : link.substr(link.find_last_of(L"\\/:") + 1);
    return core::FormatDialogText(text(L"OpenLink", L"Open %s"), {shown.empty() ? link : shown});
}

TFormMainV2::TImage& TFormMainV2::Image(const wchar_t* name) {
    for (TImage& image : m_images)
        if (std::wstring_view(image.name) == name) return image;
    throw std::logic_error("no such image");
}

TFormMainV2::TImage* TFormMainV2::ButtonOf(HWND control) {
    for (TImage& image : m_images)
        if (control && image.control == control) return &image;
    return nullptr;
}

void TFormMainV2::SetVisible(TImage& image, bool visible) {
    image.visible = visible;
    if (image.control) ::ShowWindow(image.control, visible ? SW_SHOWNA : SW_HIDE);
    Invalidate(image);
}

std::vector<TFormMainV2::TOpeningPicture> TFormMainV2::OpeningPictures() {
    const core::TRInstallInfo entry = SkinnedEntry();
    // The buttons' pictures in the system's language: the install button's
    // decoration (Image10) from the start, not only after the install button
    // was first hovered; a link button only where it has a link.
    std::vector<TOpeningPicture> pictures = {{L"imgBackGrand", entry.BGImage, true},
                                             {L"imgPrinter", entry.PrinterImage, true},
                                             {L"imgMin", ResourceFile(L"min1.png"), true},
                                             {L"imgClose", ResourceFile(L"Close1.png"), true},
                                             {L"Image0", ButtonPictureFile(0, 1), false},
                                             {L"Image1", ButtonPictureFile(1, 1), false},
                                             {L"Image10", ButtonPictureFile(10, 1), false}};
    for (int tag = 2; tag <= 5; ++tag)
        if (!ButtonLink(entry, tag).empty()) pictures.push_back({kLinkImageNames[tag - 2], ButtonPictureFile(tag, 1), false});
    return pictures;
}

void TFormMainV2::PreloadOpeningPictures() {
    std::vector<std::wstring> files;
    for (const TOpeningPicture& picture : OpeningPictures()) files.push_back(picture.file);
    ui::PreloadPictureFiles(files, ui::ScreenDpi());
}

void TFormMainV2::FormCreate() {
    ::SetLayeredWindowAttributes(Handle(), kTransparentColor, 0, LWA_COLORKEY);
    // A picture missing here is an error shown by the window layer; the
    // steps after it are skipped and the design-time pictures stay.
    for (const TOpeningPicture& picture : OpeningPictures()) {
        if (picture.required)
            LoadImage(Image(picture.image), picture.file);
        else
            TryLoadImage(Image(picture.image), picture.file);
    }
    const core::TRInstallInfo entry = SkinnedEntry();
    for (int tag = 2; tag <= 5; ++tag)
        if (ButtonLink(entry, tag).empty()) SetVisible(Image(kLinkImageNames[tag - 2]), false);
}

void TFormMainV2::DpiChanged() {
    // Each picture as drawn for the new scale; the buttons stand exactly where they are drawn.
    for (TImage& image : m_images)
        if (!image.file.empty()) TryLoadImage(image, std::wstring(image.file));
    for (const TImage& image : m_images) {
        if (!image.control) continue;
        const RECT place = PlaceOf(image);
        ::SetWindowPos(image.control, nullptr, place.left, place.top, place.right - place.left,
                       place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void TFormMainV2::FormShow() { SetVisible(Image(L"Image0"), SkinnedEntry().PrinterManager); }

// --- pictures ------------------------------------------------------------------------

void TFormMainV2::LoadImage(TImage& image, const std::wstring& file) {
    if (!TryLoadImage(image, file))
        throw core::EUserError(L"The picture \"" + file + L"\" of " + image.name + L" cannot be read.");
}

bool TFormMainV2::TryLoadImage(TImage& image, const std::wstring& file) {
    if (file.empty()) return false;
    ui::TPicture picture = ui::LoadPictureFile(file, Dpi());
    if (!picture) return false;
    Invalidate(image);  // where it stood before
    image.picture = std::move(picture);
    image.file = file;
    if (image.fit == TFit::AutoSize) {
        image.bounds.right = image.bounds.left + image.picture.DesignedWidth();
        image.bounds.bottom = image.bounds.top + image.picture.DesignedHeight();
        const RECT place = PlaceOf(image);
        if (image.control)
            ::SetWindowPos(image.control, nullptr, place.left, place.top, place.right - place.left,
                           place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate(image);
    return true;
}

void TFormMainV2::ShowButtonNormalImage(TImage& image) { TryLoadImage(image, ButtonPictureFile(image.tag, 1)); }

void TFormMainV2::ShowButtonHoverImage(TImage& image) { TryLoadImage(image, ButtonPictureFile(image.tag, 2)); }

RECT TFormMainV2::PlaceOf(const TImage& image) const {
    return {Scale(image.bounds.left), Scale(image.bounds.top), Scale(image.bounds.right), Scale(image.bounds.bottom)};
}

void TFormMainV2::Invalidate(const TImage& image) {
    // The button controls there draw that part of the window too.
    const RECT place = PlaceOf(image);
    ::RedrawWindow(Handle(), &place, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

TFormMainV2::TImage* TFormMainV2::ButtonAt(POINT at) {
    for (auto it = m_images.rbegin(); it != m_images.rend(); ++it) {
        const RECT place = PlaceOf(*it);
        if (it->visible && ::PtInRect(&place, at)) return it->button ? &*it : nullptr;
    }
    return nullptr;
}

// --- buttons ---------------------------------------------------------------------------

bool TFormMainV2::Lit(const TImage& image) const {
    if (m_hover == &image) return true;
    // The focus shows once the keyboard has been used in the window, as a focus rectangle would.
    const bool focusShown = !(::SendMessageW(Handle(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
    return focusShown && image.control && ::GetFocus() == image.control;
}

void TFormMainV2::ShowButtonState(TImage& image) {
    const bool lit = Lit(image);
    if (&image == &Image(L"imgMin")) {
        LoadImage(image, ResourceFile(lit ? L"min2.png" : L"min1.png"));
    } else if (&image == &Image(L"imgClose")) {
        LoadImage(image, ResourceFile(lit ? L"Close2.png" : L"Close1.png"));
    } else if (lit) {
        ShowButtonHoverImage(image);
        if (image.tag == 1) ShowButtonHoverImage(Image(L"Image10"));  // the decoration goes with the install button
    } else {
        ShowButtonNormalImage(image);
        if (image.tag == 1) ShowButtonNormalImage(Image(L"Image10"));
    }
}

void TFormMainV2::ButtonClick(TImage& image) {
    if (&image == &Image(L"imgMin")) return imgMinClick();
    if (&image == &Image(L"imgClose")) return imgCloseClick();
    switch (image.tag) {
    case 0: return Image0Click();
    case 1: return Image1Click();
    default: return ImageLinkClick(image.tag);
    }
}

void TFormMainV2::Image0Click() { m_manager.Get().ShowModal(); }

void TFormMainV2::Image1Click() { StartDriverInstall(); }

void TFormMainV2::ImageLinkClick(int tag) {
    const core::TRInstallInfo entry = SkinnedEntry();
    if (tag >= 2 && tag <= 5) OpenButtonLink(ButtonLink(entry, tag));
}

void TFormMainV2::imgBackGrandMouseDown(int /*x*/, int y) {
    if (y > Scale(kDragAreaBottom)) return;
    // The title area moves the window as a caption would.
    ::ReleaseCapture();
    ::SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void TFormMainV2::imgMinClick() { ::ShowWindow(Handle(), SW_MINIMIZE); }

void TFormMainV2::imgCloseClick() { Close(); }

// --- install and links -------------------------------------------------------------

void TFormMainV2::StartDriverInstall() {
    m_installRunning = true;
    struct TEnded {
        bool& running;
        ~TEnded() { running = false; }
    } ended{m_installRunning};
    // Two installs never run at once; the older-driver check may change the printer system already.
    if (!TakeInstallLockForWindow(m_installLock, Handle())) return;
    struct TUnlock {
        TInstallMutex& lock;
        ~TUnlock() { lock.Release(); }
    } unlock{m_installLock};
    g_InstallingProgress = TInstallProgress::IPNotStart;
    TFormInstalling& installing = m_installing.Get();
    if (!installing.OlderDriverCheck()) return;
    if (::MessageBoxW(Handle(), g_strInstaller.BeforeInstallPrompt.c_str(), g_strInstaller.NoticeTitle.c_str(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    installing.CenterOver(Handle());
    installing.ShowModal();  // closes when the install has ended
}

void TFormMainV2::OpenButtonLink(const std::wstring& link) {
    const bool web = core::UpperAscii(link.substr(0, 4)) == L"HTTP";
    if (!web && !win::FileExists(link) && !win::DirectoryExists(link)) {
        ::MessageBoxW(Handle(), g_strInstaller.FileOrPathNotExist.c_str(), g_strInstaller.ErrorTitle.c_str(),
                      MB_OK | MB_ICONERROR);
        return;
    }
    const INT_PTR result = OpenForUser(Handle(), link, L"Open");
    if (result >= 32 || result == kShellNotOpenedElevated) return;
    const std::wstring folder = LinkFolder(link);
    if (result != SE_ERR_NOASSOC) {
        OpenForUser(Handle(), folder);
        return;
    }
    // No program opens files of this type: say so, offer the PDF reader's installer, open the folder.
    const std::wstring extension = LinkExtension(link);
    const std::wstring& errorTitle = g_strInstaller.ErrorTitle;
    if (core::UpperAscii(extension) != L"PDF") {
        ::MessageBoxW(Handle(), core::FormatDialogText(g_strInstaller.NotFileReaderInstall, {extension}).c_str(),
                      errorTitle.c_str(), MB_OK | MB_ICONERROR);
        OpenForUser(Handle(), folder);
        return;
    }
    const std::wstring reader = SkinnedEntry().PDFReader;
    if (!reader.empty() && win::FileExists(reader)) {
        if (::MessageBoxW(Handle(), g_strInstaller.NotPDFReaderInstall.c_str(), errorTitle.c_str(),
                          MB_YESNO | MB_ICONWARNING) == IDYES)
            OpenForUser(Handle(), reader);
        else
            OpenForUser(Handle(), folder);
        return;
    }
    ::MessageBoxW(Handle(), g_strInstaller.NotPDFReaderInstall2.c_str(), errorTitle.c_str(), MB_OK | MB_ICONWARNING);
    OpenForUser(Handle(), folder);
}

// --- painting and the mouse ----------------------------------------------------------

void TFormMainV2::DrawDesignTimePicture(HDC dc, const TImage& image, const RECT& place) const {
    // Plain shapes in the window's colours until a picture file replaces them.
    if (std::wstring_view(image.name) == L"imgPrinter") return;  // it has none
    win::Brush key(::CreateSolidBrush(kTransparentColor));
    win::Brush panel(::CreateSolidBrush(RGB(0x1F, 0x3C, 0x68)));
    win::Brush face(::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF)));
    if (std::wstring_view(image.name) == L"imgBackGrand") {
        ::FillRect(dc, &place, key.get());
        const win::SelectedObject useBrush(dc, panel.get()), usePen(dc, ::GetStockObject(NULL_PEN));
        ::RoundRect(dc, place.left + Scale(8), place.top + Scale(8), place.right - Scale(8), place.bottom - Scale(8),
                    Scale(22), Scale(22));
        return;
    }
    ::FillRect(dc, &place, face.get());
    ::FrameRect(dc, &place, panel.get());
}

void TFormMainV2::Paint(HDC dc) {
    // Off screen first (PaintBuffered): hover pictures change without flicker.
    for (const TImage& image : m_images) {
        if (!image.visible) continue;
        const RECT place = PlaceOf(image);
        if (!image.picture) {
            DrawDesignTimePicture(dc, image, place);
            continue;
        }
        if (image.fit == TFit::Stretch) {
            ui::DrawPicture(dc, image.picture, place);
            continue;
        }
        // At its own size, cut to its place.
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, place.left, place.top, place.right, place.bottom);
        ui::DrawPicture(dc, image.picture,
                        RECT{place.left, place.top, place.left + Scale(image.picture.DesignedWidth()),
                             place.top + Scale(image.picture.DesignedHeight())});
        ::RestoreDC(dc, saved);
    }
}

void TFormMainV2::DrawButton(const DRAWITEMSTRUCT& item) {
    // The button shows the window's own pictures at its place: the
    // background around its rounded corners and its picture above it.
    POINT origin = {0, 0};
    ::MapWindowPoints(item.hwndItem, Handle(), &origin, 1);
    ui::DrawBuffered(item.hDC, item.rcItem, [&](HDC dc) {
        ::OffsetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
        Paint(dc);
    });
}

void TFormMainV2::OnCommand(int id, int code, HWND control) {
    if (id == IDOK) {
        // Enter: the focused picture button, else the install button.
        TImage* focused = ButtonOf(::GetFocus());
        TImage& pressed = focused ? *focused : Image(L"Image1");
        if (pressed.visible) ButtonClick(pressed);
        return;
    }
    if (id == IDCANCEL) return imgCloseClick();  // Esc
    TImage* button = ButtonOf(control);
    if (!button) return;
    switch (code) {
    case BN_CLICKED:
    case BN_DOUBLECLICKED:  // the second click of a quick pair is a click too
        return ButtonClick(*button);
    case BN_SETFOCUS:
    case BN_KILLFOCUS: return ShowButtonState(*button);
    default: return;
    }
}

void TFormMainV2::OnControlMouse(HWND control, UINT msg) {
    TImage* button = ButtonOf(control);
    if (!button) return;
    if (msg == WM_MOUSEMOVE && m_hover != button) {
        TImage* left = std::exchange(m_hover, button);
        if (left) ShowButtonState(*left);
        ShowButtonState(*button);
    } else if (msg == WM_MOUSELEAVE && m_hover == button) {
        m_hover = nullptr;
        ShowButtonState(*button);
    }
}

LRESULT TFormMainV2::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: return PaintBuffered([this](HDC dc, const RECT&) { Paint(dc); });
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_DRAWITEM: DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp)); return TRUE;
    case WM_UPDATEUISTATE: {
        // The first Tab shows the focus: the focused button lights up.
        const LRESULT result = TForm::OnMessage(msg, wp, lp);
        if (TImage* focused = ButtonOf(::GetFocus())) ShowButtonState(*focused);
        return result;
    }
    case WM_CLOSE:
        // An install runs: the window stays until it has ended (its progress
        // window is the bridge's owner, and the install reports to it).
        if (m_installRunning) return 0;
        return TForm::OnMessage(msg, wp, lp);
    case WM_LBUTTONDOWN: {
        // The buttons take their own clicks; only the background starts a
        // drag, the printer and the decoration do not.
        const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        const RECT printer = PlaceOf(Image(L"imgPrinter")), decoration = PlaceOf(Image(L"Image10"));
        if (!::PtInRect(&printer, {x, y}) && !(Image(L"Image10").visible && ::PtInRect(&decoration, {x, y})))
            imgBackGrandMouseDown(x, y);
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT) {
            POINT at;
            ::GetCursorPos(&at);
            ::ScreenToClient(Handle(), &at);
            if (ButtonAt(at)) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
                return TRUE;
            }
        }
        return TForm::OnMessage(msg, wp, lp);
    default: return TForm::OnMessage(msg, wp, lp);
    }
}
