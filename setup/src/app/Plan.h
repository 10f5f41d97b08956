// What an install or a removal by switch would do (/whatif), found out by
// reading the printer system, the staging folder and the registry without
// changing any of them.
#pragma once
#include <string>
#include <vector>

#include "core/StartupOptions.h"
#include "engine/InstallContext.h"

struct TPlan {
    std::vector<std::wstring> Lines;  // one a step, in the order the run takes them
    int ExitCode = 0;                 // the code the run would end with where the plan knows it stops, else 0
};

// The install of the context's entry with the switches' port, network
// printer and /reinstall.
TPlan PlanInstall(const TInstallContext& ctx, const core::UnattendedOptions& options);

// The removal of the queue with its driver.
TPlan PlanRemoval(const TRemovalContext& removal, const std::wstring& queue);
