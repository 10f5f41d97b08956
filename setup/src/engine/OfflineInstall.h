// Offline install through the system printer UI, and the wanted settings of a freshly installed queue.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Results of UIAddPrinter besides 0 (success).
constexpr uint32_t UIAddPrinterFailed = 0x20280001;      // not run, or not exactly one new queue
constexpr uint32_t UIAddPrinterNoNewQueue = 0x20280020;  // one more queue, but no name told apart as new

// The wanted settings of a queue an install has just created; empty strings
// change nothing, except ShareName (empty switches sharing off).
struct TChangePrinterInfo {
    std::wstring OrgName;      // the queue to change
    std::wstring NewName;      // applied when not empty and not exactly OrgName
    std::wstring ShareName;
    std::wstring Port;         // "ADDLOCAL:" (any case) first creates the local port named after it
    bool bSetDefault = false;
    std::wstring Process;      // print processor; empty or "WinPrint" means WinPrint
    std::wstring DefaultForm;  // paper form of the queue's default document settings
};

// An entry's DefaultPort counts when it names an existing port or asks for a
// local one to be made ("ADDLOCAL:<name>", any case).
bool EntryPortApplies(const std::wstring& defaultPort);
// The port's own name, without an "ADDLOCAL:" request in front.
std::wstring PortNameOf(const std::wstring& port);

// The command line that runs the system printer UI entry with `arguments`
// through rundll32, started by its full path in the system folder.
std::wstring PrintUICommandLine(const std::wstring& arguments);
// The printer UI splits its command line by rules of its own, so a value it
// could read a switch out of (a double quote, a control character) is never
// handed to it: false, and the step log says which value was kept back.
bool PassableToPrintUI(const std::wstring& value);

// The names of the printers that start with the prefix (case-insensitive),
// from a fresh list, each without an " on <its port>" tail.
std::vector<std::wstring> PrintersWithPrefix(const std::wstring& prefix);

// An offline install: the model of the INF, which is also the new queue's
// base name, and the existing port it goes on (LPT1:, USB001, ...).
struct TUIAddPrinterRequest {
    std::wstring PrinterName;
    std::wstring InfPath;
    std::wstring PortName;
    std::function<void()> WhileRunning;  // work of the caller's done while the printer UI runs
};

struct TUIAddPrinterResult {
    uint32_t Code = UIAddPrinterFailed;  // 0, UIAddPrinterFailed or UIAddPrinterNoNewQueue
    std::wstring InstalledName;          // with code 0: the new queue
    std::vector<std::wstring> NewQueues; // every queue with the model's name that the run made, also on failure
};

// Creates a queue with its driver from the INF's model on the port, named
// after the model or with the suffix the system adds when that is taken.
// Code 0 and the new queue's name when exactly one queue starting with the
// model's name appeared.
TUIAddPrinterResult UIAddPrinter(const TUIAddPrinterRequest& request);

// What of a queue's wanted settings took effect.
struct TAppliedSettings {
    // The queue's record (name, share, port, form, print processor) was written.
    bool Written = false;
    // The default printer is the queue, or was not wanted; it is set only
    // after the record was written.
    bool DefaultSet = false;
    DWORD Error = 0;  // the system's code of the first step that failed
    std::wstring PortCreated;                   // the local port made for an "ADDLOCAL:" request
    std::optional<std::wstring> DefaultBefore;  // the default printer it replaced ("": none), when it changed
    [[nodiscard]] bool All() const noexcept { return Written && DefaultSet; }
};

// Applies name, share, port, default form and print processor to the queue
// in one write, then (when wanted and written) makes it the default printer.
TAppliedSettings ApplyChangePrinterInfo(const TChangePrinterInfo& info);
