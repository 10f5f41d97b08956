// The entry's settings applied again to a queue installed before.
#include "app/RepeatedInstall.h"

#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <vector>

#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/StepLog.h"

namespace {

// Ordinal and without regard to case, so "winprint" matches "WinPrint" whatever the user's
// language.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// The form of the queue's default document settings; empty when it names none.
std::wstring QueueForm(const TPrinterInfo2& info) {
    // dmFormName ends at byte 166 of the structure and dmFields lies before it, so this one size
    // check covers both reads below.
    constexpr size_t kEnd = offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName);
    if (info.DevMode.size() < kEnd) return {};
    const auto* dm = reinterpret_cast<const DEVMODEW*>(info.DevMode.data());
    if (!(dm->dmFields & DM_FORMNAME)) return {};
    // A name that fills all 32 characters has no terminating null, so the length is bounded here.
    return std::wstring(dm->dmFormName, wcsnlen(dm->dmFormName, CCHFORMNAME));
}

}  // namespace

// Fills two results side by side: Differences, which decides whether anything is written and what
// is logged, and Change, which holds the full set of settings even when nothing differs.
std::optional<TSettingsComparison> CompareEntrySettings(const core::TRInstallInfo& entry, const std::wstring& queue,
                                                        const std::wstring& adminPort) {
    const auto info = ReadPrinterInfo2(queue);
    if (!info) {
        steplog::Write(L"The queue " + queue + L" cannot be read: code " + std::to_wstring(::GetLastError()) + L".");
        return std::nullopt;
    }
    TSettingsComparison c;
    auto& differences = c.Differences;
    // The port changes only where one is named: the administrator's, else the entry's.
    std::wstring port = adminPort;
    if (port.empty() && EntryPortApplies(entry.DefaultPort)) port = entry.DefaultPort;
    const std::wstring portName = PortNameOf(port);
    if (!portName.empty() && portName != info->PortName)
        differences.push_back(L"port " + portName + L" (the queue's: " + info->PortName + L")");
    // An entry that names no processor expects WinPrint, so a queue on another one counts as
    // different and is set back.
    const std::wstring processor = entry.PrintProcess.empty() ? L"WinPrint" : entry.PrintProcess;
    if (!SameName(processor, info->PrintProcessor))
        differences.push_back(L"print processor " + processor + L" (the queue's: " + info->PrintProcessor + L")");
    if (!entry.DefaultForm.empty()) {
        // Compared as it is stored: at most 31 characters.
        const std::wstring form = QueueForm(*info);
        // A 40-character form name is cut to its first 31; uncut, it would differ from the stored
        // name on every run.
        if (!SameName(entry.DefaultForm.substr(0, CCHFORMNAME - 1), form))
            differences.push_back(L"default form " + entry.DefaultForm + L" (the queue's: " + form + L")");
    }
    if (entry.AlwaysSetDefault) {
        std::wstring current;
        GetDefaultPrinterName(current);
        if (!SameName(current, queue)) differences.push_back(L"default printer (now: " + current + L")");
    }
    TChangePrinterInfo& change = c.Change;
    change.OrgName = queue;
    // Sharing is no setting of the entry: it stays as it is.
    if (info->Attributes & PRINTER_ATTRIBUTE_SHARED) change.ShareName = info->ShareName;
    // Passed on as it was named, while the comparison above used what PortNameOf made of it; empty
    // when neither side names a port.
    change.Port = port;
    change.bSetDefault = entry.AlwaysSetDefault;
    change.Process = processor;
    change.DefaultForm = entry.DefaultForm;
    return c;
}

// AlreadyInstalled turns the result into the exit code, and on false checks the queue's port
// before it takes back a network port made in this run.
bool ReapplyEntrySettings(const core::TRInstallInfo& entry, const std::wstring& queue, const std::wstring& adminPort) {
    const std::optional<TSettingsComparison> c = CompareEntrySettings(entry, queue, adminPort);
    if (!c) return false;
    if (c->Differences.empty()) {
        steplog::Write(L"The queue " + queue + L" has the entry's settings: nothing changed.");
        return true;
    }
    for (const auto& difference : c->Differences) steplog::Write(L"Setting differs: " + difference + L".");
    // The whole Change goes out in one call, not just the settings logged as different.
    const TAppliedSettings applied = ApplyChangePrinterInfo(c->Change);
    // Some settings may have been written by now; they are not rolled back here.
    if (!applied.All()) {
        steplog::Write(L"The entry's settings were not all applied again to " + queue + L" (code " +
                       std::to_wstring(applied.Error) + L").");
        return false;
    }
    steplog::Write(L"The entry's settings are applied again to " + queue + L".");
    return true;
}
