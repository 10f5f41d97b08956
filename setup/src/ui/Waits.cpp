// Waits that keep the user-interface thread handling its messages.
#include "ui/Waits.h"

#include <exception>
#include <stdexcept>

#include "ui/Forms.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace ui {
namespace {

struct TWork {
    const std::function<void()>* work;
    std::exception_ptr error;
};

DWORD WINAPI WorkThread(LPVOID param) noexcept {
    auto* w = static_cast<TWork*>(param);
    try {
        (*w->work)();
    } catch (...) {
        w->error = std::current_exception();
    }
    return 0;
}

}  // namespace

size_t WaitPumping(const HANDLE* handles, size_t count) {
    const DWORD n = static_cast<DWORD>(count);
    bool quit = false;
    for (;;) {
        const DWORD r = quit ? ::WaitForMultipleObjects(n, handles, FALSE, INFINITE)
                             : ::MsgWaitForMultipleObjectsEx(n, handles, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r < WAIT_OBJECT_0 + n) return r - WAIT_OBJECT_0;
        if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + n) return r - WAIT_ABANDONED_0;
        if (r == WAIT_FAILED) {
            const DWORD e = ::GetLastError();
            throw std::runtime_error("a wait failed: " + win::toAnsi(win::systemErrorText(e)));
        }
        // Messages: handle what is there now, then wait again.
        for (MSG msg; !quit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                quit = true;
                break;
            }
            DispatchThreadMessage(msg);
        }
    }
}

void SleepPumping(DWORD ms) {
    const ULONGLONG end = ::GetTickCount64() + ms;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
        const DWORD r = ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
        if (r != WAIT_OBJECT_0) continue;
        for (MSG msg; ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) {
            if (msg.message == WM_QUIT) {
                // The program ends: the rest of the pause is not waited for.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            DispatchThreadMessage(msg);
        }
    }
}

void RunPumping(const std::function<void()>& work) {
    TWork w{&work, nullptr};
    win::KernelHandle thread(::CreateThread(nullptr, 0, &WorkThread, &w, 0, nullptr));
    if (!thread) {
        const DWORD e = ::GetLastError();
        throw std::runtime_error("a helper thread could not be started: " + win::toAnsi(win::systemErrorText(e)));
    }
    const HANDLE h = thread.get();
    WaitPumping(&h, 1);
    if (w.error) std::rethrow_exception(w.error);
}

}  // namespace ui
