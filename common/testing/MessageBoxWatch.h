// Test helpers for message boxes: find the one a process shows, read its
// caption and text, and close it as a person would with OK.
#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "WineTestEnv.h"

namespace testenv {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    HWND window = nullptr;  // the box itself, gone soon after it was answered
};

namespace detail {
struct BoxSearch {
    DWORD processId;
    HWND box;
};
// EnumWindows: the first visible dialog-class window of the process.
inline BOOL CALLBACK FindBox(HWND w, LPARAM p) {
    auto* s = reinterpret_cast<BoxSearch*>(p);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    if (pid != s->processId || !::IsWindowVisible(w) || WindowClass(w) != L"#32770") return TRUE;
    s->box = w;
    return FALSE;
}
// EnumChildWindows: the message text is the one static control with text (the icon has none).
inline BOOL CALLBACK FindText(HWND child, LPARAM p) {
    auto* text = reinterpret_cast<std::wstring*>(p);
    if (WindowClass(child) == L"Static" && text->empty()) *text = WindowText(child);
    return TRUE;
}
}  // namespace detail

// Closes a visible message box of the given process, if one is shown now.
inline std::optional<SeenBox> DismissMessageBox(DWORD processId) {
    detail::BoxSearch search{processId, nullptr};
    ::EnumWindows(detail::FindBox, reinterpret_cast<LPARAM>(&search));
    if (!search.box) return std::nullopt;
    SeenBox seen{WindowText(search.box), L"", ::GetWindow(search.box, GW_OWNER), search.box};
    ::EnumChildWindows(search.box, detail::FindText, reinterpret_cast<LPARAM>(&seen.text));
    ::PostMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return seen;
}

// Watches this process on a thread of its own and closes the first message
// box it shows (a modal box blocks the thread that shows it).
class BoxWatcher {
public:
    explicit BoxWatcher(std::chrono::milliseconds limit = std::chrono::seconds(20))
        : m_thread([this, limit] {
              const auto end = std::chrono::steady_clock::now() + limit;
              while (!m_stop && std::chrono::steady_clock::now() < end) {
                  if (auto box = DismissMessageBox(::GetCurrentProcessId())) {
                      m_seen = std::move(box);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~BoxWatcher() { stop(); }
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // Waits for the watcher and returns what it saw.
    std::optional<SeenBox> stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_seen;
    }

private:
    std::atomic<bool> m_stop{false};
    std::optional<SeenBox> m_seen;
    std::thread m_thread;
};

}  // namespace testenv
