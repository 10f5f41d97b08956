// The plan of an install or a removal, with nothing changed.
#include "app/Plan.h"

#include <windows.h>

#include <optional>

#include "app/EntryState.h"
#include "app/RepeatedInstall.h"
#include "app/Unattended.h"
#include "core/UserError.h"
#include "engine/DriverStaging.h"
#include "engine/InstallRecord.h"
#include "engine/OfflineInstall.h"
#include "engine/Removal.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/UsbPort.h"
#include "win/Files.h"
#include "win/Text.h"

namespace {

// Follows the steps of an install or a removal and writes down what each would do. A step that
// would stop the work adds its line, sets ExitCode to kExitFailed and returns the plan as far as
// it got, so no later step appears in it. PlanInstall settles the port first, then the case of a
// driver already installed, and only then the older driver, staging, probe and settings.
// PlanRemoval checks the queue before it says what happens to the driver and the install records.
std::wstring Joined(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (const auto& name : names) text += (text.empty() ? L"" : L", ") + name;
    return text;
}

// The port an offline install would take, and the line that says how it comes about; empty on a stop.
std::optional<std::wstring> PlanPort(const core::UnattendedOptions& o, TPlan& plan) {
    if (!o.port.empty()) {
        plan.Lines.push_back(L"Port: " + o.port + L", the administrator's, for an offline install.");
        return o.port;
    }
    // An empty name means that the administrator chose no port and the caller picks one; only
    // nullopt means a stop. The caller therefore has to test the optional before the text.
    if (!o.tcp) return std::wstring();
    if (const auto existing = TcpIpPortTo(o.tcp->host, o.tcp->number)) {
        plan.Lines.push_back(L"Network port: " + existing->Name + L" prints to " + core::TcpTargetText(*o.tcp) +
                             L" and would be used.");
        return existing->Name;
    }
    const std::wstring name = core::TcpPortName(*o.tcp);
    // The search by host and number came first, under whatever name the port has. A port found
    // here by name alone thus leads elsewhere, and taking it would print to the wrong target.
    if (PortExists(name)) {
        plan.Lines.push_back(L"Network port: a port named " + name + L" exists and does not print to " +
                             core::TcpTargetText(*o.tcp) + L": the install would stop here.");
        plan.ExitCode = kExitFailed;
        return std::nullopt;
    }
    plan.Lines.push_back(L"Network port: " + name + L" to " + core::TcpTargetText(*o.tcp) +
                         L" would be made (raw, SNMP off).");
    return name;
}

}  // namespace

