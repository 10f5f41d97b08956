// One install of one entry from the request to its outcome: the older-driver
// check, staging, the probe, the online install (in-process, or through the
// bridge and waited for) or the offline install, and the success and failure
// handlers. Written once for every window style; what differs is the host.
#pragma once
#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineSteps.h"
#include "engine/InstallContext.h"
#include "engine/InstallHost.h"
#include "engine/OutcomeHandlers.h"
#include "win/Handle.h"

// How the online install went.
enum class TOnlineResult {
    Installed,
    Failed,   // reported as failed (or not attempted): the offline install follows
    Aborted,  // the bridge ended without reporting: nothing is known, nothing more is installed
};

class TInstallEngine {
public:
    explicit TInstallEngine(IInstallHost& host) : m_steps(host), m_host(host) {}
    TInstallEngine(const TInstallEngine&) = delete;
    TInstallEngine& operator=(const TInstallEngine&) = delete;

    // A user's request to install the context's entry: the classic sequence
    // (InstallSelectPrinter with the online prompt). The context is copied,
    // so the entry installed is the one chosen now, whatever the window
    // shows later; retries install it again. Ignored while an install runs.
    void Install(TInstallContext ctx);

    // Undoes what the last install created or changed (its journal), last
    // first and logging each step: the default printer back, its new queues
    // and the local ports made for them deleted, the staging folder it made
    // removed. Nothing that existed before the install is touched.
    void UndoInstall();

    // The context of the next or last install, with a fresh outcome (for a
    // host that runs the steps itself, such as an install thread).
    void SetContext(TInstallContext ctx);
    [[nodiscard]] bool HasContext() const noexcept { return m_hasContext; }
    [[nodiscard]] const TInstallContext& Context() const noexcept { return m_ctx; }
    [[nodiscard]] const TInstallOutcome& Outcome() const noexcept { return m_outcome; }
    [[nodiscard]] bool Running() const noexcept { return m_steps.Running(); }

    // The classic sequence for the current context: older-driver check,
    // device re-scan, the online prompt (with `bOnlinePrompt`, unless the
    // entry is quiet), then DoInstallSelectPrinter. The host is told the
    // install ended on every way out, errors included.
    void InstallSelectPrinter(bool bOnlinePrompt);
    // Removes an older installed driver of the model after asking; false
    // when the install must not go on.
    bool OlderDriverCheck();
    // The orchestration: staging, probe, online or offline install, outcome.
    void DoInstallSelectPrinter(bool bOnlinePrompt);

    // The outcome handlers; also run again for a bridge report that comes
    // after the install has ended.
    void InstallSuccPrompt() { m_handlers.InstallSuccPrompt(); }
    void InstallFailPrompt(DWORD code) { m_handlers.InstallFailPrompt(code); }

    // The bridge's result message (devsetup::WM_INSTALL_SUCCEEDED or
    // WM_INSTALL_FAILED with its code), from the owner window's thread. True
    // when the install takes it (from before the bridge starts until the wait
    // for it ends); false when no install waits, and the host decides what a
    // late report means.
    bool TakeBridgeReport(bool succeeded, DWORD code);
    // The bridge watchdog: when the bridge the install waits for has ended,
    // the wait ends as an aborted online install. True when it had ended.
    bool CheckBridgeEnded();

private:
    void InstallSteps();
    std::optional<std::wstring> StageDriverFiles();
    void StagingFailed();
    TOnlineResult PrinterOnLineInstall3264();
    TOnlineResult WaitForBridge(win::KernelHandle bridge);
    // Whether a queue of the model that was not there before the install has
    // appeared, waiting a few seconds for the spooler to make it.
    bool NewQueueAppeared();

    // Reports of the bridge are taken from before it starts until the wait
    // for it ends: a 64-bit bridge may report while its 32-bit caller is
    // still returning from starting it.
    class TBridgeReportsTaken {
    public:
        explicit TBridgeReportsTaken(TInstallEngine& e);
        ~TBridgeReportsTaken();
        TBridgeReportsTaken(const TBridgeReportsTaken&) = delete;
        TBridgeReportsTaken& operator=(const TBridgeReportsTaken&) = delete;

    private:
        TInstallEngine& m_e;
    };

    TEngineSteps m_steps;
    IInstallHost& m_host;
    TInstallContext m_ctx;
    TInstallOutcome m_outcome;
    TOutcomeHandlers m_handlers{m_steps, m_ctx, m_outcome};
    bool m_hasContext = false;

    // The bridge the install waits for: its report arrives on the owner
    // window's thread, the wait may run on another. The process is known
    // once the bridge has started; a report may come before that.
    struct TBridgeReport {
        bool succeeded;
        DWORD code;
    };
    std::mutex m_bridgeLock;
    bool m_waitingForBridge = false;
    HANDLE m_bridgeProcess = nullptr;
    std::optional<TBridgeReport> m_bridgeReport;
    win::KernelHandle m_bridgeSettled{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};
