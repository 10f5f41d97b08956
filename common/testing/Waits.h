// Test helpers that wait for something to happen: those that sleep, for a
// test whose windows live in another process or on another thread, beside
// those that run this thread's messages, for a test whose windows live on it.
#pragma once
#include <windows.h>

namespace testenv {

// Sleeps until `done` holds, up to `ms`; whether it held.
template <typename Done>
bool WaitFor(Done done, DWORD ms = 20000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    while (!done()) {
        if (::GetTickCount64() > end) return false;
        ::Sleep(25);
    }
    return true;
}

// Runs this thread's messages until `done` holds, up to `ms`; whether it
// held. What is queued is handled before each look at `done`.
template <typename Done>
bool PumpUntil(Done done, DWORD ms = 10000) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (;;) {
        for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (::GetTickCount64() > end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Runs this thread's messages for `ms` milliseconds.
inline void PumpFor(DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    PumpUntil([&] { return ::GetTickCount64() >= end; }, ms + 1000);
}

}  // namespace testenv
