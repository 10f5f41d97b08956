// One install of one entry from the request to its outcome: the older-driver
// check, staging, the probe, the online install (in-process, or through the
// bridge and waited for) or the offline install, and the success and failure
// handlers. Written once for every window style; what differs is the host.
#pragma once
#include <windows.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "InstallContext.h"
#include "InstallHost.h"
#include "win/Handle.h"

// Codes the failure handler reacts to besides the offline install's.
inline constexpr DWORD kNoSuchDevice = 0xE000020B;       // the printer was attached during the probe, gone now
inline constexpr DWORD kNoDeviceSelected = 0xE000020D;   // read like kNoSuchDevice when choosing the offline port
inline constexpr DWORD kStagingCancelled = 0xE000022F;   // staging failed: reported as a cancellation
inline constexpr DWORD kBridgeAborted = ERROR_PROCESS_ABORTED;  // the bridge ended without reporting

// A code for the log: decimal, hexadecimal and the system's text for it.
std::wstring CodeWithText(DWORD code);

// How the online install went.
enum class TOnlineResult {
    Installed,
    Failed,   // reported as failed (or not attempted): the offline install follows
    Aborted,  // the bridge ended without reporting: nothing is known, nothing more is installed
};

class TInstallEngine {
public:
    explicit TInstallEngine(IInstallHost& host) : m_host(host) {}
    TInstallEngine(const TInstallEngine&) = delete;
    TInstallEngine& operator=(const TInstallEngine&) = delete;

    // A user's request to install the context's entry: the classic sequence
    // (InstallSelectPrinter with the online prompt). The context is copied,
    // so the entry installed is the one chosen now, whatever the window
    // shows later; retries install it again. Ignored while an install runs.
    void Install(TInstallContext ctx);

    // The context of the next or last install, with a fresh outcome (for a
    // host that runs the steps itself, such as an install thread).
    void SetContext(TInstallContext ctx);
    [[nodiscard]] bool HasContext() const noexcept { return m_hasContext; }
    [[nodiscard]] const TInstallContext& Context() const noexcept { return m_ctx; }
    [[nodiscard]] const TInstallOutcome& Outcome() const noexcept { return m_outcome; }
    [[nodiscard]] bool Running() const noexcept { return m_running > 0; }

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
    void InstallSuccPrompt();
    void InstallFailPrompt(DWORD code);

    // The bridge's result message (devsetup::WM_INSTALL_SUCCEEDED or
    // WM_INSTALL_FAILED with its code), from the owner window's thread. True
    // when the install was waiting for it (the wait ends); false when no
    // install waits, and the host decides what a late report means.
    bool TakeBridgeReport(bool succeeded, DWORD code);
    // The bridge watchdog: when the bridge the install waits for has ended,
    // the wait ends as an aborted online install. True when it had ended.
    bool CheckBridgeEnded();

private:
    // Marks an install as running for its whole extent (nested calls count once each).
    class TRunning {
    public:
        explicit TRunning(TInstallEngine& e) : m_e(e) { ++m_e.m_running; }
        ~TRunning() { --m_e.m_running; }
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;

    private:
        TInstallEngine& m_e;
    };

    template <typename F>
    void Blocking(F&& work) {
        m_host.RunBlocking(work);
    }
    // A step for the step log and the host.
    void Log(const std::wstring& line);
    int Ask(TPromptKind kind, const std::wstring& text, const std::wstring& caption, UINT type);

    void InstallSteps();
    std::optional<std::wstring> StageDriverFiles();
    void StagingFailed();
    TOnlineResult PrinterOnLineInstall3264();
    TOnlineResult WaitForBridge(win::KernelHandle bridge);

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

    IInstallHost& m_host;
    TInstallContext m_ctx;
    TInstallOutcome m_outcome;
    bool m_hasContext = false;
    std::atomic<int> m_running{0};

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
