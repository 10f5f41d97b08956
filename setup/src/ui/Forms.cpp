// The window layer: window classes, checked creation, the error boundary,
// modal loops and work handed over from other threads.
#include "ui/Forms.h"

#include <commctrl.h>

#include <new>
#include <stdexcept>
#include <utility>

#include "ui/Messages.h"
#include "win/Handle.h"
#include "win/Process.h"
#include "win/Text.h"

namespace ui {
namespace {

const wchar_t* ClassName(TFormKind kind) {
    switch (kind) {
    case TFormKind::Borderless:
        return L"OrvandelSetupBorderless";
    case TFormKind::Layered:
        return L"OrvandelSetupLayered";
    case TFormKind::Dialog:
        break;
    }
    return L"OrvandelSetupForm";
}

// Registers the window class of a kind of form, once.
void RegisterFormClass(TFormKind kind, WNDPROC proc) {
    static bool registered[3] = {};
    bool& done = registered[static_cast<size_t>(kind)];
    if (done) return;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = ClassName(kind);
    switch (kind) {
    case TFormKind::Dialog:
        wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        break;
    case TFormKind::Borderless:
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        break;
    case TFormKind::Layered:
        wc.hbrBackground = nullptr;  // the form paints every pixel itself
        break;
    }
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        const DWORD e = ::GetLastError();
        throw ECreateError(std::wstring(L"The window class ") + wc.lpszClassName + L" could not be registered:\r\n" +
                           win::systemErrorText(e));
    }
    done = true;
}

// The scaling calls of Windows 10 (1607 and later), bound once; older systems
// have one DPI for every window, the screen's.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
struct TScalingCalls {
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    GetDpiForWindowFn dpiForWindow = user ? win::GetProc<GetDpiForWindowFn>(user, "GetDpiForWindow") : nullptr;
    AdjustWindowRectExForDpiFn adjustForDpi =
        user ? win::GetProc<AdjustWindowRectExForDpiFn>(user, "AdjustWindowRectExForDpi") : nullptr;
};
const TScalingCalls& ScalingCalls() {
    static const TScalingCalls calls;
    return calls;
}

// The window's outer size for a client area, with the frame of that DPI.
SIZE WindowSizeFor(HWND window, int clientWidth, int clientHeight, int dpi) {
    const DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT r = {0, 0, clientWidth, clientHeight};
    if (ScalingCalls().adjustForDpi)
        ScalingCalls().adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi));
    else
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return {r.right - r.left, r.bottom - r.top};
}

// A place scaled from one DPI to another.
RECT Rescaled(const RECT& r, int from, int to) {
    return {MulDiv(r.left, to, from), MulDiv(r.top, to, from), MulDiv(r.right, to, from), MulDiv(r.bottom, to, from)};
}

// A call handed to the form's thread by Invoke; the sender waits for it.
struct TInvocation {
    const std::function<void()>* fn;
    bool ran = false;
};

// The one place where an error of a handler is shown; nothing may unwind
// into the system, so a failure to show it is dropped.
void ShowHandlerError(HWND hwnd, const std::wstring& text) noexcept {
    try {
        Application().ShowError(hwnd, text);
    } catch (...) {
    }
}

}  // namespace

// --- creation ----------------------------------------------------------------

int ScreenDpi() {
    const win::WindowDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen.get(), LOGPIXELSX) : 96;
    return dpi > 0 ? dpi : 96;
}

