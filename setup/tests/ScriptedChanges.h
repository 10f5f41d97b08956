// A scripted source of spooler changes for the change watcher's tests.
#pragma once
#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "system/PrinterChanges.h"

namespace setuptest {

// A change source that follows a script: each fetch takes the next result
// (a flag word, or a failure) and the event stays signalled while results
// are left. `endlessFailure`: every fetch fails; `waitFails`: the event is
// no handle at all; `opens` false: there is nothing to watch.
class TScriptedChanges : public IPrinterChangeSource {
public:
    struct TShared {
        std::mutex lock;
        std::deque<std::optional<DWORD>> results;
        bool endlessFailure = false;
        bool waitFails = false;
        bool opens = true;
        std::atomic<int> fetches{0};
        win::KernelHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

        void Push(std::optional<DWORD> result) {
            std::lock_guard<std::mutex> guard(lock);
            results.push_back(result);
            ::SetEvent(event.get());
        }
    };
    explicit TScriptedChanges(std::shared_ptr<TShared> shared) : m_shared(std::move(shared)) {}

    bool Open() override { return m_shared->opens; }
    HANDLE Event() const override { return m_shared->waitFails ? nullptr : m_shared->event.get(); }
    std::optional<DWORD> Fetch() override {
        ++m_shared->fetches;
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->endlessFailure) return std::nullopt;
        if (m_shared->results.empty()) return std::nullopt;
        const auto result = m_shared->results.front();
        m_shared->results.pop_front();
        if (m_shared->results.empty()) ::ResetEvent(m_shared->event.get());
        return result;
    }

private:
    std::shared_ptr<TShared> m_shared;
};

}  // namespace setuptest
