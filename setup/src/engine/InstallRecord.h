// The record an install leaves for software-distribution tools: one key per
// model under the installer's own key in HKLM, so that a detection rule can
// read what is installed without running anything. The record never decides
// anything for the installer itself, which reads the printer system.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/InstallInfos.h"

// Below HKEY_LOCAL_MACHINE, in the 64-bit view on 64-bit Windows.
inline constexpr wchar_t kInstallRecordKey[] = L"SOFTWARE\\Orvandel\\Drovane\\Installed";

struct TInstallRecord {
    std::wstring DriverVersion;  // the version line of the installed printer description
    std::wstring Queue;
    std::wstring Port;
    std::wstring InstalledAt;    // UTC, "YYYY-MM-DDThh:mm:ssZ"
};

// The version line of the first printer description (GPD, by name) in the
// entry's driver folder; empty when there is none.
std::wstring PackageDriverVersion(const core::TRInstallInfo& entry);

// Replaces the model's record with this one (InstalledAt is set to now);
// false with the system's code left as the last error when it was not
// stored, or when the model's name cannot name a key.
bool WriteInstallRecord(bool wow64, const std::wstring& model, TInstallRecord record);

std::optional<TInstallRecord> ReadInstallRecord(bool wow64, const std::wstring& model);

// The models whose record names the queue.
std::vector<std::wstring> InstallRecordsNaming(bool wow64, const std::wstring& queue);

// Deletes every model's record that names the queue; how many went.
int ForgetInstallRecords(bool wow64, const std::wstring& queue);
