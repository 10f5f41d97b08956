// The change watcher: reports changes, pauses instead of spinning when the
// spooler's notification fails, and ends with its owner.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ScriptedChanges.h"

namespace {

using namespace std::chrono_literals;
using setuptest::TScriptedChanges;

// Runs the change watcher on its own thread against a scripted source of changes and checks what
// reaches its callback. Script and counters live in a shared object, so a test can still read them
// after the watcher is gone. Leaving the watcher's scope ends it, and the counts are read after
// that where none may be added. Processor time is compared with elapsed time to tell pausing from
// spinning.
ULONGLONG ProcessorTime100ns() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return value(kernel) + value(user);
}

TEST(PrinterChanges, AFailingNotificationIsRetriedWithPausesNotInALoop) {
    struct Case { const char* what; bool waitFails; };
    for (const Case& c : {Case{"fetching fails while the object stays signalled", false}, Case{"waiting fails", true}}) {
        SCOPED_TRACE(c.what);
        auto shared = std::make_shared<TScriptedChanges::TShared>();
        shared->endlessFailure = true;
        shared->waitFails = c.waitFails;
        ::SetEvent(shared->event.get());
        std::atomic<int> reported{0};
        const ULONGLONG before = ProcessorTime100ns();
        const auto start = std::chrono::steady_clock::now();
        {
            // With pauses of 250, 500 and 1000 ms, fetches fall at about 0, 250, 750 and 1750 ms:
            // four in two seconds, within the limit of 5. A failing wait never gets as far as a
            // fetch.
            TPrinterChangeWatcher watcher(std::make_unique<TScriptedChanges>(shared), [&](DWORD) { ++reported; });
            watcher.Start();
            std::this_thread::sleep_for(2s);
        }
        // Taken after the inner block, so it includes the time the watcher needs to end.
        const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double cpuMs = static_cast<double>(ProcessorTime100ns() - before) / 10000.0;
        // Pauses of 250, 500, 1000 ms...: a handful of tries in two seconds, and
        // the processor idle (Wine counts its time in steps of 10 ms).
        EXPECT_LE(shared->fetches.load(), c.waitFails ? 0 : 5);
        // For 2000 ms elapsed the limit is 100 ms of processor time.
        EXPECT_LT(cpuMs, wallMs * 0.05) << cpuMs << " ms of processor time in " << wallMs << " ms";
        EXPECT_EQ(reported.load(), 0);
        EXPECT_LT(wallMs, 2900.0) << "the watcher did not end promptly with its owner";
    }
}

TEST(PrinterChanges, ChangesAfterFailuresAreStillReported) {
    auto shared = std::make_shared<TScriptedChanges::TShared>();
    shared->Push(std::nullopt);
    shared->Push(std::nullopt);
    shared->Push(0x000000FF);
    std::atomic<DWORD> seen{0};
    win::KernelHandle reported(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Declared last and so destroyed first, while the event and the value its callback uses still
    // exist.
    TPrinterChangeWatcher watcher(std::make_unique<TScriptedChanges>(shared), [&](DWORD flags) {
        // Stored before the event is set, so the woken test reads the new flags.
        seen = flags;
        ::SetEvent(reported.get());
    });
    watcher.Start();
    ASSERT_EQ(::WaitForSingleObject(reported.get(), 5000), WAIT_OBJECT_0);
    EXPECT_EQ(seen.load(), 0xFFu);
}

TEST(PrinterChanges, NothingToWatchEndsTheThread) {
    auto shared = std::make_shared<TScriptedChanges::TShared>();
    shared->opens = false;
    shared->Push(1);
    std::atomic<int> reported{0};
    {
        // A change is already queued, so zero fetches show that the failed opening stopped the
        // watcher.
        TPrinterChangeWatcher watcher(std::make_unique<TScriptedChanges>(shared), [&](DWORD) { ++reported; });
        watcher.Start();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(shared->fetches.load(), 0);
    EXPECT_EQ(reported.load(), 0);
}

}  // namespace
