// The unattended host of the install engine and the removal by switch.
#include "core/DialogFormat.h"
#include "app/Unattended.h"

#include <windows.h>

#include <optional>

#include "app/Console.h"
#include "app/EntryState.h"
#include "app/Listing.h"
#include "app/Plan.h"
#include "app/RepeatedInstall.h"
#include "core/AsciiText.h"
#include "engine/InstallEngine.h"
#include "engine/InstallRecord.h"
#include "engine/Removal.h"
#include "state/AppState.h"
#include "state/Workspace.h"
#include "system/InstallMutex.h"
#include "system/NamedFile.h"
#include "system/PortMonitor.h"
#include "system/PrinterQueues.h"
#include "system/Shell.h"
#include "system/SpoolerCheck.h"
#include "system/StepLog.h"
#include "ui/Forms.h"
#include "ui/Messages.h"
#include "ui/Waits.h"
#include "win/Files.h"
#include "win/Handle.h"
#include "win/Text.h"

namespace {

// How many times a failure handler's retry is followed before the install counts as failed.
constexpr int kMaxRetries = 3;

std::wstring PromptName(TPromptKind kind) {
    switch (kind) {
    case TPromptKind::UninstallOlderDriver: return L"remove the older driver first?";
    case TPromptKind::OlderDriverPrinting: return L"the older driver's queue has jobs";
    case TPromptKind::OlderDriverNotDeleted: return L"the older driver's queue cannot be deleted";
    case TPromptKind::RestartAfterRemoval: return L"restart Windows now?";
    case TPromptKind::BeforeInstall: return L"is the printer connected and on?";
    case TPromptKind::InstallSucceeded: return L"installed";
    case TPromptKind::InstallIncomplete: return L"installed without some of its settings";
    case TPromptKind::InstallFailedUnknown: return L"the printer UI made no new queue";
    case TPromptKind::InstallCancelled: return L"cancelled";
    case TPromptKind::InstallFailed: return L"failed";
    case TPromptKind::RetryOnline: return L"retry online, install offline or stop?";
    }
    return L"";
}

std::wstring AnswerName(int answer) {
    switch (answer) {
    case IDYES: return L"Yes";
    case IDNO: return L"No";
    case IDCANCEL: return L"Cancel";
    default: return L"OK";
    }
}

// The engine's host without a window: questions get the administrator's
// answer (with /quiet) or a box of their own; the bridge reports to a
// message-only window of this thread.
void Tell(const core::UnattendedOptions& options, const std::wstring& text, UINT icon);

class TUnattendedHost final : public IInstallHost {
public:
    explicit TUnattendedHost(const core::UnattendedOptions& options) : m_options(options) {}

    TInstallStyle Style() const override {
        TInstallStyle style;
        // Driver files in use: the install goes on and the exit code asks for the restart.
        style.ContinueWithoutRestart = true;
        return style;
    }

    int Ask(const TInstallPrompt& prompt) override {
        int answer = 0;
        const bool byRule = m_options.quiet || (m_options.noRestart && prompt.Kind == TPromptKind::RestartAfterRemoval);
        if (byRule) {
            answer = QuietAnswer(prompt.Kind);
        } else {
            answer = ::MessageBoxW(nullptr, prompt.Text.c_str(), prompt.Caption.c_str(),
                                   prompt.Type | MB_SETFOREGROUND | MB_TASKMODAL);
        }
        steplog::Write(L"Question: " + PromptName(prompt.Kind) + L" Answer: " + AnswerName(answer) +
                       (byRule ? L" (unattended rule)." : L" (the user)."));
        switch (prompt.Kind) {
        case TPromptKind::UninstallOlderDriver:
        case TPromptKind::BeforeInstall:
            if (answer != IDYES) m_declined = true;
            break;
        case TPromptKind::RetryOnline:
            if (answer == IDCANCEL) m_declined = true;
            break;
        case TPromptKind::RestartAfterRemoval:
            if (answer != IDYES) m_restartNeeded = true;
            break;
        default:
            break;
        }
        return answer;
    }