TForm::~TForm() {
    if (m_hwnd && ::IsWindow(m_hwnd)) {
        DropPostedWork();
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
}

void TForm::Create() {
    if (m_hwnd) throw std::logic_error("a form is created once");
    const TFormDesign design = Design();
    RegisterFormClass(design.kind, &TForm::WndProc);
    m_dpi = ScreenDpi();

    const DWORD exStyle = design.exStyle | (design.kind == TFormKind::Layered ? WS_EX_LAYERED : 0);
    RECT r = {0, 0, Scale(design.clientWidth), Scale(design.clientHeight)};
    ::AdjustWindowRectEx(&r, design.style, FALSE, exStyle);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // WndProc takes `this` from the creation parameters at WM_NCCREATE.
    if (!::CreateWindowExW(exStyle, ClassName(design.kind), design.title, design.style, x, y, w, h, nullptr, nullptr,
                           ::GetModuleHandleW(nullptr), this)) {
        const DWORD e = ::GetLastError();
        throw ECreateError(L"The window \"" + std::wstring(design.title) + L"\" could not be created:\r\n" +
                           win::systemErrorText(e));
    }
    // Where the window came to lie, it has that screen's DPI (per-monitor scaling).
    if (const auto dpiForWindow = ScalingCalls().dpiForWindow) {
        const int actual = static_cast<int>(dpiForWindow(m_hwnd));
        if (actual > 0 && actual != m_dpi) {
            m_dpi = actual;
            const SIZE size = WindowSizeFor(m_hwnd, Scale(design.clientWidth), Scale(design.clientHeight), m_dpi);
            ::SetWindowPos(m_hwnd, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
                           (::GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2, size.cx, size.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    Font(11);  // the base font of the controls
    CreateControls();
    // The create handler runs behind the same boundary as every other handler.
    ::SendMessageW(m_hwnd, WM_APP_FORM_CREATE, 0, 0);
}

HWND TForm::AddControl(const TControlSpec& s) {
    HWND h = ::CreateWindowExW(s.exStyle, s.className, s.text, s.style | WS_CHILD, Scale(s.x), Scale(s.y), Scale(s.w),
                               Scale(s.h), m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    if (!h) {
        const DWORD e = ::GetLastError();
        throw ECreateError(L"The control " + std::wstring(s.name) + L" of the window \"" + Text(m_hwnd) +
                           L"\" could not be created:\r\n" + win::systemErrorText(e));
    }
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(Font(11)), FALSE);
    m_components.push_back({s.name, s.kind, h, {}});
    return h;
}

void TForm::AddComponent(const wchar_t* name, TControlKind kind) { m_components.push_back({name, kind, nullptr, {}}); }

void TForm::TrackMouse(HWND control) {
    ::SetWindowSubclass(control, &TForm::MouseSubclassProc, 1, reinterpret_cast<DWORD_PTR>(m_hwnd));
}

LRESULT CALLBACK TForm::MouseSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR form) noexcept {
    switch (msg) {
    case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
        ::TrackMouseEvent(&track);
        ::SendMessageW(reinterpret_cast<HWND>(form), WM_APP_CONTROL_MOUSE, msg, reinterpret_cast<LPARAM>(hwnd));
        break;
    }
    case WM_MOUSELEAVE:
        ::SendMessageW(reinterpret_cast<HWND>(form), WM_APP_CONTROL_MOUSE, msg, reinterpret_cast<LPARAM>(hwnd));
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, &TForm::MouseSubclassProc, 1);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
}

TForm::TComponent* TForm::Find(const std::wstring& name) {
    for (auto& c : m_components)
        if (c.name == name) return &c;
    return nullptr;
}

HFONT TForm::Font(int pixels, int weight) {
    for (const auto& f : m_fonts)
        if (f.pixels == pixels && f.weight == weight) return f.font.get();
    win::Font font(::CreateFontW(-Scale(pixels), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                 L"Tahoma"));
    if (!font) throw ECreateError(L"The font Tahoma of " + std::to_wstring(pixels) + L" pixels could not be made.");
    m_fonts.push_back({pixels, weight, std::move(font)});
    return m_fonts.back().font.get();
}

void TForm::Rescale(int dpi, const RECT* suggested) {
    const int from = m_dpi;
    if (dpi <= 0 || dpi == from) return;
    m_dpi = dpi;
    // The fonts anew at the new size, handed to the controls that had the old ones.
    for (TOwnedFont& f : m_fonts) {
        win::Font font(::CreateFontW(-Scale(f.pixels), 0, 0, 0, f.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
        if (!font) continue;  // the old size is better than none
        for (const TComponent& c : m_components)
            if (c.hwnd && reinterpret_cast<HFONT>(::SendMessageW(c.hwnd, WM_GETFONT, 0, 0)) == f.font.get())
                ::SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
        f.font = std::move(font);
    }
    // Every control keeps its place and size in the window's proportions.
    for (const TComponent& c : m_components) {
        if (!c.hwnd) continue;
        RECT r;
        ::GetWindowRect(c.hwnd, &r);
        ::MapWindowPoints(nullptr, m_hwnd, reinterpret_cast<POINT*>(&r), 2);
        r = Rescaled(r, from, dpi);
        ::SetWindowPos(c.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    ::GetClientRect(m_hwnd, &client);
    const SIZE wanted = {MulDiv(client.right, dpi, from), MulDiv(client.bottom, dpi, from)};
    SIZE size = WindowSizeFor(m_hwnd, wanted.cx, wanted.cy, dpi);
    RECT window;
    ::GetWindowRect(m_hwnd, &window);
    const POINT at = suggested ? POINT{suggested->left, suggested->top} : POINT{window.left, window.top};
    ::SetWindowPos(m_hwnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the window really has decides: the client area comes out as wanted.
    ::GetClientRect(m_hwnd, &client);
    if (client.right != wanted.cx || client.bottom != wanted.cy) {
        size = {size.cx + wanted.cx - client.right, size.cy + wanted.cy - client.bottom};
        ::SetWindowPos(m_hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A status bar places itself along the bottom when told of the new size.
    for (const TComponent& c : m_components) {
        wchar_t cls[32] = {};
        if (c.hwnd && ::GetClassNameW(c.hwnd, cls, 32) && ::lstrcmpiW(cls, STATUSCLASSNAMEW) == 0)
            ::SendMessageW(c.hwnd, WM_SIZE, 0, 0);
    }
    DpiChanged();
    ::RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

LRESULT TForm::PaintBuffered(const std::function<void(HDC dc, const RECT& client)>& draw) {
    // EndPaint also when drawing raised an error.
    const win::PaintDC paint(m_hwnd);
    RECT client;
    ::GetClientRect(m_hwnd, &client);
    DrawBuffered(paint.get(), client, [&](HDC dc) { draw(dc, client); });
    return 0;
}

void DrawBuffered(HDC dc, const RECT& area, const std::function<void(HDC dc)>& draw) {
    win::MemoryDC memory(::CreateCompatibleDC(dc));
    const int w = area.right - area.left, h = area.bottom - area.top;
    // Deleted before the memory context, after the context's state (and with
    // it the selection of its own bitmap) is restored below.
    win::Bitmap canvas(memory && w > 0 && h > 0 ? ::CreateCompatibleBitmap(dc, w, h) : nullptr);
    if (!canvas) {
        draw(dc);  // straight onto the screen, then
        return;
    }
    struct TRestoreDC {
        HDC dc;
        int saved;
        ~TRestoreDC() { ::RestoreDC(dc, saved); }
    } restore{memory.get(), ::SaveDC(memory.get())};
    ::SelectObject(memory.get(), canvas.get());  // RestoreDC selects the memory context's own bitmap again
    // The copy has the coordinates of `dc`; whatever `draw` changes in it is undone before the copy is shown.
    ::SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
    const int drawing = ::SaveDC(memory.get());
    draw(memory.get());
    ::RestoreDC(memory.get(), drawing);
    ::BitBlt(dc, area.left, area.top, w, h, memory.get(), area.left, area.top, SRCCOPY);
}

// --- showing, closing, modal loops -----------------------------------------------

void TForm::Show(int showCommand) { ::ShowWindow(m_hwnd, showCommand); }

void TForm::Hide() {
    ::ShowWindow(m_hwnd, SW_HIDE);
    if (m_inModalLoop) ::PostMessageW(m_hwnd, WM_NULL, 0, 0);  // the loop looks again
}

bool TForm::Visible() const { return m_hwnd && ::IsWindowVisible(m_hwnd); }

void TForm::Close() { ::SendMessageW(m_hwnd, WM_CLOSE, 0, 0); }

void TForm::CenterOver(HWND other) {
    RECT outer{}, own{};
    if (!other || !::GetWindowRect(other, &outer) || !::GetWindowRect(m_hwnd, &own)) return;
    const int w = own.right - own.left, h = own.bottom - own.top;
    ::SetWindowPos(m_hwnd, nullptr, outer.left + (outer.right - outer.left - w) / 2,
                   outer.top + (outer.bottom - outer.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetModalResult(int result) {
    m_modalResult = result;
    if (m_inModalLoop) ::PostMessageW(m_hwnd, WM_NULL, 0, 0);  // the loop looks again
}

int TForm::ShowModal() {
    if (!m_hwnd) Create();
    if (m_inModalLoop) throw std::logic_error("a form is shown modally once at a time");
    HWND owner = ::GetActiveWindow();
    if ((!owner || owner == m_hwnd) && Application().MainForm()) owner = Application().MainForm()->Handle();
    if (owner == m_hwnd) owner = nullptr;
    // Owned by the window it blocks, so it stays above it.
    ::SetWindowLongPtrW(m_hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);

    m_modalResult = mrNone;
    m_inModalLoop = true;
    // One shown before (ahead of its owner) takes the keyboard now, as a window shown now does.
    const bool shownBefore = Visible();
    Show(SW_SHOW);
    if (shownBefore) ::SetActiveWindow(m_hwnd);
    MSG msg{};
    bool quit = false;
    while (m_modalResult == mrNone && Visible()) {
        if (!PumpMessage(msg)) {
            quit = true;
            break;
        }
    }
    m_inModalLoop = false;
    const int result = m_modalResult == mrNone ? mrCancel : m_modalResult;
    m_modalResult = mrNone;
    // The owner is enabled before this hides, so that it becomes the active window again.
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (m_hwnd) ::ShowWindow(m_hwnd, SW_HIDE);
    if (owner && ::IsWindow(owner)) ::SetActiveWindow(owner);
    // The program is ending: the outer loop must see it too.
    if (quit) ::PostQuitMessage(static_cast<int>(msg.wParam));
    return result;
}

bool PumpMessage(MSG& msg) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return false;
    if (got == -1) {
        msg.wParam = 1;
        return false;
    }
    DispatchThreadMessage(msg);
    return true;
}

void DispatchThreadMessage(MSG& msg) {
    HWND top = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (top && ::IsDialogMessageW(top, &msg)) return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

// --- work from other threads -----------------------------------------------------

bool TForm::Invoke(const std::function<void()>& fn) {
    if (!m_hwnd) return false;
    if (::GetWindowThreadProcessId(m_hwnd, nullptr) == ::GetCurrentThreadId()) {
        fn();
        return true;
    }
    TInvocation call{&fn};
    ::SendMessageW(m_hwnd, WM_APP_INVOKE, 0, reinterpret_cast<LPARAM>(&call));
    return call.ran;
}

bool TForm::Post(std::function<void()> fn) { return m_hwnd && PostTo(m_hwnd, std::move(fn)); }

bool TForm::PostTo(HWND form, std::function<void()> fn) {
    auto owned = std::make_unique<std::function<void()>>(std::move(fn));
    if (!::PostMessageW(form, WM_APP_POSTED, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
    owned.release();  // the window's thread frees it
    return true;
}

void TForm::DropPostedWork() noexcept {
    // Posted work the window will not run any more is freed here.
    for (MSG msg; ::PeekMessageW(&msg, m_hwnd, WM_APP_POSTED, WM_APP_POSTED, PM_REMOVE);) {
        // PeekMessage hands out WM_QUIT whatever the filter: it goes back for the loop.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        delete reinterpret_cast<std::function<void()>*>(msg.lParam);
    }
}

// --- components and captions -------------------------------------------------------

HWND TForm::Control(const std::wstring& name) const {
    for (const auto& c : m_components)
        if (c.name == name) return c.hwnd;
    return nullptr;
}

std::wstring TForm::Hint(const std::wstring& name) const {
    for (const auto& c : m_components)
        if (c.name == name) return c.hint;
    return {};
}

void TForm::SetHint(const std::wstring& name, const std::wstring& hint) {
    TComponent* c = Find(name);
    if (!c) return;
    c->hint = hint;
    if (c->showHint) UpdateTooltip(*c);
}

void TForm::SetShowHint(const std::wstring& name, bool show) {
    TComponent* c = Find(name);
    if (!c || !c->hwnd || c->showHint == show) return;
    if (show && !m_tooltip) {
        m_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hwnd, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        if (!m_tooltip) {
            const DWORD e = ::GetLastError();
            throw ECreateError(L"The hint window of \"" + Text(m_hwnd) + L"\" could not be created:\r\n" +
                               win::systemErrorText(e));
        }
        // Hints may be long (a trail of changes): wrap them instead of running off the screen.
        ::SendMessageW(m_tooltip, TTM_SETMAXTIPWIDTH, 0, Scale(400));
    }
    c->showHint = show;
    TTTOOLINFOW tool = {sizeof(tool)};
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(c->hwnd);
    tool.lpszText = c->hint.data();
    ::SendMessageW(m_tooltip, show ? TTM_ADDTOOLW : TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool TForm::ShowsHint(const std::wstring& name) const {
    for (const auto& c : m_components)
        if (c.name == name) return c.showHint;
    return false;
}

void TForm::UpdateTooltip(TComponent& c) {
    if (!m_tooltip) return;
    TTTOOLINFOW tool = {sizeof(tool)};
    tool.hwnd = m_hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(c.hwnd);
    tool.lpszText = c.hint.data();
    ::SendMessageW(m_tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring TForm::Text(HWND control) {
    const int n = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(control, text.data(), n + 1)));
    return text;
}

void TForm::SetTitle(const std::wstring& title) { ::SetWindowTextW(m_hwnd, title.c_str()); }

void TForm::SetCaption(size_t i, const std::wstring& text) {
    if (m_components[i].hwnd) ::SetWindowTextW(m_components[i].hwnd, text.c_str());
}

void TForm::SetTabVisible(size_t i, bool visible) {
    if (m_components[i].hwnd) ::ShowWindow(m_components[i].hwnd, visible ? SW_SHOW : SW_HIDE);
}

// --- messages and the error boundary ----------------------------------------------

LRESULT TForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_APP_FORM_CREATE:
        FormCreate();
        return 0;
    case WM_APP_INVOKE: {
        auto* call = reinterpret_cast<TInvocation*>(lp);
        call->ran = true;
        (*call->fn)();
        return 0;
    }
    case WM_APP_POSTED: {
        const std::unique_ptr<std::function<void()>> fn(reinterpret_cast<std::function<void()>*>(lp));
        (*fn)();
        return 0;
    }
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_NOTIFY:
        OnNotify(reinterpret_cast<NMHDR*>(lp));
        return 0;
    case WM_APP_CONTROL_MOUSE:
        OnControlMouse(reinterpret_cast<HWND>(lp), static_cast<UINT>(wp));
        return 0;
    case WM_DPICHANGED:
        // Moved to a screen of another scale (or the scale changed): the
        // window keeps its proportions at the new DPI, where Windows suggests.
        Rescale(LOWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_SHOWWINDOW:
        // Shown by the program, not brought back with its owner.
        if (wp && lp == 0) FormShow();
        return ::DefWindowProcW(m_hwnd, msg, wp, lp);
    case WM_CLOSE:
        if (Application().MainForm() == this)
            ::DestroyWindow(m_hwnd);
        else if (m_inModalLoop)
            SetModalResult(mrCancel);
        else
            Hide();
        return 0;
    case WM_DESTROY:
        if (Application().MainForm() == this) ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        DropPostedWork();
        HWND gone = std::exchange(m_hwnd, nullptr);
        ::SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        return ::DefWindowProcW(gone, msg, wp, lp);
    }
    default:
        return ::DefWindowProcW(m_hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK TForm::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        created->m_hwnd = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* form = reinterpret_cast<TForm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form) return ::DefWindowProcW(hwnd, msg, wp, lp);
    return GuardedMessage(hwnd, msg, wp, lp, [&] { return form->OnMessage(msg, wp, lp); });
}

void ShowCurrentError(HWND owner) noexcept {
    try {
        try {
            throw;
        } catch (const core::EUserError& e) {
            ShowHandlerError(owner, e.Message());
        } catch (const std::bad_alloc&) {
            ShowHandlerError(owner, L"There is not enough memory to complete the operation.");
        } catch (const std::exception& e) {
            ShowHandlerError(owner, L"The operation could not be completed:\r\n" + win::fromAnsi(e.what()));
        } catch (...) {
            ShowHandlerError(owner, L"The operation could not be completed.");
        }
    } catch (...) {
        // The text could not even be made; nothing may leave this function.
    }
}

SIZE MeasureText(HWND window, HFONT font, const std::wstring& text) {
    if (!font) font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    const win::WindowDC dc(window);
    const win::SelectedObject selected(dc.get(), font);
    RECT extent = {};
    if (dc) ::DrawTextW(dc.get(), text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
    return {extent.right - extent.left, extent.bottom - extent.top};
}

void UseClassicLook(HWND control) noexcept {
    // A control draws with a visual style only when the style library is
    // loaded already; it is not loaded for this.
    HMODULE theme = ::GetModuleHandleW(L"uxtheme.dll");
    using SetWindowThemeFn = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
    const auto setWindowTheme = theme ? win::GetProc<SetWindowThemeFn>(theme, "SetWindowTheme") : nullptr;
    // A blank, not an empty text: Wine refuses an empty one (it makes no atom of it).
    if (setWindowTheme) setWindowTheme(control, L" ", L" ");
}

// --- the application -------------------------------------------------------------

TApplication& Application() {
    static TApplication application;
    return application;
}

void TApplication::ShowError(HWND owner, const std::wstring& text) const {
    if (m_errorDisplay) return m_errorDisplay(owner, text);
    ::MessageBoxW(owner, text.c_str(), m_errorTitle.c_str(), MB_OK | MB_ICONERROR);
}

int TApplication::Run(TForm& main, int showCommand) {
    m_mainForm = &main;
    main.Show(showCommand);
    MSG msg{};
    while (PumpMessage(msg)) {
    }
    m_mainForm = nullptr;
    return static_cast<int>(msg.wParam);
}

}  // namespace ui
