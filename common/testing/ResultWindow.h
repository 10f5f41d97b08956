// A hidden window of a test that records the private messages another
// process sends to it (the install result messages of a bridge process).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/Waits.h"

namespace testenv {

class ResultWindow {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    ResultWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvTestResultWindow";
        ::RegisterClassW(&wc);
        m_hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   wc.hInstance, this);
    }
    ~ResultWindow() { ::DestroyWindow(m_hwnd); }
    ResultWindow(const ResultWindow&) = delete;
    ResultWindow& operator=(const ResultWindow&) = delete;

    [[nodiscard]] HWND hwnd() const { return m_hwnd; }
    // The handle as the installer writes it: signed decimal of its 32 bits.
    [[nodiscard]] std::wstring decimal() const {
        return std::to_wstring(static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_hwnd)));
    }

    // Keeps the window answering until the process ends (a sender waits for
    // the answer); false when it did not end within about 30 seconds.
    bool PumpUntilEnded(HANDLE process) {
        return PumpUntil([&] { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, 30000);
    }

    std::vector<Received> received;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrW(h, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<ResultWindow*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
        // Messages of a program's own (WM_USER and WM_APP ranges): what a process reports.
        if (self && msg >= WM_USER && msg <= 0xBFFF) {
            self->received.push_back({msg, wp, lp});
            return 0;
        }
        return ::DefWindowProcW(h, msg, wp, lp);
    }
    HWND m_hwnd = nullptr;
};

}  // namespace testenv
