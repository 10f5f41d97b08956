// How an install entry's model stands in the printer system against the
// package's own driver: what the listing, the detection and a repeated
// install read.
#pragma once
#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "engine/Removal.h"

enum class TEntryState { NotInstalled, Older, Same, Newer, Unknown };

struct TEntryStanding {
    TEntryState State = TEntryState::Unknown;
    std::wstring PackageVersion;    // the version line of the package's printer description; empty when unknown
    std::wstring InstalledVersion;  // the installed driver's; empty when none or unknown
    std::vector<std::wstring> Queues;  // the queues whose driver is the model's
    std::wstring Reason;            // why the state is Unknown

    // A queue of the model uses the package's driver at the same or a newer version.
    [[nodiscard]] bool Installed() const noexcept {
        return !Queues.empty() && (State == TEntryState::Same || State == TEntryState::Newer);
    }
};

// The state's word in the listing and the detection: "not installed",
// "older", "same", "newer", "unknown".
const char* EntryStateName(TEntryState state);

// "Installed driver of the model: …; the package's: …." for the log and the plan.
std::wstring StandingText(const TEntryStanding& standing);

// Reads only the spooler and the package's driver folder.
// `snapshot`: the queues when the caller has read them already.
TEntryStanding EntryStanding(const core::TRInstallInfo& entry, const TQueueSnapshot* snapshot = nullptr);
