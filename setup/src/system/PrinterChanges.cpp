// Spooler change notifications, watched on a thread of their own.
#include "system/PrinterChanges.h"

#include <winspool.h>

#include <algorithm>

#include "win/Spooler.h"

namespace {

class TSpoolerChanges : public IPrinterChangeSource {
public:
    bool Open() override {
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        m_printer = win::OpenPrinterHandle(L",XcvMonitor Local Port", &admin);
        if (!m_printer) return false;
        m_change.reset(::FindFirstPrinterChangeNotification(m_printer.get(), PRINTER_CHANGE_PRINTER, 0, nullptr));
        return m_change.valid();
    }
    HANDLE Event() const override { return m_change.get(); }
    std::optional<DWORD> Fetch() override {
        DWORD change = 0;
        if (!::FindNextPrinterChangeNotification(m_change.get(), &change, nullptr, nullptr)) return std::nullopt;
        return change;
    }

private:
    win::PrinterHandle m_printer;
    win::PrinterChangeNotification m_change;
};

}  // namespace

std::unique_ptr<IPrinterChangeSource> SpoolerPrinterChanges() { return std::make_unique<TSpoolerChanges>(); }

TPrinterChangeWatcher::TPrinterChangeWatcher(std::unique_ptr<IPrinterChangeSource> source, TOnChange onChange)
    : m_source(std::move(source)), m_onChange(std::move(onChange)), m_stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

TPrinterChangeWatcher::~TPrinterChangeWatcher() {
    if (m_stop) ::SetEvent(m_stop.get());
    if (m_thread.joinable()) m_thread.join();
}

void TPrinterChangeWatcher::Start() {
    if (m_thread.joinable() || !m_stop || !m_source) return;
    m_thread = std::thread([this] { Run(); });
}

void TPrinterChangeWatcher::Run() noexcept {
    try {
        if (!m_source->Open()) return;
        DWORD pause = 0;
        for (;;) {
            const HANDLE handles[2] = {m_stop.get(), m_source->Event()};
            const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (woken == WAIT_OBJECT_0) return;
            if (woken == WAIT_OBJECT_0 + 1) {
                if (const auto flags = m_source->Fetch()) {
                    pause = 0;
                    try {
                        m_onChange(*flags);
                    } catch (...) {
                        // This change is lost; the next one is handed over again.
                    }
                    continue;
                }
            }
            // Waiting or fetching failed: an object that stays signalled
            // would be seen again at once, so wait a while (or for the end).
            pause = pause == 0 ? kFirstPauseMs : std::min(pause * 2, kLongestPauseMs);
            if (::WaitForSingleObject(m_stop.get(), pause) != WAIT_TIMEOUT) return;
        }
    } catch (...) {
        // Nothing leaves a thread: a source that fails this way is given up.
    }
}
