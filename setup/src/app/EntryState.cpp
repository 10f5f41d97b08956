// How an install entry's model stands against the package.
#include "app/EntryState.h"

#include "core/GpdVersion.h"
#include "engine/InstallRecord.h"
#include "engine/Removal.h"
#include "engine/Removal.h"
#include "win/Text.h"

// Compares the model's installed driver with the package's and puts the result into words.
// EntryStanding starts from Unknown and returns early with a Reason when it has nothing to
// compare; only two usable versions lead to Older, Same or Newer.
const char* EntryStateName(TEntryState state) {
    switch (state) {
    case TEntryState::NotInstalled: return "not installed";
    case TEntryState::Older: return "older";
    case TEntryState::Same: return "same";
    case TEntryState::Newer: return "newer";
    case TEntryState::Unknown: break;
    }
    return "unknown";
}

std::wstring StandingText(const TEntryStanding& s) {
    // Version 1.2, Older and no queues give "1.2 (older), no queue uses it".
    const std::wstring installed =
        s.State == TEntryState::NotInstalled
            ? L"none"
            : (s.InstalledVersion.empty() ? L"of no known version" : s.InstalledVersion) + L" (" +
                  win::fromUtf8(EntryStateName(s.State)) + L")" + (s.Queues.empty() ? L", no queue uses it" : L"");
    return L"Installed driver of the model: " + installed + L"; the package's: " +
           (s.PackageVersion.empty() ? L"unknown" : s.PackageVersion) + L".";
}

TEntryStanding EntryStanding(const core::TRInstallInfo& entry, const TQueueSnapshot* snapshot) {
    TEntryStanding s;
    s.PackageVersion = PackageDriverVersion(entry);
    try {
        GetInstalledGPDVersion(entry.PrinterName, s.Queues, s.InstalledVersion, snapshot);
    } catch (const core::EUserError& e) {
        s.Reason = e.Message();  // an installed description that cannot be read
        return s;
    }
    // Having no queue is not enough: a driver can remain without one, and is then compared by
    // version.
    if (s.Queues.empty() && !PrinterDriverExists(entry.PrinterName)) {
        s.State = TEntryState::NotInstalled;
        return s;
    }
    if (s.InstalledVersion.empty() || s.PackageVersion.empty()) {
        s.Reason = s.InstalledVersion.empty() ? L"the installed driver's version is not known"
                                              : L"the package's driver version is not known";
        return s;
    }
    // Each comparison only tells whether its first version is older, so both directions are asked.
    // Installed 1.0 against a package's 2.0 sets the first, the reverse sets the second, and equal
    // versions set neither, which means Same.
    const core::VersionAge older = core::CompareInstalledVersion(s.InstalledVersion, s.PackageVersion);
    const core::VersionAge newer = core::CompareInstalledVersion(s.PackageVersion, s.InstalledVersion);
    if (older.badComponent || newer.badComponent) {
        s.Reason = L"'" + *(older.badComponent ? older.badComponent : newer.badComponent) + L"' is not a version number";
        return s;
    }
    s.State = older.older ? TEntryState::Older : newer.older ? TEntryState::Newer : TEntryState::Same;
    return s;
}
