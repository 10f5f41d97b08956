// Spooler change notifications, watched on a thread of their own.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "win/Handle.h"

// Where the changes come from: the spooler, or a test's script.
class IPrinterChangeSource {
public:
    virtual ~IPrinterChangeSource() = default;
    // Starts watching; false when there is nothing to watch.
    virtual bool Open() = 0;
    // The object that is signalled while a change is waiting.
    virtual HANDLE Event() const = 0;
    // The waiting change's flags, taking it; nothing when the fetch failed.
    virtual std::optional<DWORD> Fetch() = 0;
};

// Printers added, set or deleted (PRINTER_CHANGE_PRINTER), through the
// Local Port monitor's handle opened for administration.
std::unique_ptr<IPrinterChangeSource> SpoolerPrinterChanges();

// Runs the source on a thread of its own and reports every change to
// `onChange` on that thread (which must only hand it over, never touch a
// window). When the source cannot be opened the thread ends. When waiting or
// fetching fails it pauses before trying again, longer each time up to a few
// seconds, so a notification that stays signalled cannot make it spin. The
// destructor ends the thread and waits for it.
class TPrinterChangeWatcher {
public:
    using TOnChange = std::function<void(DWORD flags)>;

    TPrinterChangeWatcher(std::unique_ptr<IPrinterChangeSource> source, TOnChange onChange);
    ~TPrinterChangeWatcher();
    TPrinterChangeWatcher(const TPrinterChangeWatcher&) = delete;
    TPrinterChangeWatcher& operator=(const TPrinterChangeWatcher&) = delete;

    // Starts the thread (once; later calls do nothing).
    void Start();

    // Pauses after a failed wait or fetch: the first, and the longest.
    static constexpr DWORD kFirstPauseMs = 250;
    static constexpr DWORD kLongestPauseMs = 8000;

private:
    void Run() noexcept;

    std::unique_ptr<IPrinterChangeSource> m_source;
    TOnChange m_onChange;
    win::KernelHandle m_stop;
    std::thread m_thread;
};