    void RunBlocking(const std::function<void()>& work) override { ui::RunPumping(work); }
    size_t WaitForAny(const HANDLE* handles, size_t count) override { return ui::WaitPumping(handles, count); }
    void InstallStarting(bool /*searchFirst: there is no window to search with*/) override {}
    void SetProgress(TInstallProgress) override {}
    void RestoreControls() override {}
    void InstallEnded() override {}
    // The wait for the bridge watches its process itself.
    void ArmBridgeWatchdog(bool) override {}
    void RetryInstall(bool onlinePrompt) override { m_retry = onlinePrompt; }
    void OpenFile(const std::wstring& file) override {
        if (m_options.quiet) {
            steplog::Write(L"Follow-up not opened: no window is shown with /quiet.");
            return;
        }
        if (ShellOpen(nullptr, file) == kShellNotOpenedElevated)
            Tell(m_options, core::FormatDialogText(g_strInstaller.NotOpenedElevated, {ShellTarget(file)}),
                 MB_ICONINFORMATION);
    }
    void EndProgram() override { m_restartStarted = true; }
    void InstallReported(const TInstallReport& report) override { m_report = report; }

    std::optional<bool> TakeRetry() { return std::exchange(m_retry, std::nullopt); }

    int ExitCode() const {
        if (m_restartStarted) return kExitRestartStarted;
        if (m_report && m_report->Succeeded) return m_report->RestartNeeded || m_restartNeeded ? kExitRestartNeeded : kExitSuccess;
        if (m_declined) return kExitCancelled;
        return kExitFailed;
    }

private:
    // What an administrator wants when nobody is there to answer.
    static int QuietAnswer(TPromptKind kind) {
        switch (kind) {
        case TPromptKind::UninstallOlderDriver:
        case TPromptKind::BeforeInstall:
            return IDYES;
        case TPromptKind::RestartAfterRemoval:
        case TPromptKind::RetryOnline:  // install offline
            return IDNO;
        default:
            return IDOK;
        }
    }

    const core::UnattendedOptions& m_options;
    std::optional<bool> m_retry;
    std::optional<TInstallReport> m_report;
    // An older driver that stays (its queue prints, or cannot be deleted)
    // ends the install without a report: it counts as failed.
    bool m_declined = false, m_restartNeeded = false, m_restartStarted = false;
};

// A message-only window of this thread that hands the bridge's reports to the engine.
class TReportWindow {
public:
    explicit TReportWindow(TInstallEngine& engine) {
        static const ATOM atom = [] {
            WNDCLASSEXW wc = {sizeof(wc)};
            wc.lpfnWndProc = &TReportWindow::Proc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = L"OrvandelSetupUnattended";
            return ::RegisterClassExW(&wc);
        }();
        if (atom)
            m_hwnd = ::CreateWindowExW(0, L"OrvandelSetupUnattended", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       ::GetModuleHandleW(nullptr), &engine);
    }
    ~TReportWindow() {
        if (m_hwnd) ::DestroyWindow(m_hwnd);
    }
    TReportWindow(const TReportWindow&) = delete;
    TReportWindow& operator=(const TReportWindow&) = delete;
    [[nodiscard]] HWND Handle() const noexcept { return m_hwnd; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
        if (msg == WM_NCCREATE)
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* engine = reinterpret_cast<TInstallEngine*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!engine || (msg != ui::WM_INSTALL_SUCCEEDED && msg != ui::WM_INSTALL_FAILED))
            return ::DefWindowProcW(hwnd, msg, wp, lp);
        return ui::GuardedMessage(hwnd, msg, wp, lp, [&]() -> LRESULT {
            const bool succeeded = msg == ui::WM_INSTALL_SUCCEEDED;
            steplog::Write(succeeded ? std::wstring(L"The bridge reports success.")
                                     : L"The bridge reports a failure: code " + CodeWithText(static_cast<DWORD>(lp)));
            engine->TakeBridgeReport(succeeded, static_cast<DWORD>(lp));
            return 0;
        });
    }

    HWND m_hwnd = nullptr;
};

// Shown where a person may be: on the console, else (without /quiet) in a box.
void Tell(const core::UnattendedOptions& options, const std::wstring& text, UINT icon) {
    if (WriteToConsole(text + L"\r\n") || options.quiet) return;
    ::MessageBoxW(nullptr, text.c_str(), L"Setup", MB_OK | icon | MB_SETFOREGROUND);
}

