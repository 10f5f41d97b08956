// Test helper: finds the top-level windows a program shows (its own, a
// message box, the editor the shell opened) by process, class and title.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "testing/Waits.h"
#include "testing/WineTestEnv.h"

namespace testenv {

// Which top-level windows to find.
struct WindowQuery {
    DWORD pid = 0;           // of this process (0: any)
    std::wstring cls;        // of this class (empty: any)
    std::wstring title;      // whose title holds this (empty: any)
    bool wholeTitle = false; // the title is exactly `title`
    bool hiddenToo = false;  // also windows that are not visible
};

inline bool Matches(HWND w, const WindowQuery& q) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (q.pid && pid != q.pid) return false;
    if (!q.hiddenToo && !::IsWindowVisible(w)) return false;
    if (!q.cls.empty() && WindowClass(w) != q.cls) return false;
    if (q.title.empty()) return true;
    const std::wstring title = WindowText(w);
    return q.wholeTitle ? title == q.title : title.find(q.title) != std::wstring::npos;
}

namespace detail {
struct WindowSearch {
    const WindowQuery* query;
    std::vector<HWND> found;
};
inline BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<WindowSearch*>(p);
    if (Matches(w, *s->query)) s->found.push_back(w);
    return TRUE;
}
inline BOOL CALLBACK FirstStaticText(HWND child, LPARAM p) {
    auto* text = reinterpret_cast<std::wstring*>(p);
    if (text->empty() && WindowClass(child) == L"Static") *text = WindowText(child);
    return TRUE;
}
}  // namespace detail

// Every such window now, topmost first.
inline std::vector<HWND> FindTopWindows(const WindowQuery& q) {
    detail::WindowSearch search{&q, {}};
    ::EnumWindows(detail::CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The topmost such window now; null when there is none.
inline HWND FindTopWindow(const WindowQuery& q) {
    const auto found = FindTopWindows(q);
    return found.empty() ? nullptr : found.front();
}

// The topmost such window, waiting up to `ms` for it; null when none came
// (or `process`, when given, ended first).
inline HWND WaitForTopWindow(const WindowQuery& q, DWORD ms, HANDLE process = nullptr) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            found = FindTopWindow(q);
            return found != nullptr || (process && ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0);
        },
        ms);
    return found;
}

// A message box's text: its one static control with text (the icon has none).
inline std::wstring MessageBoxText(HWND box) {
    std::wstring text;
    ::EnumChildWindows(box, detail::FirstStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

}  // namespace testenv
