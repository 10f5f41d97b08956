// The install's outcome handlers: the success handler finds the new queue,
// applies the entry's settings and tells the user; the failure handler
// explains the code and offers a retry where one can help.
#pragma once
#include <windows.h>

#include "engine/EngineSteps.h"
#include "engine/InstallContext.h"

// Codes the failure handler reacts to besides the offline install's.
inline constexpr DWORD kNoSuchDevice = 0xE000020B;       // the printer was attached during the probe, gone now
inline constexpr DWORD kNoDeviceSelected = 0xE000020D;   // read like kNoSuchDevice when choosing the offline port
inline constexpr DWORD kStagingCancelled = 0xE000022F;   // staging failed: reported as a cancellation
inline constexpr DWORD kBridgeAborted = ERROR_PROCESS_ABORTED;  // the bridge ended without reporting

class TOutcomeHandlers {
public:
    // The handlers work on the install's context and outcome as they are when called.
    TOutcomeHandlers(TEngineSteps& steps, const TInstallContext& ctx, TInstallOutcome& outcome)
        : m_steps(steps), m_host(steps.Host()), m_ctx(ctx), m_outcome(outcome) {}
    TOutcomeHandlers(const TOutcomeHandlers&) = delete;
    TOutcomeHandlers& operator=(const TOutcomeHandlers&) = delete;

    void InstallSuccPrompt();
    void InstallFailPrompt(DWORD code);

private:
    TEngineSteps& m_steps;
    IInstallHost& m_host;
    const TInstallContext& m_ctx;
    TInstallOutcome& m_outcome;
};
