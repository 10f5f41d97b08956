// The install's outcome handlers: the success handler finds the new queue,
// applies the entry's settings and tells the user; the failure handler
// explains the code and offers a retry where one can help.
#include "engine/OutcomeHandlers.h"

#include <algorithm>

#include "core/DeviceId.h"
#include "core/DialogFormat.h"
#include "engine/InstallRecord.h"
#include "engine/OfflineInstall.h"
#include "system/PrinterQueues.h"
#include "system/Restart.h"
#include "win/Files.h"
#include "win/Text.h"

// Works in a fixed order: settle the queue's name, make sure the queue exists, journal it, apply
// the entry's settings, read the port back, write the install record, then report. The report
// comes last because both the host and the user are given the port as read back, not as requested.
// When no queue can be named, control passes to InstallFailPrompt and none of the later steps run.
void TOutcomeHandlers::InstallSuccPrompt() {
    const TEngineSteps::TRunning running(m_steps);
    const core::TRInstallInfo& entry = m_ctx.Entry;
    const core::strInstaller& t = m_ctx.Texts;
    const std::wstring& n0 = entry.PrinterName;  // also the driver's name

    m_outcome.PrintersAfter = PrintersWithPrefix(n0);
    std::wstring name = m_outcome.InstallingPrinter;
    if (name.empty()) {
        // PrintersAfter is reduced in place, so from here on it holds just the new queues. With
        // {A} before and {A, A (Copy 1)} after, A (Copy 1) is left. This comparison is skipped
        // when InstallingPrinter already names the queue.
        core::RemoveListedItems(m_outcome.PrintersAfter, m_outcome.PrintersBefore);
        const auto& added = m_outcome.PrintersAfter;
        if (added.empty()) {
            m_steps.Log(L"No new queue is found after the install.");
        } else {
            // Of several new queues, the one on the install's port; else the last.
            name = added.back();
            for (const std::wstring& queue : added) {
                if (GetPrinterPort(queue) == m_outcome.InstallPortName) {
                    name = queue;
                    break;
                }
            }
        }
    }
    if (name.empty()) {
        // Never a success without its queue.
        m_steps.Log(L"No queue found for the install.");
        return InstallFailPrompt(UIAddPrinterNoNewQueue);
    }
    m_steps.Log(L"Queue found: " + name + L".");
    // A name taken from InstallingPrinter may not exist as a queue yet. It is then created on
    // driver n0, and its port is set only when the install knows one.
    if (!PrinterExists(name)) {
        AddPrinterQueue(n0, name);
        if (!m_outcome.InstallPortName.empty()) SetPrinterPort(name, m_outcome.InstallPortName);
    }
    TInstallJournal& journal = m_outcome.Journal;
    const auto listed = [](const std::vector<std::wstring>& names, const std::wstring& n) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    // Only a queue this install added is journaled, and once at most; one that was there before
    // must not count as created.
    if (!listed(m_outcome.PrintersBefore, name) && !listed(journal.QueuesCreated, name)) journal.QueuesCreated.push_back(name);

    m_host.RestoreControls();

    // A decision already stored in the outcome wins, even when it is false; the entry's port is
    // tested only when nothing was stored.
    const bool defaultPortWanted =
        m_outcome.DefaultPortApplies ? *m_outcome.DefaultPortApplies : EntryPortApplies(entry.DefaultPort);
    // An administrator's port for the offline install stays the queue's port.
    const bool adminPort = !m_ctx.OfflinePort.empty() && !m_outcome.OnlineInstall;
    // Order of preference: the administrator's offline port, the entry's default port, then
    // DisConnectPort. With no OfflinePort, an unwanted default port and DisConnectPort "LPT1:",
    // the queue gets LPT1:.
    const std::wstring chosenPort =
        adminPort ? m_ctx.OfflinePort : defaultPortWanted ? entry.DefaultPort : m_outcome.DisConnectPort;
    TChangePrinterInfo change;
    change.OrgName = name;
    change.Port = chosenPort;
    change.bSetDefault = m_outcome.OnlineInstall || entry.AlwaysSetDefault;
    change.Process = entry.PrintProcess.empty() ? L"WinPrint" : entry.PrintProcess;
    change.DefaultForm = entry.DefaultForm;
    TAppliedSettings applied;
    // The lambda fills a local by reference and the result is read on the next line, so Blocking
    // must not return before the work is done.
    m_steps.Blocking([&] { applied = ApplyChangePrinterInfo(change); });
    if (!applied.PortCreated.empty()) journal.PortsCreated.push_back(applied.PortCreated);
    // The first recorded default is kept. If the default was A and a later pass over the same
    // journal finds B, A stays recorded.
    if (applied.DefaultBefore && !journal.DefaultBefore) journal.DefaultBefore = applied.DefaultBefore;
    // Tests the entry's own value, not change.Process, so falling back to WinPrint asks for no
    // restart.
    const bool restartNote = !entry.PrintProcess.empty();

    // The flag lives in the outcome, so the follow-up opens at most once even if this handler runs
    // again on it.
    if (!m_outcome.AfterRunOpened && !entry.AfterRun.empty() && win::FileExists(entry.AfterRun)) {
        m_steps.Log(L"Follow-up: " + entry.AfterRun);
        m_host.OpenFile(entry.AfterRun);
        m_outcome.AfterRunOpened = true;
    }

    // Up to here InstallPortName was the port used to find the queue; now it becomes the port the
    // queue really has, which the record, log and messages use.
    m_outcome.InstallPortName = GetPrinterPort(name);
    if (m_outcome.InstallPortName.empty()) {
        m_steps.Log(L"The new queue's port cannot be read: " + std::to_wstring(::GetLastError()));
        m_outcome.InstallPortName = chosenPort.empty() ? L"LPT1:" : chosenPort;
    }
    m_host.SetDriverInstallFinish();
    // What a software-distribution tool's detection rule reads.
    if (WriteInstallRecord(m_ctx.Windows.Wow64, n0, {PackageDriverVersion(entry), name, m_outcome.InstallPortName, {}}))
        m_steps.Log(L"Install record written: HKLM\\" + std::wstring(kInstallRecordKey) + L"\\" + n0 + L".");
    else
        m_steps.Log(L"Install record not written: code " + CodeWithText(::GetLastError()));
    if (!applied.All()) {
        // The queue is there, but not as the entry wants it: not a success.
        std::wstring missing;
        const auto add = [&](const std::wstring& label, const std::wstring& value) {
            missing += (missing.empty() ? L"" : L"\r\n") + label + (value.empty() ? L"" : L": " + value);
        };
        // Written covers port, form and processor together, so when it is false each one that was
        // requested is listed. The default printer is judged separately below.
        if (!applied.Written) {
            const std::wstring port = PortNameOf(chosenPort);
            if (!port.empty()) add(t.SettingPort, port);
            if (!entry.DefaultForm.empty()) add(t.SettingForm, entry.DefaultForm);
            add(t.SettingProcessor, change.Process);
        }
        if (change.bSetDefault && !applied.DefaultSet) add(t.SettingDefaultPrinter, L"");
        m_steps.Log(L"Installed: queue " + name + L" on port " + m_outcome.InstallPortName +
                    L", but not all of its settings were applied (code " + CodeWithText(applied.Error) + L").");
        // A restart matters only if the print processor's setting was actually written.
        m_host.InstallReported({false, name, m_outcome.InstallPortName, restartNote && applied.Written, applied.Error});
        m_steps.Ask(TPromptKind::InstallIncomplete,
                    core::FormatDialogText(t.InstallSettingsNotApplied, {name, m_outcome.InstallPortName, missing}),
                    t.NoticeTitle, MB_OK | MB_ICONWARNING);
    } else {
        m_steps.Log(L"Installed: queue " + name + L" on port " + m_outcome.InstallPortName +
            (restartNote ? L"; a restart completes the print processor's setting." : L"."));
        m_host.InstallReported({true, name, m_outcome.InstallPortName, restartNote, 0});

        std::wstring text = core::FormatDialogText(t.InstallSuccessStr, {name, m_outcome.InstallPortName});
        if (restartNote) text += L"\r\n" + t.RestartPrompt;
        m_steps.Ask(TPromptKind::InstallSucceeded, text, t.NoticeTitle, MB_OK | MB_ICONINFORMATION);
    }
    // Cleared only after the messages that show them. A name left here would make the next run
    // take it instead of comparing the queue lists.
    m_outcome.InstallingPrinter.clear();
    m_outcome.InstallPortName.clear();
}

