// The window layer: form creation, named components, message dispatch.
#include "Forms.h"

#include <commctrl.h>

#include <utility>

#include "AppState.h"

namespace ui {
namespace {

constexpr wchar_t kFormClass[] = L"OrvandelSetupForm";
HWND g_mainForm = nullptr;

void RegisterFormClass(WNDPROC proc) {
    static bool registered = false;
    if (registered) return;
    WNDCLASSEXW wc = {sizeof(wc)};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    wc.lpszClassName = kFormClass;
    ::RegisterClassExW(&wc);
    registered = true;
}

}  // namespace

TForm::~TForm() {
    if (m_hwnd && ::IsWindow(m_hwnd)) {
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
    if (m_font) ::DeleteObject(m_font);
}

bool TForm::IsMainForm() const noexcept { return m_hwnd != nullptr && m_hwnd == g_mainForm; }

bool TForm::CreateForm(const wchar_t* title, int clientWidth, int clientHeight, DWORD style, HWND owner) {
    RegisterFormClass(&TForm::WndProc);
    HDC screen = ::GetDC(nullptr);
    m_dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    if (m_dpi <= 0) m_dpi = 96;

    RECT r = {0, 0, Scale(clientWidth), Scale(clientHeight)};
    ::AdjustWindowRectEx(&r, style, FALSE, 0);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    // WndProc takes `this` from the creation parameters at WM_NCCREATE.
    if (!::CreateWindowExW(0, kFormClass, title, style, x, y, w, h, owner, nullptr, ::GetModuleHandleW(nullptr), this))
        return false;
    if (!g_mainForm) g_mainForm = m_hwnd;
    m_font = ::CreateFontW(-Scale(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
    return true;
}

HWND TForm::AddControl(const TControlSpec& s) {
    HWND h = ::CreateWindowExW(s.exStyle, s.className, s.text, s.style | WS_CHILD, Scale(s.x), Scale(s.y), Scale(s.w),
                               Scale(s.h), m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    if (h && m_font) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    m_components.push_back({s.name, s.kind, h, {}});
    return h;
}

void TForm::AddComponent(const wchar_t* name, TControlKind kind) { m_components.push_back({name, kind, nullptr, {}}); }

void TForm::ShowError(const std::wstring& text) const {
    const std::wstring& title = g_strInstaller.ErrorTitle;
    ::MessageBoxW(m_hwnd, text.c_str(), title.empty() ? L"Error" : title.c_str(), MB_OK | MB_ICONERROR);
}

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

std::wstring TForm::Text(HWND control) const {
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

LRESULT TForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
        return 0;
    case WM_NOTIFY:
        OnNotify(reinterpret_cast<NMHDR*>(lp));
        return 0;
    case WM_CLOSE:
        if (IsMainForm()) ::DestroyWindow(m_hwnd);
        else ::ShowWindow(m_hwnd, SW_HIDE);
        return 0;
    case WM_DESTROY:
        if (IsMainForm()) ::PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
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
    try {
        return form->OnMessage(msg, wp, lp);
    } catch (...) {
        // Nothing may unwind into user32; the handler's work is dropped.
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
}

int RunMessageLoop() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        HWND top = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (top && ::IsDialogMessageW(top, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace ui