// The entry an administrator named: its index from 0, or its PrinterName in any case.
std::optional<int> FindEntry(const std::wstring& name) {
    const int count = g_InstallInfos.Count();
    if (!name.empty() && name.size() <= 6 && name.find_first_not_of(L"0123456789") == std::wstring::npos) {
        const int index = std::stoi(name);
        if (index < count) return index;
    }
    for (int i = 0; i < count; ++i) {
        TRInstallInfo info;
        g_InstallInfos.GetInstallInfo(i, info);
        if (::CompareStringOrdinal(info.PrinterName.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) return i;
    }
    return std::nullopt;
}

// The plan, each line logged and told; its exit code.
int ShowPlan(const core::UnattendedOptions& o, const TPlan& plan) {
    std::wstring text;
    for (const auto& line : plan.Lines) {
        steplog::Write(L"Plan: " + line);
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    steplog::Write(L"Nothing was changed (/whatif).");
    Tell(o, text, MB_ICONINFORMATION);
    return plan.ExitCode;
}

// Logged, and told where a person may be.
int Refuse(const core::UnattendedOptions& o, const std::wstring& text, int code) {
    steplog::Write(text);
    Tell(o, text, MB_ICONERROR);
    return code;
}

// A stopped spooler ends the run before anything is tried, in a sentence a
// person can act on and with the system's own text in the log.
// The spooler's answer (asked here, or before) told where it is none.
bool SpoolerStopped(const core::UnattendedOptions& o, const std::wstring& sentence,
                    std::optional<unsigned long> code = SpoolerNotAnswering()) {
    if (!code) return false;
    steplog::Write(L"The Print Spooler service does not answer: code " + CodeWithText(*code) + L".");
    Tell(o, core::FormatDialogText(sentence, {SpoolerAnswerText(*code)}), MB_ICONERROR);
    return true;
}

// The entry the switch names, or the refusal that lists the entries there are.
std::optional<int> NamedEntry(const core::UnattendedOptions& o) {
    const std::optional<int> index = FindEntry(o.entry);
    if (index) return index;
    std::wstring names;
    for (int i = 0; i < g_InstallInfos.Count(); ++i) {
        TRInstallInfo info;
        g_InstallInfos.GetInstallInfo(i, info);
        names += (i ? L", " : L"") + std::to_wstring(i) + L" " + info.PrinterName;
    }
    Refuse(o, L"Setup.Ini has no entry \"" + o.entry + L"\". Its entries: " + names + L".", kExitBadSwitch);
    return std::nullopt;
}

// The raw TCP/IP port to the network printer: one the monitor already has
// for the same host and number, else a new one (`made`). 0, or the exit code.
int NetworkPort(const core::UnattendedOptions& o, const core::TcpTarget& target, std::wstring& port, std::wstring& made) {
    if (const auto existing = TcpIpPortTo(target.host, target.number)) {
        port = existing->Name;
        steplog::Write(L"Network port reused: " + port + L" (" + core::TcpTargetText(target) + L").");
        return 0;
    }
    const std::wstring name = core::TcpPortName(target);
    if (PortExists(name))
        return Refuse(o, L"A port named " + name + L" exists and does not print to " + core::TcpTargetText(target) +
                             L": delete or rename that port, or name the printer as that port does.",
                      kExitFailed);
    if (!AddTcpIpPort(name, target.host, target.number) || !PortExists(name)) {
        const DWORD error = ::GetLastError();
        return Refuse(o, L"The network port " + name + L" to " + core::TcpTargetText(target) + L" cannot be made: " +
                             win::systemErrorText(error),
                      kExitFailed);
    }
    port = made = name;
    steplog::Write(L"Network port made: " + name + L" (" + core::TcpTargetText(target) + L").");
    return 0;
}

// Takes back a network port this run made for an install that did not happen.
void UndoNetworkPort(const std::wstring& made) {
    if (made.empty()) return;
    const bool deleted = DeleteTcpIpPort(made);
    steplog::Write((deleted ? L"Undone: the network port " : L"Not undone: the network port ") + made +
                   (deleted ? L" deleted." : L" is left (code " + std::to_wstring(::GetLastError()) + L")."));
}

// The package's driver already has a queue of the model: nothing is
// installed again; the entry's settings are applied where they differ.
int AlreadyInstalled(const TInstallContext& ctx, const TEntryStanding& standing, const std::wstring& madePort) {
    const std::wstring& queue = standing.Queues.front();
    steplog::Write(L"already installed: " + queue);
    steplog::Write(L"The installed driver's version " + standing.InstalledVersion + L", the package's " +
                   standing.PackageVersion + L" (use /reinstall to install it again).");
    const bool settings = ReapplyEntrySettings(ctx.Entry, queue, ctx.OfflinePort);
    // A port the queue took already stays with it.
    if (!settings && GetPrinterPort(queue) != madePort) UndoNetworkPort(madePort);
    // A record from before this installer kept one, or one another tool removed, is made good.
    if (!WriteInstallRecord(ctx.Windows.Wow64, ctx.Entry.PrinterName,
                            {standing.InstalledVersion, queue, GetPrinterPort(queue), {}}))
        steplog::Write(L"Install record not written: code " + CodeWithText(::GetLastError()));
    return settings ? kExitSuccess : kExitFailed;
}

int Install(const core::UnattendedOptions& o) {
    const std::optional<int> index = NamedEntry(o);
    if (!index) return kExitBadSwitch;
    TInstallContext ctx = MakeInstallContext(*index, nullptr);
    steplog::Write(L"Entry chosen: " + std::to_wstring(*index) + L" " + ctx.Entry.PrinterName +
                   (o.quiet ? L" (quiet)" : L"") + (o.port.empty() ? L"" : L", offline port " + o.port) +
                   (o.tcp ? L", network printer " + core::TcpTargetText(*o.tcp) : L"") + (o.reinstall ? L", again" : L"") + L".");
    if (!o.port.empty() && !PortExists(o.port)) return Refuse(o, L"There is no port named " + o.port + L".", kExitBadSwitch);
    if (o.whatIf) return ShowPlan(o, PlanInstall(ctx, o));
    ctx.OfflinePort = o.port;
    std::wstring madePort;  // a network port this run made
    if (o.tcp)
        if (const int code = NetworkPort(o, *o.tcp, ctx.OfflinePort, madePort)) return code;
    if (!o.reinstall) {
        const TEntryStanding standing = EntryStanding(ctx.Entry);
        if (standing.Installed()) return AlreadyInstalled(ctx, standing, madePort);
        steplog::Write(StandingText(standing));
    }

    TUnattendedHost host(o);
    TInstallEngine engine(host);
    TReportWindow reports(engine);
    ctx.Owner = reports.Handle();
    // All or nothing: an install that does not end as a success leaves
    // nothing it created behind (what existed before stays as it was).
    int code = kExitFailed;
    try {
        engine.Install(std::move(ctx));
        for (int retries = 0; auto retry = host.TakeRetry();) {
            if (++retries > kMaxRetries) {
                steplog::Write(L"The install was retried " + std::to_wstring(kMaxRetries) + L" times: it counts as failed.");
                break;
            }
            steplog::Write(L"Retry " + std::to_wstring(retries) + (*retry ? L" with the online question." : L"."));
            engine.InstallSelectPrinter(*retry);
        }
        code = host.ExitCode();
    } catch (...) {
        engine.UndoInstall();
        UndoNetworkPort(madePort);
        throw;
    }
    if (code == kExitFailed || code == kExitCancelled) {
        engine.UndoInstall();
        UndoNetworkPort(madePort);
    }
    return code;
}

int Remove(const core::UnattendedOptions& o) {
    steplog::Write(L"Removal of the queue " + o.queue + L" with its driver.");
    if (o.whatIf) return ShowPlan(o, PlanRemoval(MakeRemovalContext(), o.queue));
    if (!PrinterExists(o.queue)) {
        steplog::Write(L"There is no queue named " + o.queue + L".");
        Tell(o, L"There is no printer named " + o.queue + L".", MB_ICONERROR);
        return kExitFailed;
    }
    bool deleteDriver = true;
    TRemovalResult result = TRemovalResult::QueueNotDeleted;
    ui::RunPumping([&] { result = DeletePrinterAndDriver(MakeRemovalContext(), o.queue, deleteDriver); });
    switch (result) {
    case TRemovalResult::Deleted:
        steplog::Write(L"The queue and its driver (unless another queue uses it) are deleted.");
        return kExitSuccess;
    case TRemovalResult::QueuePrinting:
        steplog::Write(L"The queue has print jobs: nothing was changed (code 1).");
        return kExitFailed;
    case TRemovalResult::DriverStays:
        steplog::Write(L"The queue is deleted; its driver's files are in use: a restart completes the removal (code 4).");
        return kExitRestartNeeded;
    case TRemovalResult::NameNotPassable:
        Tell(o, core::FormatDialogText(g_strInstaller.NameNotPassable, {o.queue}), MB_ICONERROR);
        break;
    case TRemovalResult::QueueNotDeleted:
        break;
    }
    steplog::Write(L"The queue was not deleted (code " + std::to_wstring(RemovalCode(result)) + L").");
    return kExitFailed;
}

// The listing to the console, or to the one file the switch names.
int List(const core::UnattendedOptions& o) {
    const std::string listing = PrinterSystemListing();
    if (o.listFile.empty()) {
        if (WriteToConsole(win::fromUtf8(listing))) return kExitSuccess;
        steplog::Write(L"There is no console to write the listing to: name a file with /list:<file>.");
        if (!o.quiet)
            ::MessageBoxW(nullptr, L"There is no console to write the listing to: name a file with /list:<file>.",
                          L"Setup", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return kExitFailed;
    }
    // Written to a new file renamed into place: nothing is written through a
    // link or into a device, whatever stands at the name.
    std::wstring refusal;
    unsigned long error = 0;
    if (ReplaceNamedFile(o.listFile, listing, refusal, error)) return kExitSuccess;
    const std::wstring text = L"The listing cannot be written to " + o.listFile + L": " +
                              (refusal.empty() ? win::systemErrorText(error) : refusal + L".");
    steplog::Write(text);
    Tell(o, text, MB_ICONERROR);
    return refusal.empty() ? kExitFailed : kExitBadSwitch;
}

// Whether the entry is installed, read from the printer system alone: one
// line, 0 when a queue of the model has the package's driver at the same or
// a newer version, else 1. Told on the console only: a detection rule runs
// where nobody answers a box.
int Detect(const core::UnattendedOptions& options) {
    core::UnattendedOptions o = options;
    o.quiet = true;  // what is told goes to the console, never into a box
    if (SpoolerStopped(o, L"The Print Spooler service is not running (%s): start it, then detect again.")) return kExitFailed;
    const std::optional<int> index = NamedEntry(o);
    if (!index) return kExitBadSwitch;
    TRInstallInfo entry;
    g_InstallInfos.GetInstallInfo(*index, entry);
    const TEntryStanding standing = EntryStanding(entry);
    std::wstring line = L"not installed";
    if (standing.Installed())
        line = L"installed " + standing.Queues.front() + L" " + standing.InstalledVersion;
    else if (standing.State == TEntryState::Older)
        line = L"older " + standing.InstalledVersion;
    else if (standing.State == TEntryState::Unknown)
        line = L"unknown: " + standing.Reason;
    steplog::Write(L"Detection of " + entry.PrinterName + L" (the package's driver " + standing.PackageVersion + L"): " + line);
    WriteToConsole(line + L"\r\n");
    return standing.Installed() ? kExitSuccess : kExitNotInstalled;
}

int SetupIniMissing() {
    steplog::Write(L"Setup.Ini is missing in the working folder: " + g_strSetupIni);
    WriteToConsole(L"Setup.Ini is missing in the working folder: " + g_strSetupIni + L"\r\n");
    return kExitFailed;
}

int RunAction(const core::StartupOptions& options) {
    const core::UnattendedOptions& o = options.unattended;
    // Detection writes nothing: no workspace, no language file, no log of its own.
    if (o.action == core::UnattendedAction::Detect)
        return LoadEntries() == TResLoadResult::SetupIniMissing ? SetupIniMissing() : Detect(o);
    // The install log, unless /log: names another or nothing is logged (/list).
    const bool installLog = o.logFile.empty() && o.action != core::UnattendedAction::List;
    if (ResLoad(options.language, {!o.quiet, installLog}) == TResLoadResult::SetupIniMissing) return SetupIniMissing();
    // The spooler's first answer (its libraries loaded on the way) is asked
    // here while the workspace's thread fills it: a thread of its own would
    // cost its start, and nothing else waits.
    const std::optional<unsigned long> spoolerCode = SpoolerNotAnswering();
    // No window of the installer's own: the Resource folder's pictures are not
    // needed, so no copy of them is made.
    AwaitWorkspace();
    if (o.action == core::UnattendedAction::List)
        return SpoolerStopped(o, g_strInstaller.SpoolerNotRunning, spoolerCode) ? kExitFailed : List(o);
    if (SpoolerStopped(o, g_strInstaller.SpoolerNotRunning, spoolerCode)) return kExitFailed;
    // Two installs (or removals) never run at once, interactive or not.
    TInstallMutex lock;
    switch (lock.TryAcquire()) {
    case TInstallMutex::TState::Busy:
        steplog::Write(L"Another install of this package is running.");
        return kExitAnotherInstall;
    case TInstallMutex::TState::NotTrusted:
        steplog::Write(kLockNotTrustedLog);
        return kExitFailed;
    case TInstallMutex::TState::Failed:
        steplog::Write(L"The install lock cannot be made (" + std::to_wstring(::GetLastError()) + L"); going on without it.");
        break;
    case TInstallMutex::TState::Held:
        steplog::Write(lock.InPrivateNamespace() ? L"Install lock taken (administrators' private namespace)."
                                                 : L"Install lock taken (global name).");
        if (lock.TakenOver())
            steplog::Write(L"The install that held the lock before ended without letting it go (it crashed or was ended).");
        break;
    }
    // Its first blocking step comes after the checks: the thread starts meanwhile.
    ui::StartHelperThread();
    return o.action == core::UnattendedAction::Remove ? Remove(o) : Install(o);
}

}  // namespace

int RunUnattended(const core::StartupOptions& options) {
    const core::UnattendedOptions& o = options.unattended;
    if (!o.logFile.empty()) {
        wchar_t full[MAX_PATH * 4];
        const DWORD n = ::GetFullPathNameW(o.logFile.c_str(), MAX_PATH * 4, full, nullptr);
        const std::wstring path = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : o.logFile;
        std::wstring refusal;
        if (!steplog::Open(path, &refusal)) {
            // A name that would lead the log elsewhere ends the run before anything changes.
            if (!refusal.empty()) {
                Tell(o, L"The log file " + path + L" is refused: " + refusal + L".", MB_ICONERROR);
                return kExitBadSwitch;
            }
            Tell(o, L"The log file " + path + L" cannot be opened for appending.", MB_ICONWARNING);
        }
    }
    if (!o.error.empty()) {
        steplog::Write(L"Bad switch: " + o.error);
        steplog::Write(core::UnattendedUsage());
        Tell(o, o.error + L"\r\n\r\n" + core::UnattendedUsage(), MB_ICONERROR);
        steplog::Write(L"Exit code 87.");
        return kExitBadSwitch;
    }
    if (o.action == core::UnattendedAction::Usage) {
        Tell(o, core::UnattendedUsage(), MB_ICONINFORMATION);
        return kExitSuccess;
    }
    // An error a window's handler raises has nobody to answer a box: it is
    // logged, and shown only where a person may be.
    ui::Application().SetErrorDisplay([&o](HWND, const std::wstring& text) {
        steplog::Write(L"Error: " + text);
        if (!o.quiet) Tell(o, text, MB_ICONERROR);
    });
    int code = kExitFailed;
    try {
        code = RunAction(options);
    } catch (const core::EUserError& e) {
        steplog::Write(L"Error: " + e.Message());
        if (!o.quiet) Tell(o, e.Message(), MB_ICONERROR);
    } catch (const std::exception&) {
        steplog::Write(L"Error: the program could not go on.");
    }
    ui::Application().SetErrorDisplay(nullptr);
    ResUnload();
    steplog::Write(L"Exit code " + std::to_wstring(code) + L".");
    return code;
}
