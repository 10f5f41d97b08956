// Waiting on the user-interface thread without freezing its windows: the
// thread keeps handling its messages (painting, timers, a sender waiting
// for an answer, a box another program shows) until the wait is over.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>

namespace ui {

// Waits until one of the handles (at most MAXIMUM_WAIT_OBJECTS - 1) is
// signalled and returns its index; this thread's messages are handled
// meanwhile. A WM_QUIT seen on the way is posted again for the loop that
// owns it, and the wait goes on without handling messages: what is waited
// for must end anyway.
size_t WaitPumping(const HANDLE* handles, size_t count);

// Lets `ms` milliseconds pass while this thread's messages are handled.
void SleepPumping(DWORD ms);

// Runs `work` on a helper thread and waits for it as WaitPumping does; what
// `work` raised is raised again here. One helper thread serves the calls
// one after another; a call made while it is busy gets a thread of its own.
void RunPumping(const std::function<void()>& work);

// Starts RunPumping's helper thread ahead of its first work, for a caller
// that has other work to do meanwhile (a thread's start costs milliseconds);
// where it cannot be started, the first work starts it, as without this.
void StartHelperThread() noexcept;

}  // namespace ui