// The port is needed early because both the comparison with an existing queue and the offline
// install use it. Two returns leave the exit code alone: the one for a driver already installed
// and the one at the end.
TPlan PlanInstall(const TInstallContext& ctx, const core::UnattendedOptions& o) {
    TPlan plan;
    auto& lines = plan.Lines;
    const core::TRInstallInfo& entry = ctx.Entry;
    lines.push_back(L"Entry: " + entry.PrinterName + L".");
    const std::optional<std::wstring> adminPort = PlanPort(o, plan);
    if (!adminPort) return plan;

    const TEntryStanding standing = EntryStanding(entry);
    // Installed() requires at least one queue, so front() has an element. With `reinstall` this
    // branch is skipped and the full install is planned.
    if (!o.reinstall && standing.Installed()) {
        const std::wstring& queue = standing.Queues.front();
        lines.push_back(L"Already installed: " + queue + L" (driver " + standing.InstalledVersion +
                        L", the package's " + standing.PackageVersion + L"): nothing would be staged or installed.");
        // Only the first queue is compared, even when several use the driver. No result means that
        // the queue cannot be read, while a result without differences means that nothing would
        // change.
        const auto settings = CompareEntrySettings(entry, queue, *adminPort);
        if (!settings) {
            lines.push_back(L"Settings: the queue " + queue + L" cannot be read: the install would stop here.");
            plan.ExitCode = kExitFailed;
            return plan;
        }
        for (const auto& difference : settings->Differences)
            lines.push_back(L"Setting would change: " + difference + L".");
        if (settings->Differences.empty())
            lines.push_back(L"Settings: the queue has the entry's; nothing would change.");
        lines.push_back(L"Install record: HKLM\\" + std::wstring(kInstallRecordKey) + L"\\" + entry.PrinterName +
                        L" would be written.");
        return plan;
    }
    lines.push_back(StandingText(standing));

    // The older driver's removal comes first.
    if (entry.MustUninstallForGDP.empty()) {
        lines.push_back(L"Older driver: the entry requires no version.");
    } else {
        std::vector<std::wstring> queues;
        bool older = false;
        try {
            // The limit is the entry's own and not the package's version. With 2.5 installed, a
            // limit of 2.0 and a package of 3.0, the standing is Older, yet no removal is planned.
            older = InstalledDriverIsOlder(entry.PrinterName, entry.MustUninstallForGDP, queues);
        } catch (const core::EUserError& e) {
            lines.push_back(L"Older driver: the installed version cannot be compared (" + e.Message() +
                            L"): the install would stop here.");
            plan.ExitCode = kExitFailed;
            return plan;
        }
        if (!older)
            lines.push_back(L"Older driver: none older than " + entry.MustUninstallForGDP + L".");
        else if (o.quiet)
            lines.push_back(L"Older driver: older than " + entry.MustUninstallForGDP + L"; its queues (" +
                            Joined(queues) + L") and the driver would be removed (the unattended answer).");
        else
            lines.push_back(L"Older driver: older than " + entry.MustUninstallForGDP +
                            L"; you would be asked to remove its queues (" + Joined(queues) +
                            L") and the driver; without that the install stops.");
    }

    const TStagingPlan staging = PlanStaging(ctx);
    // The staging, registration and offline install lines below all name this path, so the plan
    // cannot go on without it.
    if (staging.StagedInf.empty()) {
        lines.push_back(L"Staging: the system names no Program Files folder: the install would stop here.");
        plan.ExitCode = kExitFailed;
        return plan;
    }
    lines.push_back(staging.CopyNeeded ? L"Staging: the driver folder would be copied to " +
                                             win::ExtractFileDir(staging.StagedInf) + L"."
                                       : L"Staging: the staged copy in " + win::ExtractFileDir(staging.StagedInf) +
                                             L" is the package's version; nothing would be copied.");
    lines.push_back(L"Registration: " + staging.StagedInf + L" would be registered with the system.");

    // A printer of the model attached now and without a queue: Plug and Play installs it.
    std::wstring usbPort;
    // An exception here is no stop: usbPort stays empty and the plan goes on with an offline
    // install.
    try {
        usbPort = GetOnlineUSBPortForNotInstallDriver(entry.PrinterName, entry.PrinterHWID);
    } catch (const core::EUserError& e) {
        lines.push_back(L"Probe: the attached USB printers cannot be read (" + e.Message() + L").");
    }
    // The administrator's port wins, then the attached printer's, then LPT1:. With a printer at
    // USB001 and LPT2: given, the offline install takes LPT2:, while the probe line still names
    // USB001.
    std::wstring port = adminPort->empty() ? usbPort.empty() ? std::wstring(L"LPT1:") : usbPort : *adminPort;
    if (!usbPort.empty())
        lines.push_back(L"Probe: a printer of the model is attached at " + usbPort +
                        L" without a queue: it would be installed online through Plug and Play, or else offline on " +
                        port + L".");
    else
        lines.push_back(L"Probe: no USB printer of the model is attached without a queue: offline install.");
    // The offline install is the only way without an attached printer and the fallback with one.
    // The explicit std::wstring makes the first + join texts, since two plain literals cannot be
    // added.
    lines.push_back((usbPort.empty() ? L"Offline install: " : L"Offline install, if the online one makes no queue: ") +
                    std::wstring(L"the system printer UI would make the queue ") + entry.PrinterName + L" on port " +
                    port + L" from " + staging.StagedInf + L".");

    // The settings the new queue would get.
    const std::wstring wanted = adminPort->empty() && EntryPortApplies(entry.DefaultPort) ? entry.DefaultPort : port;
    const std::wstring settingPort = PortNameOf(wanted);
    // A port counts as one to be made only if PortNameOf changed the name and no such port exists
    // yet. A name that comes back unchanged is not reported as made.
    const bool madeLocal = settingPort != wanted && !PortExists(settingPort);
    lines.push_back(L"Setting: port " + settingPort + (madeLocal ? L" (a local port that would be made)." : L"."));
    lines.push_back(L"Setting: sharing off.");
    lines.push_back(L"Setting: print processor " +
                    (entry.PrintProcess.empty() ? std::wstring(L"WinPrint") : entry.PrintProcess) + L".");
    if (!entry.DefaultForm.empty()) lines.push_back(L"Setting: default form " + entry.DefaultForm + L".");
    // Without AlwaysSetDefault the outcome depends on the online install, so the line appears only
    // with an attached printer and carries that condition.
    if (entry.AlwaysSetDefault)
        lines.push_back(L"Setting: the default printer.");
    else if (!usbPort.empty())
        lines.push_back(L"Setting: the default printer, if installed online.");
    lines.push_back(L"Install record: HKLM\\" + std::wstring(kInstallRecordKey) + L"\\" + entry.PrinterName +
                    L" would be written.");
    return plan;
}

// Three checks can end the plan as failed: the queue's existence, its name and its print jobs.
// After them the exit code is left alone, even when the driver cannot be read.
TPlan PlanRemoval(const TRemovalContext& removal, const std::wstring& queue) {
    TPlan plan;
    auto& lines = plan.Lines;
    // Adds to the plan being built, which it holds by reference, and returns a copy of it, so that
    // each check can end in a single return.
    const auto stop = [&](const std::wstring& line) {
        lines.push_back(line);
        plan.ExitCode = kExitFailed;
        return plan;
    };
    if (!PrinterExists(queue)) return stop(L"There is no queue named " + queue + L": nothing would change.");
    if (!PassableToPrintUI(queue))
        return stop(L"The queue's name has a double quote: it would be left as it is, nothing would change.");
    if (GetPrinterJobs(queue, nullptr, L"") > 0)
        return stop(L"The queue " + queue + L" has print jobs: nothing would change.");
    std::optional<TPrinterInfo2> info;
    bool driverShared = false;
    FindPrinterInfo(queue, info, driverShared);
    lines.push_back(L"Queue: " + queue + L" would be set offline and deleted through the system printer UI.");
    // `info` can still be empty after the call; that counts as an empty driver name, and the
    // driver stays. Deletion is planned only for a driver that has a name and that no other queue
    // uses.
    const std::wstring driver = info ? info->DriverName : std::wstring();
    if (driver.empty())
        lines.push_back(L"Driver: the queue's driver cannot be read; it would stay.");
    else if (driverShared)
        lines.push_back(L"Driver: " + driver + L" would stay: another queue uses it.");
    else
        lines.push_back(L"Driver: " + driver + L" would be deleted" +
                        (removal.Maker.empty() ? L"." : L", with its entry below the maker's uninstall key."));
    // The records of several models can name the same queue, so each one found gets its own line.
    for (const auto& model : InstallRecordsNaming(removal.Windows.Wow64, queue))
        lines.push_back(L"Install record: HKLM\\" + std::wstring(kInstallRecordKey) + L"\\" + model +
                        L" would be deleted.");
    return plan;
}
