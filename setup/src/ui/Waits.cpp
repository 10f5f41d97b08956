// Waits that keep the user-interface thread handling its messages.
#include "ui/Waits.h"

#include <atomic>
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

void RunWork(TWork& w) noexcept {
    try {
        (*w.work)();
    } catch (...) {
        w.error = std::current_exception();
    }
}

DWORD WINAPI WorkThread(LPVOID param) noexcept {
    RunWork(*static_cast<TWork*>(param));
    return 0;
}

// The helper thread of RunPumping, kept for the next work: starting a
// thread costs milliseconds (every library loaded is told of it), and an
// install runs one blocking step after another. It ends with the program.
class THelperThread {
public:
    ~THelperThread() {
        // Work left running (its wait failed) is not waited for: the
        // program's end stops it.
        if (!m_thread || m_busy) return;
        m_work = nullptr;  // the loop's sign to end
        ::SetEvent(m_ready.get());
        ::WaitForSingleObject(m_thread.get(), INFINITE);
    }

    // Starts the thread ahead of its first work; false when it cannot be started.
    bool Prepare() {
        if (m_thread) return true;
        if (m_busy.exchange(true)) return false;
        const bool started = Start();
        m_busy = false;
        return started;
    }

    // Runs the work there and waits for it as WaitPumping does; false
    // (nothing run) while it runs other work, which a message handled
    // during that work's wait can ask for, or when it cannot be started.
    bool Run(TWork& w) {
        if (m_busy.exchange(true)) return false;
        if (!m_thread && !Start()) {
            m_busy = false;
            return false;
        }
        m_work = &w;
        ::SetEvent(m_ready.get());
        const HANDLE done = m_done.get();
        WaitPumping(&done, 1);  // when this throws, the helper stays busy: later work gets threads of its own
        m_busy = false;
        return true;
    }

private:
    bool Start() {
        m_ready.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        m_done.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
        if (!m_ready || !m_done) return false;
        m_thread.reset(::CreateThread(nullptr, 0, &Loop, this, 0, nullptr));
        return static_cast<bool>(m_thread);
    }

    static DWORD WINAPI Loop(LPVOID param) noexcept {
        auto* self = static_cast<THelperThread*>(param);
        for (;;) {
            ::WaitForSingleObject(self->m_ready.get(), INFINITE);
            TWork* w = self->m_work;
            if (!w) return 0;
            RunWork(*w);
            ::SetEvent(self->m_done.get());
        }
    }

    std::atomic<bool> m_busy{false};
    TWork* m_work = nullptr;
    win::KernelHandle m_ready, m_done, m_thread;
};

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

namespace {

THelperThread& Helper() {
    static THelperThread helper;
    return helper;
}

}  // namespace

void StartHelperThread() noexcept { Helper().Prepare(); }

void RunPumping(const std::function<void()>& work) {
    TWork w{&work, nullptr};
    if (Helper().Run(w)) {
        if (w.error) std::rethrow_exception(w.error);
        return;
    }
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
