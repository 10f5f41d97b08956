// Offline install through the system printer UI, and the wanted settings of a freshly installed queue.
#include "engine/OfflineInstall.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

#include "core/ArgQuote.h"
#include "core/DeviceId.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "system/StepLog.h"
#include "win/Process.h"
#include "win/Spooler.h"

using core::QuoteArgument;

// Only the program's path is quoted here. The arguments are appended as they stand, so a caller
// quotes each value itself and checks it with PassableToPrintUI first.
std::wstring PrintUICommandLine(const std::wstring& arguments) {
    // By full path: a rundll32 in the working folder or on PATH is never run.
    return QuoteArgument(win::SystemDirectory() + L"\\rundll32.exe") + L" printui.dll,PrintUIEntry " + arguments;
}

bool PassableToPrintUI(const std::wstring& value) {
    if (core::IsPassableArgument(value)) return true;
    steplog::Write(L"The printer UI is not run with " + value + L": it has a double quote or a control character.");
    return false;
}

std::vector<std::wstring> PrintersWithPrefix(const std::wstring& prefix) {
    std::vector<std::wstring> names;
    GetPrinterList(&names);
    core::KeepItemsWithPrefix(names, prefix);
    return names;
}

namespace {

// The length test comes first: it rejects a text shorter than the prefix and keeps the comparison,
// which is given explicit lengths, inside the text.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() &&
           ::CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                  static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

TUIAddPrinterResult UIAddPrinter(const TUIAddPrinterRequest& request) {
    const std::wstring& printerName = request.PrinterName;
    TUIAddPrinterResult result;
    for (const std::wstring* value : {&printerName, &request.InfPath, &request.PortName})
        if (!PassableToPrintUI(*value)) return result;
    // Each value is one quoted argument, so no name can add switches.
    const std::wstring command = PrintUICommandLine(L"/if /b " + QuoteArgument(printerName) + L" /f " +
                                                    QuoteArgument(request.InfPath) + L" /r " +
                                                    QuoteArgument(request.PortName) + L" /m " +
                                                    QuoteArgument(printerName) + L" /q");
    // The list read fresh now is the one compared after the run (one read, not a refresh and a read).
    const std::vector<std::wstring> before = PrintersWithPrefix(printerName);

    std::vector<std::wstring> output;
    steplog::Write(L"Printer UI: " + command);
    if (win::RunCMD(command, output, request.WhileRunning) < 0) {
        steplog::Write(L"The printer UI could not be run.");
        return result;
    }

    std::vector<std::wstring> after = PrintersWithPrefix(printerName);
    const bool oneMore = after.size() == before.size() + 1;
    core::RemoveListedItems(after, before);
    result.NewQueues = after;
    if (oneMore) {
        if (after.empty()) {
            result.Code = UIAddPrinterNoNewQueue;
        } else {
            result.InstalledName = after.back();
            ::SetLastError(ERROR_SUCCESS);
            result.Code = 0;
        }
    }
    return result;
}

// An "ADDLOCAL:" request passes without a look at the port, which need not exist until
// ApplyChangePrinterInfo creates it.
bool EntryPortApplies(const std::wstring& defaultPort) {
    return StartsWithNoCase(defaultPort, L"ADDLOCAL:") || PortExists(defaultPort);
}

// The 9 is the length of "ADDLOCAL:", so "addlocal:OUT1" gives "OUT1" and "LPT1:" comes back
// unchanged.
std::wstring PortNameOf(const std::wstring& port) {
    return StartsWithNoCase(port, L"ADDLOCAL:") ? port.substr(9) : port;
}

// Reads the queue's level 2 record, redirects or changes single fields in that buffer and writes
// the whole record back once, so fields not touched here return as they were read. A failure up to
// the write returns with Written and DefaultSet both false.
TAppliedSettings ApplyChangePrinterInfo(const TChangePrinterInfo& info) {
    const std::wstring& q = info.OrgName;
    TAppliedSettings result;
    // Must be called straight after the failing call: it takes the last error before logging can
    // change it. It stores the code in result, which it captures by reference, and returns a copy
    // for the early exits.
    const auto failed = [&](const std::wstring& what) {
        result.Error = ::GetLastError();
        steplog::Write(L"Settings of " + q + L": " + what + L": " + std::to_wstring(result.Error));
        return result;
    };
    // This first open asks for no particular rights and its handle is dropped at once. It lets the
    // log tell a queue that cannot be opened at all from one that refuses the full access needed
    // for the change.
    if (!win::OpenPrinterHandle(q.c_str())) return failed(L"the queue cannot be opened");
    wchar_t raw[] = L"RAW";
    PRINTER_DEFAULTSW all{raw, nullptr, PRINTER_ALL_ACCESS};
    win::PrinterHandle h = win::OpenPrinterHandle(q.c_str(), &all);
    if (!h) return failed(L"the queue cannot be opened to change it");
    auto bytes = win::SpoolerBytes([&](BYTE* b, DWORD n, DWORD* needed) { return ::GetPrinterW(h.get(), 2, b, n, needed); });
    if (!bytes || bytes->size() < sizeof(PRINTER_INFO_2W)) return failed(L"the queue's settings cannot be read");
    // The record's string pointers lead into the same buffer, so bytes must stay alive and keep
    // its size until SetPrinterW has returned.
    auto& p = *reinterpret_cast<PRINTER_INFO_2W*>(bytes->data());

    // Every string the record points to below must outlive SetPrinterW.
    std::wstring queueName = info.OrgName, newName = info.NewName, shareName = info.ShareName;
    std::vector<BYTE> devMode;
    if (!info.DefaultForm.empty()) {
        const LONG size = ::DocumentPropertiesW(nullptr, h.get(), queueName.data(), nullptr, nullptr, 0);
        // The size is asked of the driver because its private data follows the public part. A
        // negative result is an error, and a buffer too short to hold dmFormName is not used.
        if (size >= static_cast<LONG>(offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName))) {
            devMode.assign(static_cast<size_t>(size), 0);
            auto* dm = reinterpret_cast<DEVMODEW*>(devMode.data());
            if (::DocumentPropertiesW(nullptr, h.get(), queueName.data(), dm, nullptr, DM_OUT_BUFFER) == IDOK) {
                // At most 31 characters and the terminator.
                wmemset(dm->dmFormName, 0, CCHFORMNAME);
                // copy adds no terminator; the zeros written just before supply it, also for a
                // name that was cut.
                info.DefaultForm.copy(dm->dmFormName, CCHFORMNAME - 1);
                // Marks the form name as the one valid member of these settings.
                dm->dmFields = DM_FORMNAME;
                p.pDevMode = dm;
            }
        }
        steplog::Write(L"Setting of " + q + L": default form " + info.DefaultForm +
                       (p.pDevMode ? L"." : L" not possible: the driver gives no document settings."));
    }

