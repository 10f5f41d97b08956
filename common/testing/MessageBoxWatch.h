// Test helpers for message boxes: find the one a process shows, read its
// caption and text, and close it as a person would with OK.
#pragma once
#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "testing/WindowFinder.h"
#include "testing/WineTestEnv.h"

namespace testenv {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    HWND owner = nullptr;
    HWND window = nullptr;  // the box itself, gone soon after it was answered
};

// What a box shows now.
inline SeenBox ReadBox(HWND box) {
    return {WindowText(box), MessageBoxText(box), ::GetWindow(box, GW_OWNER), box};
}

// The topmost visible message box of the process now, if one is shown.
inline HWND FindMessageBox(DWORD processId) { return FindTopWindow({processId, L"#32770"}); }

// Closes a visible message box of the given process, if one is shown now.
inline std::optional<SeenBox> DismissMessageBox(DWORD processId) {
    HWND box = FindMessageBox(processId);
    if (!box) return std::nullopt;
    SeenBox seen = ReadBox(box);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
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
