// Test helper: runs this thread's messages while a test waits for a window
// to do its work.
#pragma once
#include <windows.h>

namespace testenv {

// Runs this thread's messages until `done` or about ten seconds have passed.
template <typename Done>
bool PumpUntil(Done done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return done();
}

// Runs this thread's messages for `ms` milliseconds.
inline void PumpFor(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    PumpUntil([&] { return static_cast<LONG>(::GetTickCount() - end) >= 0; });
}

}  // namespace testenv