    // An exact comparison, so a new name that differs only in case still counts as a rename.
    const bool renamed = !newName.empty() && newName != info.OrgName;
    if (renamed) {
        p.pPrinterName = newName.data();
        steplog::Write(L"Setting of " + q + L": new name " + newName + L".");
    }

    if (!shareName.empty()) {
        p.pShareName = shareName.data();
        p.Attributes |= PRINTER_ATTRIBUTE_SHARED;
    } else {
        // An empty share name actively ends sharing, also for a queue that was shared when it was
        // read.
        p.Attributes &= ~DWORD{PRINTER_ATTRIBUTE_SHARED};
    }
    steplog::Write(L"Setting of " + q + L": sharing " + (shareName.empty() ? L"off." : L"as " + shareName + L"."));

    std::wstring port = info.Port;
    if (StartsWithNoCase(port, L"ADDLOCAL:")) {
        port.erase(0, 9);
        // A port that still does not exist leaves the queue's port as it is.
        if (!PortExists(port)) {
            // Success is judged by looking for the port again. PortCreated is set only for a port
            // that was missing before, so one that already existed is never reported as made here.
            AddLocalPort(port);
            if (PortExists(port)) result.PortCreated = port;
        }
    }
    if (PortExists(port)) {
        p.pPortName = port.data();
        steplog::Write(L"Setting of " + q + L": port " + port + L".");
    } else if (!port.empty()) {
        steplog::Write(L"Setting of " + q + L": the port " + port + L" does not exist; the port stays " +
                       (p.pPortName ? p.pPortName : L"") + L".");
    }

    // An empty Process does not keep the queue's present processor: it selects WinPrint and,
    // below, clears the RAW-only attribute.
    std::wstring processor = info.Process.empty() ? L"WinPrint" : info.Process;
    p.pPrintProcessor = processor.data();
    if (processor == L"WinPrint")
        p.Attributes &= ~DWORD{PRINTER_ATTRIBUTE_RAW_ONLY};
    else
        p.Attributes |= PRINTER_ATTRIBUTE_RAW_ONLY;
    steplog::Write(L"Setting of " + q + L": print processor " + processor +
                   (processor == L"WinPrint" ? L"." : L", RAW data only."));

    ::SetLastError(ERROR_SUCCESS);
    if (!::SetPrinterW(h.get(), 2, bytes->data(), 0)) {
        // Called for its side effects, the stored code and the log line; result then goes back
        // with Written still false, and the default printer is left alone.
        failed(L"not written");
        if (info.bSetDefault) steplog::Write(L"Setting of " + q + L": default printer not set: the settings did not hold.");
        return result;
    }
    result.Written = true;
    steplog::Write(L"Settings of " + q + L" written.");

    // Last: a queue becomes the default printer only with its settings in place.
    result.DefaultSet = true;
    if (info.bSetDefault) {
        // After a rename the spooler knows the queue by its new name, so the old one would no
        // longer find it.
        const std::wstring& current = renamed ? newName : queueName;
        std::wstring previous;
        GetDefaultPrinterName(previous);  // empty: there is none
        if (SetDefaultPrinterName(current)) {
            // The previous default was read before the change, as afterwards it would be this
            // queue. If the queue already was the default, DefaultBefore stays without a value,
            // which differs from the empty string for no earlier default.
            if (previous != current) result.DefaultBefore = previous;
            steplog::Write(L"Setting of " + current + L": default printer.");
        } else {
            // Written stays true, because the settings themselves are in place; only All() turns
            // false.
            result.DefaultSet = false;
            result.Error = ::GetLastError();
            steplog::Write(L"Setting of " + current + L": default printer not set: " + std::to_wstring(result.Error));
        }
    }
    ::SetLastError(ERROR_SUCCESS);
    // The last error is zero here even if the default printer could not be set, so that code has
    // to be taken from result.Error.
    return result;
}
