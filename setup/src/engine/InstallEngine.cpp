// The install orchestration: older-driver check, staging, probe, online or
// offline install, and which outcome handler finishes the install.
#include "core/DialogFormat.h"
#include "engine/InstallEngine.h"

#include <algorithm>

#include "engine/InstallRecord.h"
#include "engine/OfflineInstall.h"
#include "engine/OnlineInstall.h"
#include "engine/Removal.h"
#include "system/PortMonitor.h"
#include "system/PrinterList.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "system/StepLog.h"
#include "system/UsbPort.h"
#include "win/Files.h"
#include "win/Text.h"

// The fresh outcome also empties the journal. After this call UndoInstall can no longer undo what
// an earlier install made, so an undo has to come first.
void TInstallEngine::SetContext(TInstallContext ctx) {
    m_ctx = std::move(ctx);
    m_outcome = TInstallOutcome();
    m_hasContext = true;
}

void TInstallEngine::Install(TInstallContext ctx) {
    // The test has to precede SetContext: a host can handle window messages while a step blocks,
    // and a second request then would replace m_ctx under the entry references that the running
    // steps hold.
    if (Running()) return;  // one install at a time
    SetContext(std::move(ctx));
    InstallSelectPrinter(true);
}

// True lets the install go on, false stops it. It goes on when no version is required, when
// nothing older is installed or when the removal succeeded. After a failed removal the result
// decides, and only DriverStays can still lead to true, by the host's style.
bool TInstallEngine::OlderDriverCheck() {
    const TEngineSteps::TRunning running(m_steps);
    const core::TRInstallInfo& entry = m_ctx.Entry;
    const core::strInstaller& t = m_ctx.Texts;
    if (entry.MustUninstallForGDP.empty()) {
        m_steps.Log(L"Older driver check: the entry requires no version.");
        return true;
    }
    bool older = false;
    std::vector<std::wstring> queues;
    // The work captures locals by reference. That holds because a blocking run returns only after
    // the work is done, so they outlive it on whatever thread it runs.
    m_steps.Blocking([&] { older = InstalledDriverIsOlder(entry.PrinterName, entry.MustUninstallForGDP, queues); });
    if (!older) {
        m_steps.Log(L"Older driver check: no installed driver of " + entry.PrinterName + L" is older than " +
            entry.MustUninstallForGDP + L".");
        return true;
    }
    m_steps.Log(L"Older driver check: the installed driver of " + entry.PrinterName + L" is older than " +
        entry.MustUninstallForGDP + L"; its queues: " + std::to_wstring(queues.size()) + L".");
    // Only Yes goes on to the removal. Every other answer ends the install with the older driver
    // still in place.
    if (m_steps.Ask(TPromptKind::UninstallOlderDriver, t.InstallBeforeNeedUninstall, t.NoticeTitle, MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return false;

    bool removed = false;
    TRemovalResult result = TRemovalResult::Deleted;
    std::wstring stoppedAt;
    m_steps.Blocking([&] {
        removed = RemoveOlderDriverQueues(m_ctx.Removal(), entry.PrinterName, entry.MustUninstallForGDP, result, &stoppedAt);
    });
    m_steps.Log(removed ? std::wstring(L"Older driver removed.")
                : L"Older driver not removed: code " + std::to_wstring(RemovalCode(result)) + L".");
    if (removed) return true;
    switch (result) {
    case TRemovalResult::QueuePrinting:
        m_steps.Ask(TPromptKind::OlderDriverPrinting, t.DeletePrinterIsPrinting, t.ErrorTitle, MB_OK | MB_ICONERROR);
        return false;
    case TRemovalResult::QueueNotDeleted:
        m_steps.Ask(TPromptKind::OlderDriverNotDeleted, t.DeletePrinterError, t.ErrorTitle, MB_OK | MB_ICONERROR);
        return false;
    // The name at which the removal stopped is put into the dialog text, so the user learns which
    // one it was.
    case TRemovalResult::NameNotPassable:
        m_steps.Ask(TPromptKind::OlderDriverNotDeleted, core::FormatDialogText(t.NameNotPassable, {stoppedAt}), t.ErrorTitle,
                    MB_OK | MB_ICONERROR);
        return false;
    case TRemovalResult::DriverStays:
        if (m_steps.Ask(TPromptKind::RestartAfterRemoval, t.DeletePrinterDriverError + L"\r\n" + t.RestartWindowsimmediately,
                t.NoticeTitle, MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            // The program ends only if Windows accepted the restart. A refused restart still
            // returns false, so a Yes never continues this install over driver files in use.
            if (RebootWindows()) m_host.EndProgram();
            return false;
        }
        return m_host.Style().ContinueWithoutRestart;
    case TRemovalResult::Deleted:
        break;
    }
    return true;
}

// The questions come first and InstallStarting after them, so a No leaves the host's controls as
// they were, with nothing to restore. Without a context the call returns silently.
void TInstallEngine::InstallSelectPrinter(bool bOnlinePrompt) {
    if (!m_hasContext) return;
    const TEngineSteps::TRunning running(m_steps);
    const core::TRInstallInfo& entry = m_ctx.Entry;
    if (!OlderDriverCheck()) return;
    RefreshSystemHW_Thread(m_ctx.Libraries.DevSetupDll);
    if (bOnlinePrompt && !entry.QuiteMode &&
        m_steps.Ask(TPromptKind::BeforeInstall, m_ctx.Texts.BeforeInstallPrompt, m_ctx.Texts.NoticeTitle,
            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    m_host.InstallStarting(entry.ForceOnlineCheck);
    // Whatever happens below, errors included, the window comes back.
    struct TEnding {
        // Declared after `running`, this guard is destroyed before it, so InstallEnded is called
        // while the engine still counts as running. An Install made from inside InstallEnded would
        // be ignored.
        IInstallHost& host;
        ~TEnding() {
            try {
                host.InstallEnded();
            } catch (...) {
                // Nothing may leave a destructor; the host's restoring is best effort then.
            }
        }
    } ending{m_host};
    DoInstallSelectPrinter(bOnlinePrompt);
}

namespace {

// The topmost folder of `path` that does not exist yet (the one a copy to
// `path` would create first); empty when `path` exists.
std::wstring TopmostMissingFolder(std::wstring path) {
    // An existing folder gives an empty result: the install makes nothing there, so the journal
    // gets nothing to delete later.
    if (path.empty() || win::DirectoryExists(path)) return {};
    // With only C:\A existing, C:\A\B\C first steps up to C:\A\B, whose parent exists, and C:\A\B
    // is returned. The size test ends the loop at a root, where taking the parent no longer
    // shortens the path.
    for (;;) {
        const std::wstring parent = win::ExtractFileDir(path);
        if (parent.empty() || parent.size() >= path.size() || win::DirectoryExists(parent)) return path;
        path = parent;
    }
}

}  // namespace

// Returns the INF to install from, or nothing, with the reason left in StagingFailure.
// InstallSteps may call it twice in one attempt, and each call overwrites that reason, so a
// success clears an older one.
std::optional<std::wstring> TInstallEngine::StageDriverFiles() {
    std::optional<std::wstring> inf;
    const TBufferEnding ending = m_host.Style().Staging;
    std::wstring why;
    m_steps.Blocking([&] {
        // A staging folder this install makes is the journal's, also when the copy fails.
        struct TRecord {
            // Worked out before the copy starts, because afterwards the folder exists and nothing
            // shows who made it.
            std::wstring missing;
            std::wstring& created;
            ~TRecord() {
                // Runs when the work ends, also by an exception. A folder that was never really
                // made is not recorded, and the first record stays: a second staging finds the
                // folder present and must not replace or clear what the first one noted.
                if (!missing.empty() && created.empty() && win::DirectoryExists(missing)) created = missing;
            }
        } record{TopmostMissingFolder(DriverStagingFolder(m_ctx.Manufactor, m_ctx.Entry.PrinterName)),
                 m_outcome.Journal.StagingCreated};
        inf = BufferDriverFiles(m_ctx, ending, &why);
    });
    if (inf) m_steps.Log(L"Driver package staged and registered: " + *inf);
    m_outcome.StagingFailure = inf ? std::wstring() : why;
    return inf;
}

void TInstallEngine::StagingFailed() {
    m_steps.Log(L"The driver files could not be staged and registered" +
        (m_outcome.StagingFailure.empty() ? std::wstring(L".") : L": " + m_outcome.StagingFailure));
    // IPInstalled means here that the run is over, not that it succeeded. The in-process online
    // install sets it after a failure too.
    m_host.SetProgress(TInstallProgress::IPInstalled);
    InstallFailPrompt(kStagingCancelled);
}

// Only user errors are logged here; other exceptions pass through unlogged. Both kinds reach the
// caller, and the guard in InstallSelectPrinter reports the end on their way out.
void TInstallEngine::DoInstallSelectPrinter(bool /*bOnlinePrompt: accepted, not used*/) {
    try {
        InstallSteps();
    } catch (const core::EUserError& e) {
        // Shown by the window's error box; the step log keeps it for support.
        m_steps.Log(L"The install stopped: " + e.Message());
        throw;
    }
}

// Two flags steer the attempt: instSucc says a new queue was made, installFinish that no offline
// install is needed. A nonzero probe code skips the online install. Code 0 with a driver installed
// looks for the probe's queue, and code 0 without one installs online. Where this leaves both
// OnlineInstall and installFinish false, the offline install follows.
void TInstallEngine::InstallSteps() {
    const TEngineSteps::TRunning running(m_steps);
    const core::TRInstallInfo& entry = m_ctx.Entry;
    std::wstring port = L"LPT1:";
    bool instSucc = false;

    // A new attempt: nothing of an earlier one (its ports above all) carries
    // over, except what the install as a whole has created so far.
    TInstallJournal journal = std::move(m_outcome.Journal);
    m_outcome = TInstallOutcome();
    m_outcome.Journal = std::move(journal);
    // Taken before the probe, which may itself install a driver. New queues are found by
    // subtracting this list, so on a retry a queue left by the earlier attempt does not count as
    // new.
    m_outcome.PrintersBefore = PrintersWithPrefix(entry.PrinterName);

    // The registration and the probe call the library four times: it is loaded once for them.
    win::Library held = HoldDevSetupLibrary(m_ctx.Libraries.DevSetupDll);
    std::optional<std::wstring> inf = StageDriverFiles();
    if (!inf) return StagingFailed();

    TProbeResult probe;
    m_steps.Blocking([&] { probe = ExistReqInlineSetupDevice(m_ctx); });
    held.reset();  // the install below starts from a freshly loaded library, as it always did
    const DWORD b = probe.Code;
    bool installFinish = probe.Installed;
    m_steps.Log(L"Probe: code " + CodeWithText(b) + (installFinish ? L"; the probe installed the driver." : L""));
    if (m_ctx.Windows.UsesBridge() && b == kBridgeProbeEnded) {
        // It may have installed something before it was ended: nothing more is installed.
        m_steps.Log(L"The bridge's probe did not end within " + std::to_wstring(m_ctx.BridgeProbeLimitMs / 1000) +
                    L" s and was ended.");
        return InstallFailPrompt(kBridgeAborted);
    }

    if (b == ReqOfflineInstall) {
        // A queue of the model is online already: a fresh copy of the package, installed offline.
        inf = StageDriverFiles();
        if (!inf) return StagingFailed();
        // The offline step runs only while this flag is false, so it is cleared even if the probe
        // reported an installed driver.
        installFinish = false;
    }

    m_outcome.OnlineInstall = false;
    if (b != 0) {
        if (!m_ctx.OfflinePort.empty()) {
            port = m_ctx.OfflinePort;  // the administrator's choice
        } else {
            // Only these two codes start a search for a USB port; other codes keep LPT1:. The
            // search can return an empty name, which the next line turns back into LPT1:, so the
            // printer UI never gets an empty port.
            if (b == kNoSuchDevice || b == kNoDeviceSelected)
                m_steps.Blocking([&] { port = GetOnlineUSBPortForNotInstallDriver(entry.PrinterName, entry.PrinterHWID); });
            if (port.empty()) port = L"LPT1:";
        }
    } else if (installFinish) {
        std::vector<std::wstring> after = PrintersWithPrefix(entry.PrinterName);
        // With queues A and B before and A, B and C now, only C remains and becomes the installing
        // printer. If several are new, the last one in the list is taken.
        core::RemoveListedItems(after, m_outcome.PrintersBefore);
        m_outcome.PrintersAfter = after;
        if (after.empty()) {
            m_steps.Log(L"The probe installed the driver, but no new queue is found.");
            // Sends the attempt on to the offline install, since a driver without a queue gives
            // the user nothing to print to.
            installFinish = false;
        } else {
            m_outcome.InstallingPrinter = after.back();
            m_steps.Log(L"Online install: the probe made the queue " + after.back() + L".");
            instSucc = true;
            m_outcome.OnlineInstall = true;
        }
    } else {
        m_steps.Log(m_ctx.Windows.UsesBridge() ? L"Online install through the 64-bit bridge." : L"Online install.");
        switch (PrinterOnLineInstall3264()) {
        case TOnlineResult::Installed:
            // A success without its queue (the library's "no function
            // driver", or "after a restart") is no install: offline instead.
            if (NewQueueAppeared()) {
                m_outcome.OnlineInstall = installFinish = instSucc = true;
            } else {
                m_steps.Log(L"The online install reported success, but no new queue of the model is found.");
                m_outcome.OnlineInstall = installFinish = false;
            }
            break;
        case TOnlineResult::Failed:
            m_outcome.OnlineInstall = installFinish = false;
            m_steps.Log(L"The online install failed: code " + CodeWithText(m_outcome.LastErrorCode) + L".");
            break;
        case TOnlineResult::Aborted:
            // The bridge may have installed something before it ended:
            // installing offline as well could make a second queue.
            return InstallFailPrompt(kBridgeAborted);
        }
    }

    // Reached after a nonzero probe code, a probe that left no queue, or an online install that
    // failed or made no queue. An aborted bridge has returned before this, and `inf` holds a value
    // because both failed stagings returned as well.
    if (!m_outcome.OnlineInstall && !installFinish) {
        m_steps.Log(L"Offline install on port " + port + L".");
        TUIAddPrinterResult added;
        // The port the queue's settings will want is looked for while the
        // printer UI runs (a port list costs milliseconds; that run makes no
        // port: its own exists already).
        const auto lookUpDefaultPort = [&] { m_outcome.DefaultPortApplies = EntryPortApplies(entry.DefaultPort); };
        m_steps.Blocking([&] { added = UIAddPrinter({entry.PrinterName, *inf, port, lookUpDefaultPort}); });
        // Queues the printer UI made are the install's, also where they are not the one it wanted.
        std::vector<std::wstring>& created = m_outcome.Journal.QueuesCreated;
        for (const std::wstring& queue : added.NewQueues)
            if (std::find(created.begin(), created.end(), queue) == created.end()) created.push_back(queue);
        m_outcome.LastErrorCode = added.Code;
        m_outcome.InstallingPrinter = added.InstalledName;
        // Code 0 alone is not enough: without the name of the new queue there is nothing to report
        // or set up, and the install counts as failed.
        instSucc = added.Code == 0 && !added.InstalledName.empty();
        if (instSucc) {
            installFinish = true;
            // Replaces the port that a failed online attempt may have left here.
            m_outcome.InstallPortName = port;
        }
        m_outcome.OnlineInstall = false;
        m_steps.Log(instSucc ? L"The printer UI made the queue " + added.InstalledName + L"."
                     : L"The printer UI made no queue: code " + CodeWithText(added.Code) + L".");
    }

    // The handlers come last because the outcome has to be complete by then. A failed offline
    // install arrives here with both flags false and the printer UI's code in LastErrorCode.
    if (instSucc && installFinish)
        InstallSuccPrompt();
    else if (!instSucc && !m_outcome.OnlineInstall)
        InstallFailPrompt(m_outcome.LastErrorCode);
}

// Steps that fail are logged and the rest still run. The journal is emptied at the end either way,
// so a second call finds nothing to undo and does not try the failed steps again.
void TInstallEngine::UndoInstall() {
    TInstallJournal& j = m_outcome.Journal;
    if (j.Empty()) {
        m_steps.Log(L"Nothing to undo: the install created nothing.");
        return;
    }
    m_steps.Log(L"Undoing what the install created or changed, last first.");
    std::vector<std::wstring> lines;
    // Reads the calling thread's last error, so no other call that sets it may come between a
    // failed step and this one.
    const auto undone = [&](bool done, const std::wstring& what) {
        lines.push_back((done ? L"Undone: " : L"Not undone (code " + std::to_wstring(::GetLastError()) + L"): ") + what);
    };
    m_steps.Blocking([&] {
        // DefaultBefore has three states: no value means the default was not changed and nothing
        // is done, an empty name means there was none before, and a name is set again while the
        // new queues still exist.
        if (j.DefaultBefore && !j.DefaultBefore->empty())
            undone(SetDefaultPrinterName(*j.DefaultBefore), L"the default printer back to " + *j.DefaultBefore + L".");
        else if (j.DefaultBefore)
            lines.push_back(L"There was no default printer before the install: the system chooses one.");
        // Each queue before the port made for it, which it may still use.
        for (auto q = j.QueuesCreated.rbegin(); q != j.QueuesCreated.rend(); ++q) {
            const bool deleted = DeletePrinterQueue(*q);
            undone(deleted, L"the queue " + *q + L" deleted.");
            // The install record goes only with its queue; a queue that could not be deleted keeps
            // its record. This follows the logging of the deletion, so it cannot disturb the error
            // code read there.
            if (deleted && ForgetInstallRecords(m_ctx.Windows.Wow64, *q) > 0) lines.push_back(L"Undone: its install record deleted.");
        }
        for (auto p = j.PortsCreated.rbegin(); p != j.PortsCreated.rend(); ++p)
            undone(DeleteLocalPort(*p), L"the port " + *p + L" deleted.");
        if (!j.StagingCreated.empty()) {
            win::DeleteTree(j.StagingCreated);
            // Success is judged by whether the folder is gone, not by what DeleteTree returns.
            undone(!win::DirectoryExists(j.StagingCreated), L"the staging folder " + j.StagingCreated + L" deleted.");
        }
    });
    for (const std::wstring& line : lines) m_steps.Log(line);
    j = TInstallJournal();
}

// Failed covers an install that was not attempted too: an old Windows or a bridge that did not
// start both lead to the offline install. WinVer 40, Windows NT 4.0, is turned away here, while
// 50, Windows 2000, passes.
TOnlineResult TInstallEngine::PrinterOnLineInstall3264() {
    if (m_ctx.Windows.WinVer < 50) return TOnlineResult::Failed;
    const core::TRInstallInfo& entry = m_ctx.Entry;
    m_outcome.DisConnectPort.clear();
    SetShowErrorCode(m_ctx.Libraries.DevSetupDll, false);

    TOnlineResult result = TOnlineResult::Failed;
    if (m_ctx.Windows.UsesBridge()) {
        // Must exist before the bridge is started and last until the wait returns. A report that
        // arrives outside this span is refused by TakeBridgeReport.
        const TBridgeReportsTaken taken(*this);
        TBridgeInstall started;
        m_steps.Blocking([&] { started = InstallSpecPrinter64(m_ctx); });
        m_outcome.DisConnectPort = started.DisConnectPort;
        if (started.Bridge64) {
            m_host.ArmBridgeWatchdog(true);
            // The process handle is handed over, and the wait owns it from here.
            result = WaitForBridge(std::move(started.Bridge64));
        } else {
            m_steps.Log(L"The bridge did not start: the online install is not possible.");
        }
    } else {
        TOnlineInstall online;
        m_steps.Blocking([&] {
            SetShowErrorCode(m_ctx.Libraries.DevSetupDll, false);
            online = InstallSpecPrinter2k(m_ctx);
        });
        m_outcome.LastErrorCode = online.LastErrorCode;
        m_outcome.DisConnectPort = online.DisConnectPort;
        m_host.SetProgress(TInstallProgress::IPInstalled);
        result = online.Installed ? TOnlineResult::Installed : TOnlineResult::Failed;
        if (online.Installed && m_host.Style().AfterRunAfterOnlineInstall) {
            ::Sleep(100);
            ::Sleep(0);
            ::Sleep(100);
            // A follow-up that is not on disk is skipped without a log line, and AfterRunOpened
            // stays false.
            if (!entry.AfterRun.empty() && win::FileExists(entry.AfterRun)) {
                m_steps.Log(L"Follow-up: " + entry.AfterRun);
                m_host.OpenFile(entry.AfterRun);
                m_outcome.AfterRunOpened = true;
            }
        }
    }
    m_outcome.InstallPortName = m_outcome.DisConnectPort;
    return result;
}

// Looks at once and then up to 19 more times, 250 ms apart: about 4.75 seconds of waiting plus the
// time of the lookups. It answers only yes or no; the names found are not kept in the outcome.
bool TInstallEngine::NewQueueAppeared() {
    bool appeared = false;
    m_steps.Blocking([&] {
        for (int i = 0; i < 20 && !appeared; ++i) {
            if (i > 0) ::Sleep(250);
            std::vector<std::wstring> now = PrintersWithPrefix(m_ctx.Entry.PrinterName);
            core::RemoveListedItems(now, m_outcome.PrintersBefore);
            appeared = !now.empty();
        }
    });
    return appeared;
}

TInstallEngine::TBridgeReportsTaken::TBridgeReportsTaken(TInstallEngine& e) : m_e(e) {
    // The event is manual-reset and stays signalled after an earlier wait. Without clearing it and
    // the old report under the lock, the next wait would end at once with a stale result.
    const std::lock_guard lock(m_e.m_bridgeLock);
    m_e.m_waitingForBridge = true;
    m_e.m_bridgeProcess = nullptr;
    m_e.m_bridgeReport.reset();
    ::ResetEvent(m_e.m_bridgeSettled.get());
}

TInstallEngine::TBridgeReportsTaken::~TBridgeReportsTaken() {
    const std::lock_guard lock(m_e.m_bridgeLock);
    m_e.m_waitingForBridge = false;
    m_e.m_bridgeProcess = nullptr;
}

TOnlineResult TInstallEngine::WaitForBridge(win::KernelHandle bridge) {
    {
        // From here CheckBridgeEnded can see the process. Before this it answers false, even
        // though reports are already being taken.
        const std::lock_guard lock(m_bridgeLock);
        m_bridgeProcess = bridge.get();
    }
    // The report (a message to the owner window, perhaps taken already) or
    // the bridge's end, whichever comes first; the bridge sends before it ends.
    const HANDLE handles[] = {m_bridgeSettled.get(), bridge.get()};
    // The index is ignored because both handles may be signalled when a bridge reports and then
    // exits. Whether a report was stored decides the result, so a bridge that ended after
    // reporting is not taken for an aborted one.
    m_host.WaitForAny(handles, 2);
    std::optional<TBridgeReport> report;
    {
        const std::lock_guard lock(m_bridgeLock);
        // Cleared under the lock before `bridge` closes the handle on return, so the watchdog
        // cannot query a closed one.
        m_bridgeProcess = nullptr;
        report = m_bridgeReport;
    }
    if (!report) {
        m_steps.Log(L"The bridge ended without reporting.");
        return TOnlineResult::Aborted;
    }
    if (report->succeeded) return TOnlineResult::Installed;
    m_outcome.LastErrorCode = report->code;
    m_steps.Log(L"The bridge reported a failed online install, code " + std::to_wstring(report->code));
    return TOnlineResult::Failed;
}

bool TInstallEngine::TakeBridgeReport(bool succeeded, DWORD code) {
    const std::lock_guard lock(m_bridgeLock);
    if (!m_waitingForBridge) return false;
    // The first report wins. If a failure with code 5 is followed by a success, code 5 stays; the
    // second report is still answered with true, so the host does not treat it as a late one.
    if (!m_bridgeReport) m_bridgeReport = TBridgeReport{succeeded, code};
    ::SetEvent(m_bridgeSettled.get());
    return true;
}

// Setting the event without storing a report is what makes WaitForBridge return Aborted. If a
// report is already stored, that report still counts.
bool TInstallEngine::CheckBridgeEnded() {
    const std::lock_guard lock(m_bridgeLock);
    if (!m_waitingForBridge || !m_bridgeProcess) return false;
    DWORD exitCode = STILL_ACTIVE;
    // A failed query counts as not ended. So does an exit code of 259, the value of STILL_ACTIVE,
    // but the wait also watches the process handle and ends without this check.
    if (!::GetExitCodeProcess(m_bridgeProcess, &exitCode) || exitCode == STILL_ACTIVE) return false;
    ::SetEvent(m_bridgeSettled.get());
    return true;
}
