// An install asked for again where the package's driver already has a
// queue: the entry's settings are applied to that queue where they differ,
// and nothing else changes.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/InstallInfos.h"
#include "engine/OfflineInstall.h"

// How a queue's settings stand against the entry's: its port (when the
// administrator or the entry names one), print processor, default form and,
// when the entry always wants it, the default printer.
struct TSettingsComparison {
    std::vector<std::wstring> Differences;  // each as "port LPT1: (the queue's: FILE:)"
    TChangePrinterInfo Change;              // what writes the entry's settings, sharing kept as it is
};

// Reads the queue only; nothing when it cannot be read (the step log says so).
std::optional<TSettingsComparison> CompareEntrySettings(const core::TRInstallInfo& entry, const std::wstring& queue,
                                                        const std::wstring& adminPort);

// Logs each difference and writes what differs. True when the queue has the
// entry's settings afterwards.
bool ReapplyEntrySettings(const core::TRInstallInfo& entry, const std::wstring& queue, const std::wstring& adminPort);
