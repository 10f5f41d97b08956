// The stand-in installer's layout report, for the scaling tests: with
// ORV_STANDIN_LAYOUT_REPORT naming a file, a window of the program that is
// sent the registered message "OrvandelStandinLayoutReport" writes there, in
// UTF-8, the screen's DPI as the program sees it, the window's client size
// and, for each of its controls, its place, its client size, its text and the
// size of that text in the control's own font (on one line, and wrapped at
// the control's width). Fonts live in the program, so only it can measure.
// The message "OrvandelStandinDpiChange" with a DPI as its first parameter
// tells the window what Windows tells a window moved to a screen of that
// scale (WM_DPICHANGED, with its place as the suggested one): Wine has one
// scale for every screen and never sends it.
// Only the stand-in installer is built with this file.
#include <windows.h>

#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD n = ::GetEnvironmentVariableW(name, value, 1024);
    return n > 0 && n < 1024 ? std::wstring(value, n) : std::wstring();
}

UINT ReportMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"OrvandelStandinLayoutReport");
    return message;
}

std::wstring Text(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

// The text's size in the control's font: on one line, and the height wrapped at `width`.
void Measure(HWND control, const std::wstring& text, int width, SIZE& line, int& wrappedHeight) {
    HDC dc = ::GetDC(control);
    auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    const UINT prefix = (::GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    RECT r = {0, 0, 0, 0};
    ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | prefix);
    line = {r.right, r.bottom};
    r = {0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | prefix);
    wrappedHeight = r.bottom;
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
}

void Report(HWND window) {
    std::wstring report;
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    RECT client;
    ::GetClientRect(window, &client);
    report += L"window\t" + std::to_wstring(dpi) + L"\t" + std::to_wstring(client.right) + L"\t" +
              std::to_wstring(client.bottom) + L"\n";
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[64] = {};
        ::GetClassNameW(c, cls, 64);
        RECT r, inner;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        ::GetClientRect(c, &inner);
        std::wstring text = Text(c);
        SIZE line{};
        int wrapped = 0;
        Measure(c, text, inner.right, line, wrapped);
        for (wchar_t& ch : text)
            if (ch == L'\t' || ch == L'\r' || ch == L'\n') ch = L' ';
        wchar_t style[16];
        wsprintfW(style, L"%08lx", static_cast<unsigned long>(::GetWindowLongW(c, GWL_STYLE)));
        for (const std::wstring& field :
             {std::wstring(L"control"), std::to_wstring(::GetDlgCtrlID(c)), std::wstring(cls), std::wstring(style),
              std::to_wstring(::IsWindowVisible(c) ? 1 : 0), std::to_wstring(r.left), std::to_wstring(r.top),
              std::to_wstring(r.right), std::to_wstring(r.bottom), std::to_wstring(inner.right),
              std::to_wstring(inner.bottom), std::to_wstring(line.cx), std::to_wstring(line.cy),
              std::to_wstring(wrapped), text})
            report += field + L"\t";
        report.back() = L'\n';
    }
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, report.c_str(), static_cast<int>(report.size()), nullptr, 0,
                                            nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, report.c_str(), static_cast<int>(report.size()), utf8.data(), bytes, nullptr,
                          nullptr);
    HANDLE file = ::CreateFileW(Env(L"ORV_STANDIN_LAYOUT_REPORT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    ::CloseHandle(file);
}

UINT DpiChangeMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"OrvandelStandinDpiChange");
    return message;
}

LRESULT CALLBACK WatchMessages(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (sent->message == ReportMessage()) Report(sent->hwnd);
        if (sent->message == DpiChangeMessage()) {
            RECT place;
            ::GetWindowRect(sent->hwnd, &place);
            const WORD dpi = static_cast<WORD>(sent->wParam);
            ::SendMessageW(sent->hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&place));
        }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
}

// Installed before the program's own code runs, on its window thread.
struct TLayoutReport {
    TLayoutReport() {
        if (!Env(L"ORV_STANDIN_LAYOUT_REPORT").empty())
            ::SetWindowsHookExW(WH_CALLWNDPROC, &WatchMessages, nullptr, ::GetCurrentThreadId());
    }
} g_layoutReport;

}  // namespace