void TOutcomeHandlers::InstallFailPrompt(DWORD code) {
    const TEngineSteps::TRunning running(m_steps);
    const core::strInstaller& t = m_ctx.Texts;
    m_host.RestoreControls();
    m_outcome.LastErrorCode = code;
    if (code != 0) m_steps.Log(L"Install failed: code " + CodeWithText(code) + L".");
    m_host.InstallReported({false, {}, {}, false, code});
    switch (code) {
    // Zero is still reported to the host as not installed, but nothing is logged and no box
    // appears.
    case 0:
        return;
    case UIAddPrinterFailed:
    case UIAddPrinterNoNewQueue:
        m_steps.Ask(TPromptKind::InstallFailedUnknown, t.InstallFailReasonUnknow + L"\r\n" + t.InstallRetry, t.NoticeTitle,
            MB_OK | MB_ICONWARNING);
        return;
    case kNoSuchDevice:
        if (m_outcome.DisConnectPort == L"LPT1:") {
            // A parallel printer: it is tried again at once.
            m_host.RetryInstall(false);
            return;
        }
        // Yes retries with the online prompt, No without it, and Cancel or closing the box
        // requests no retry. RetryInstall may merely note the request: the progress window starts
        // the new thread when the current one ends.
        switch (m_steps.Ask(TPromptKind::RetryOnline, core::FormatDialogText(t.InstallOnline, {m_outcome.DisConnectPort}),
                    t.NoticeTitle, MB_YESNOCANCEL | MB_ICONWARNING)) {
        case IDYES:
            m_host.RetryInstall(true);
            break;
        case IDNO:
            m_host.RetryInstall(false);
            break;
        default:
            break;
        }
        return;
    case kStagingCancelled:
        // Which step failed and why, for the person who reads the box to support.
        m_steps.Ask(TPromptKind::InstallCancelled,
            m_outcome.StagingFailure.empty() ? t.InstallCancelStr : t.InstallCancelStr + L"\r\n" + m_outcome.StagingFailure,
            t.NoticeTitle, MB_OK);
        return;
    default: {
        const std::wstring reason = win::systemErrorText(code);
        m_steps.Log(core::FormatDialogText(L"注意，安裝出錯了，原因未知。（%.8X）：\r\n%s", {code, reason}));
        // Where the system has no text for the code, the code itself tells the user what went wrong.
        const std::wstring text = reason.empty() && !t.InstallFailCode.empty()
                                      ? core::FormatDialogText(t.InstallFailCode, {code})
                                      : core::FormatDialogText(t.InstallFailStr, {reason});
        m_steps.Ask(TPromptKind::InstallFailed, text + L"\r\n" + t.InstallRetry, t.NoticeTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    }
}
